#pragma once

#include <QWidget>
#include <functional>

// The session bar's explanation: a small popup above the help button with a title and one
// paragraph in the current theme. A click outside closes it; `onClosed` is then told once.
class RecordingControlsHelpPopover : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kContentWidth = 280;
  static constexpr int kInset = 12;

  explicit RecordingControlsHelpPopover(QWidget* anchor, std::function<void()> onClosed);

  static QString titleText();
  static QString bodyText();
  // Shows the popup with its bottom edge just above the anchor, centred on it, kept on screen.
  void presentAboveAnchor();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QWidget* m_anchor;
  std::function<void()> m_onClosed;
};
