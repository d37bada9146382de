#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class AppSettings;
class QAbstractButton;
class QLabel;

// "About Screen Recording": the three recording engines side by side, one card each, the
// selected engine's card marked "Active". It only explains; the one thing it changes is whether
// it is expanded, which the settings keep across launches. Follows the engine, the expanded
// flag, the theme and the colour-vision settings as they change.
class RecordingEngineGuideSection : public QWidget {
  Q_OBJECT
 public:
  struct EngineInfo {
    QString id;  // the engine's stored value
    QString name;
    QString systemImage;
    QColor color;
    QString tagline;
    QStringList bullets;
  };
  // The three engines in their fixed order, accents as they are now.
  static QList<EngineInfo> engines();

  class EngineCard;

  explicit RecordingEngineGuideSection(AppSettings& settings, QWidget* parent = nullptr);

  bool isExpanded() const;
  QAbstractButton* headerButton() const { return m_header; }
  QWidget* engineRow() const { return m_row; }
  QList<EngineCard*> cards() const { return m_cards; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void rebuildCards();
  void refresh();

  AppSettings& m_settings;
  QAbstractButton* m_header = nullptr;
  QWidget* m_row = nullptr;
  QList<EngineCard*> m_cards;
};

// One engine's card: icon, name, the "Active" badge on the selected engine, tagline, bullets.
class RecordingEngineGuideSection::EngineCard : public QWidget {
  Q_OBJECT
 public:
  EngineCard(const EngineInfo& info, bool active, QWidget* parent = nullptr);
  const EngineInfo& info() const { return m_info; }
  bool isActive() const { return m_active; }
  // The badge and active border colour: the primary colour under the essential icon mode.
  QColor accent() const;
  QLabel* badge() const { return m_badge; }
  QStringList bulletTexts() const;
  void applyColours();

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  EngineInfo m_info;
  bool m_active;
  QLabel* m_name = nullptr;
  QLabel* m_badge = nullptr;
  QLabel* m_tagline = nullptr;
  QList<QLabel*> m_bullets;
  QList<QLabel*> m_dots;
};
