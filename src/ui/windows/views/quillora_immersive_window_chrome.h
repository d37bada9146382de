#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class AppSettings;
class QuilloraWindowPinControl;

// What the immersive title bars show.
struct QuilloraImmersiveBarOptions {
  QString title;                                      // empty: no title text
  std::optional<QString> accessibilityWindowLabel;    // else the title and " window"
  std::optional<QFont> titleFont;                     // else the headline font
  bool showsMinimize = true;                          // false: the bar has no minimise button
  bool showsZoom = true;                              // false: no maximise button
  bool isPinned = false;
  std::function<void()> onPinToggle;                  // present: the bar shows a pin control
  std::optional<QColor> pinAccent;
  // What the bar sits on when the window paints it itself whatever the theme (the camera
  // window's black): its text and symbols are then chosen to be read on it.
  std::optional<QColor> barBackground;
};

// Empty parts of a bar: a drag handle for the borderless-window mover; in a window the mover
// does not know, the window manager moves the window once the pressed pointer has travelled
// kDragStartDistance pixels.
class QuilloraImmersiveWindowDragArea : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kDragStartDistance = 4;
  explicit QuilloraImmersiveWindowDragArea(QWidget* parent = nullptr);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::optional<QPointF> m_pressPosition;
};

// The bar above an immersive window's content, 38 pixels high: the window buttons on the side
// and in the order the desktop uses (WindowButtonLayouts::desktop()), the title (one line, cut at
// the end) over a drag area that takes the remaining width, then `prePinTrailing`, the pin
// control and `trailing` at their own sizes.
class QuilloraImmersiveTitleBar : public QWidget {
  Q_OBJECT
 public:
  QuilloraImmersiveTitleBar(const QuilloraImmersiveBarOptions& options, QWidget* prePinTrailing, QWidget* trailing,
                            AppSettings& appSettings, QWidget* parent = nullptr);
  static constexpr int kHeight = 38;

  static QString accessibilityLabel(const QuilloraImmersiveBarOptions& options);
  void setTitle(const QString& title);
  void setPinned(bool pinned);
  // Places `accessory` (a window's toolbar row) right after the window buttons, before the
  // title; the bar takes it over. None removes the one placed before.
  void setLeadingAccessory(QWidget* accessory);
  QWidget* leadingAccessory() const { return m_leadingAccessory; }
  QuilloraWindowPinControl* pinControl() const { return m_pin; }
  QWidget* titleText() const { return m_titleText; }
  QWidget* trailingGroup() const { return m_trailingGroup; }

 private:
  QuilloraImmersiveBarOptions m_options;
  QWidget* m_titleText = nullptr;
  QWidget* m_trailingGroup = nullptr;
  QWidget* m_leadingButtons = nullptr;
  QWidget* m_trailingButtons = nullptr;
  QPointer<QWidget> m_leadingAccessory;
  QuilloraWindowPinControl* m_pin = nullptr;
};

// The inline form of the bar: title and empty space drag the window, the pin control (without an
// accent) at the end, and `center` laid over the middle of the bar.
class QuilloraImmersiveInlineHeaderBar : public QWidget {
  Q_OBJECT
 public:
  QuilloraImmersiveInlineHeaderBar(const QuilloraImmersiveBarOptions& options, QWidget* center, AppSettings& appSettings,
                                   QWidget* parent = nullptr);
  void setPinned(bool pinned);
  QuilloraWindowPinControl* pinControl() const { return m_pin; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QPointer<QWidget> m_center;
  QuilloraWindowPinControl* m_pin = nullptr;
};

// Ctrl+W (whatever other modifiers are held) closes the window of `chrome` while the chrome is in
// it, as its close button would; every other key goes on as usual.
class QuilloraImmersiveWindowKeyboardShortcuts : public QObject {
  Q_OBJECT
 public:
  explicit QuilloraImmersiveWindowKeyboardShortcuts(QWidget* chrome);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> m_chrome;
};

// The drawn title bar over a divider over the window's content (which takes all the rest).
class QuilloraImmersiveWindowChrome : public QWidget {
  Q_OBJECT
 public:
  QuilloraImmersiveWindowChrome(const QuilloraImmersiveBarOptions& options, QWidget* content,
                                QWidget* prePinTrailing = nullptr, QWidget* trailing = nullptr,
                                QWidget* parent = nullptr);
  QuilloraImmersiveWindowChrome(const QuilloraImmersiveBarOptions& options, QWidget* content, QWidget* prePinTrailing,
                                QWidget* trailing, AppSettings& appSettings, QWidget* parent = nullptr);
  QuilloraImmersiveTitleBar* titleBar() const { return m_bar; }
  QWidget* content() const { return m_content; }

 protected:
  // The window the chrome is shown in resizes from its edges (FramelessResizeEdges).
  void showEvent(QShowEvent* event) override;

 private:
  QuilloraImmersiveTitleBar* m_bar = nullptr;
  QWidget* m_content = nullptr;
};
