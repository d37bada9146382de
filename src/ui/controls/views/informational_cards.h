#pragma once

#include "ui/controls/informational_card_contents.h"
#include "ui/theme/views/informational_views.h"

#include <QColor>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>

class QVBoxLayout;
class SettingsText;
class InformationalCardHeader;
class InformationalFigureItem;
class InformationalSectionList;

// Read-only cards that explain a choice made elsewhere: a themed container with a header (badge,
// title, subtitle pill), a tinted block of key figures and labelled bullet sections. All content
// is handed in; the only behaviour is the container's hover look.
class InformationalCard : public InformationalCardContainer {
  Q_OBJECT
 public:
  struct HeaderSpec {
    QString icon;
    QString title;
    QString subtitle;
    double symbolSize = 24;
    double badgeSize = 56;
    double rowSpacing = 20;
    double titleSpacing = 6;
    double titleSize = 24;
    double pillHorizontal = 16;
    double pillVertical = 6;
    double pillFontSize = 15;
    std::optional<QString> note;  // a caption under the pill
  };

  QColor borderColor() const { return m_borderColor; }
  InformationalCardHeader* header() const { return m_header; }
  QWidget* body() const { return m_body; }

 protected:
  InformationalCard(const QColor& borderColor, double spacing, const HeaderSpec& header, QWidget* parent);
  QVBoxLayout* column() const { return m_column; }
  // A block of figures on a tinted rounded background (the header tint, or the card tint).
  QWidget* addFigureBlock(QLayout* content, bool cardTint = false);
  QVBoxLayout* addSections(double spacing = 16);

 private:
  QColor m_borderColor;
  QWidget* m_body;
  QVBoxLayout* m_column;
  InformationalCardHeader* m_header;
};

// The badge, the title and the subtitle pill of a card, painted; an optional note under the pill.
class InformationalCardHeader : public QWidget {
  Q_OBJECT
 public:
  InformationalCardHeader(const InformationalCard::HeaderSpec& spec, const QColor& color, QWidget* parent = nullptr);
  const InformationalCard::HeaderSpec& spec() const { return m_spec; }
  // Whether a note line is drawn under the pill (a present, non-empty note).
  bool showsNote() const { return m_spec.note && !m_spec.note->isEmpty(); }
  QFont titleFont() const;
  QFont pillFont() const;
  QFont noteFont() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QSizeF pillSize() const;
  InformationalCard::HeaderSpec m_spec;
  QColor m_color;
};

class AdvancedQualityCard : public InformationalCard {
  Q_OBJECT
 public:
  using Content = AdvancedQualityCardContent;
  explicit AdvancedQualityCard(const Content& content, QWidget* parent = nullptr);
  const Content& content() const { return m_content; }

  // 90…100 green, 80…89 orange, anything else red; colour-vision adjusted.
  static QColor qualityScoreColor(int score);
  // Exactly "High" red, exactly "Medium" orange, any other text green; colour-vision adjusted.
  static QColor cpuUsageColor(const QString& cpuUsage);
  // A screen as the 4K test sees it: its size in device-independent pixels and its pixel ratio.
  struct ScreenSample {
    QSizeF size;
    double devicePixelRatio = 1;
  };
  // True when a screen reaches 3840 × 2160 with its size doubled whenever its ratio is above 1.
  static bool isFourKDisplayConnected(const QList<ScreenSample>& screens);
  // The same over the screens connected now.
  static bool isFourKDisplayConnected();
  static QString fourKNoticeText();

  // Whether the 4K notice is shown (the "Ultra" preset without a 4K-capable screen), as of the
  // last check; checked whenever the card is shown or the screens change.
  bool isFourKNoticeShown() const;

 protected:
  bool event(QEvent* event) override;

 private:
  void refreshNotice();
  void refreshColours();
  Content m_content;
  QWidget* m_notice = nullptr;
  InformationalFigureItem* m_score = nullptr;
  InformationalFigureItem* m_cpu = nullptr;
  InformationalSectionList* m_specs = nullptr;
};

class RecordingMethodCard : public InformationalCard {
  Q_OBJECT
 public:
  using Content = RecordingMethodCardContent;
  explicit RecordingMethodCard(const Content& content, QWidget* parent = nullptr);
  const Content& content() const { return m_content; }

 private:
  Content m_content;
};

class EngineComparisonCard : public InformationalCard {
  Q_OBJECT
 public:
  using Content = EngineComparisonCardContent;
  explicit EngineComparisonCard(const Content& content, QWidget* parent = nullptr);
  const Content& content() const { return m_content; }

 private:
  Content m_content;
};

class FormatCard : public InformationalCard {
  Q_OBJECT
 public:
  using Content = FormatCardContent;
  explicit FormatCard(const Content& content, QWidget* parent = nullptr);
  const Content& content() const { return m_content; }
  // The footer under the sections; none when the note is absent or empty.
  SettingsText* footer() const { return m_footer; }

 private:
  Content m_content;
  SettingsText* m_footer = nullptr;
};
