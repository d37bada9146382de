#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

// The small read-only pieces the informational cards are built from: figure items (a label over a
// value) and section lists (a title over short lines). Each takes its texts and one tint from the
// card and its look from the theme of its window at every paint; none has state or actions.

// One stretch of text as an item draws it: the shown text, its font and its paint.
struct InformationalTextRun {
  QString text;
  QFont font;
  QBrush brush;
};

// A label over a value, painted. The members differ only in the measures of `Spec`.
class InformationalFigureItem : public QWidget {
  Q_OBJECT
 public:
  struct Spec {
    double spacing = 3;               // between the label and the value
    double labelSize = 9;
    QFont::Weight labelWeight = QFont::Bold;
    bool labelUpperCase = false;
    double labelTracking = 0.6;
    std::optional<double> labelMinimumScale;  // one line, shrinking to this scale, then cut
    double valueSize = 12;
    QFont::Weight valueWeight = QFont::Bold;
    bool valueMonospaced = false;
    std::optional<double> valueMinimumScale;
    bool fillsWidth = true;           // takes the width offered, content at the leading edge
    bool diagonalValueStyle = false;  // the value ignores the icon mode
    bool scoreSuffix = false;         // the value is followed by "/100"
    bool tile = false;                // padded and on the tinted metric tile
    QString icon;                     // a symbol before the two lines
  };

  QString label() const { return m_label; }
  QString value() const { return m_value; }
  QColor color() const { return m_color; }
  void setColor(const QColor& color) {
    m_color = color;
    update();
  }
  const Spec& spec() const { return m_spec; }

  // What the label and value lines draw now, in the widget's font and theme. The label keeps its
  // own case until it is drawn; the value line is the value and, for a score, "/100".
  InformationalTextRun labelRun() const;
  QList<InformationalTextRun> valueRuns() const;
  // The text and font a line limited to `width` is drawn with: the font lowered towards the
  // minimum scale until the text fits, then the text cut with an ellipsis.
  static InformationalTextRun fitted(InformationalTextRun run, double width, std::optional<double> minimumScale);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  InformationalFigureItem(Spec spec, const QString& label, const QString& value, const QColor& color, QWidget* parent);
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QSizeF contentSize(bool minimum) const;
  QRectF contentRect() const;
  QBrush valueBrush(const QRectF& rect) const;

  Spec m_spec;
  QString m_label;
  QString m_value;
  QColor m_color;
};

class StatItem : public InformationalFigureItem {
  Q_OBJECT
 public:
  StatItem(const QString& label, const QString& value, const QColor& color, QWidget* parent = nullptr);
};

class TechnicalSpecItem : public InformationalFigureItem {
  Q_OBJECT
 public:
  TechnicalSpecItem(const QString& label, const QString& value, const QColor& color, QWidget* parent = nullptr);
};

class QualityPerformanceMetric : public InformationalFigureItem {
  Q_OBJECT
 public:
  QualityPerformanceMetric(const QString& label, const QString& value, const QColor& color, bool isScore,
                           QWidget* parent = nullptr);
  bool isScore() const { return spec().scoreSuffix; }
};

class EnhancedStatItemWithIcon : public InformationalFigureItem {
  Q_OBJECT
 public:
  EnhancedStatItemWithIcon(const QString& label, const QString& value, const QString& icon, const QColor& color,
                           QWidget* parent = nullptr);
  QString icon() const { return spec().icon; }
};

// A title over lines, each line at most two lines of wrapped text behind a marker. Painted; its
// height follows the width it is given.
class InformationalSectionList : public QWidget {
  Q_OBJECT
 public:
  // One line as drawn: its text and the symbol before it (none: the list's plain marker).
  struct Row {
    QString text;
    std::optional<QString> icon;
  };

  QString title() const { return m_title; }
  QStringList items() const { return m_items; }
  QColor color() const { return m_color; }
  void setColor(const QColor& color) {
    m_color = color;
    update();
  }
  const QList<Row>& rows() const { return m_rows; }

  InformationalTextRun titleRun() const;
  // The marker's colour for a row (none: the icon is drawn in the secondary style).
  QColor markerColor(const Row& row) const;
  QColor textColor() const;
  // The lines `text` takes at `width`: at most two, the second cut with an ellipsis.
  QStringList wrappedLines(const QString& text, double width) const;

  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  InformationalSectionList(bool professional, const QString& title, const QStringList& items, const QColor& color,
                           QList<Row> rows, QWidget* parent);
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  double markerWidth() const;
  double rowSpacing() const;
  QFont lineFont() const;
  bool essential() const;

  bool m_professional;
  QString m_title;
  QStringList m_items;
  QColor m_color;
  QList<Row> m_rows;
};

// Entries drawn as they stand behind a two-circle bullet; the title in its own case.
class ProfessionalSectionView : public InformationalSectionList {
  Q_OBJECT
 public:
  ProfessionalSectionView(const QString& title, const QStringList& items, const QColor& color,
                          QWidget* parent = nullptr);
};

// Entries of the form "text|symbol|description" draw the symbol before the text; any other entry
// is drawn whole behind a dot. The title is in capitals.
class SectionView : public InformationalSectionList {
  Q_OBJECT
 public:
  struct RichItem {
    QString text;
    std::optional<QString> icon;
    std::optional<QString> description;
    bool operator==(const RichItem&) const = default;
  };
  // Split at "|" at most twice, empty parts kept, nothing trimmed: three parts whose second and
  // third are not empty give text, symbol and description (the description keeps any further
  // bars); anything else is the whole entry as text.
  static QList<RichItem> richItems(const QStringList& items);

  SectionView(const QString& title, const QStringList& items, const QColor& color, QWidget* parent = nullptr);
};
