#pragma once

#include <QWidget>
#include <functional>
#include <vector>

class AppSettings;
class QGraphicsOpacityEffect;
class QLabel;
class SelectableOptionButton;
class AppCoreAudioModeBadge;

// The AppCore audio mode choice of the settings: "Full System Audio" or "Per-App Audio", side by
// side, the current one selected. Locked (disabled, dimmed, with a line saying so) while a
// recording runs.
class AppCoreAudioModeSelector : public QWidget {
  Q_OBJECT
 public:
  // Without `isLocked`, the shared recording manager decides and is observed.
  explicit AppCoreAudioModeSelector(AppSettings& settings, std::function<bool()> isLocked = {},
                                    QWidget* parent = nullptr);

  void refresh();
  // What a click on the option at `index` does.
  void choose(int index);

  SelectableOptionButton* optionButton(int index) const { return m_buttons.at(size_t(index)); }
  AppCoreAudioModeBadge* badge(int index) const { return m_badges.at(size_t(index)); }
  QLabel* lockLine() const { return m_lockLine; }
  double opacity() const;
  bool isLocked() const;

 protected:
  bool event(QEvent* event) override;

 private:
  AppSettings& m_settings;
  std::function<bool()> m_isLocked;
  std::vector<SelectableOptionButton*> m_buttons;
  std::vector<AppCoreAudioModeBadge*> m_badges;
  std::vector<QLabel*> m_subtitles;
  QLabel* m_lockLine;
  QGraphicsOpacityEffect* m_opacity;
};

// The small capsule label of an option ("Default", "Advanced").
class AppCoreAudioModeBadge : public QWidget {
  Q_OBJECT
 public:
  AppCoreAudioModeBadge(const QString& text, QWidget* parent);
  void setColors(const QColor& text, const QColor& fill);
  QColor textColor() const { return m_text; }
  QColor fillColor() const { return m_fill; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString m_label;
  QColor m_text;
  QColor m_fill;
};
