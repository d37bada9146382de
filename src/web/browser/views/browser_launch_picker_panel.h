#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

// The observable pinned flag of a floating picker panel (the header's pin button follows it).
class BrowserLaunchPickerPanelPinState : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  bool isPinned() const { return m_isPinned; }
  void setPinned(bool pinned) {
    if (pinned == m_isPinned) return;
    m_isPinned = pinned;
    emit pinnedChanged(pinned);
  }

 signals:
  void pinnedChanged(bool pinned);

 private:
  bool m_isPinned = false;
};

// A borderless, translucent floating panel on every workspace; it may become the active window.
// Its content fills it.
class BrowserLaunchPickerPanel : public QWidget {
  Q_OBJECT
 public:
  explicit BrowserLaunchPickerPanel(const QSize& size, const QSize& minimumSize, QWidget* parent = nullptr);
  // Replaces the content (the previous one, with its state, is deleted); none leaves it empty.
  void setContent(QWidget* content);
  QWidget* content() const { return m_content; }

 private:
  QPointer<QWidget> m_content;
};

// Escape pressed while a given window is the active one: the press is swallowed and the handler
// runs; Escape in any other window passes on untouched.
class BrowserPanelEscapeMonitor : public QObject {
  Q_OBJECT
 public:
  BrowserPanelEscapeMonitor(QWidget* window, std::function<void()> onEscape);
  ~BrowserPanelEscapeMonitor() override;
  void disarm() {
    m_window = nullptr;
    m_onEscape = {};
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> m_window;
  std::function<void()> m_onEscape;
};

// The one launch picker panel (480 x 400, at least 420 x 380): pins and unpins it, dismisses it
// on Escape, centres it on the screen under the pointer and takes it down again. The panel lives
// for the rest of the process; between presentations it is hidden and has no content.
class BrowserLaunchPickerPanelController : public QObject {
  Q_OBJECT
 public:
  static BrowserLaunchPickerPanelController& shared();
  BrowserLaunchPickerPanelController();
  ~BrowserLaunchPickerPanelController() override;

  BrowserLaunchPickerPanel* panel() const { return m_panel; }
  BrowserLaunchPickerPanelPinState& pinState() { return m_pinState; }

  void togglePin();
  void installKeyMonitor(std::function<void()> onEscape);
  void removeKeyMonitor();
  bool hasKeyMonitor() const { return m_keyMonitor != nullptr; }
  // Hides a visible panel, unpinned and without content; a hidden one is left alone.
  void dismiss();

  // Keeps the window's size and centres it on the available area of the screen under the
  // pointer (else the primary screen).
  static void positionPanelOnPointerScreen(QWidget* window);

 private:
  BrowserLaunchPickerPanelPinState m_pinState;
  QPointer<BrowserLaunchPickerPanel> m_panel;
  std::unique_ptr<BrowserPanelEscapeMonitor> m_keyMonitor;
};

// Makes a panel the active window in front.
void activateBrowserPanel(QWidget* panel);
