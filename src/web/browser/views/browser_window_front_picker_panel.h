#pragma once

#include "web/browser/browser_window_directory.h"
#include "web/browser/views/browser_launch_picker_panel.h"

#include <QObject>
#include <QPointer>
#include <memory>

class AppSettings;
class QuilloraOutsideClickDismissMonitor;

// The one bring-to-front picker of browser windows: a floating panel (560 x 440, at least
// 480 x 380) that lists the open windows of a family. It goes away on a choice, Cancel, Escape
// pressed in it, or, while unpinned, a click in another of our windows (which still reaches
// that window). The panel lives for the rest of the process; between presentations it is
// hidden and has no content.
class BrowserWindowFrontPickerPanelController : public QObject {
  Q_OBJECT
 public:
  static BrowserWindowFrontPickerPanelController& shared();
  // `settings` may be null: the shared settings are used.
  explicit BrowserWindowFrontPickerPanelController(AppSettings* settings = nullptr);
  ~BrowserWindowFrontPickerPanelController() override;

  BrowserLaunchPickerPanel* panel() const { return m_panel; }
  BrowserLaunchPickerPanelPinState& pinState() { return m_pinState; }

  // Shows the sections that hold items (replacing what is shown); with none, nothing changes.
  void present(const QString& title, const QList<BrowserWindowPickerSection>& sections);
  // The panel goes first, then the chosen window comes forward.
  void select(const BrowserWindowFrontPickerItem& item);
  void togglePin();
  // Hides a visible panel, unpinned and without content; a hidden one is left alone.
  void dismiss();

  bool hasKeyMonitor() const { return m_keyMonitor != nullptr; }
  bool isWatchingOutsideClicks() const;

 private:
  void installKeyMonitor();
  void removeKeyMonitor();
  void installOutsideClickMonitor();

  AppSettings* m_settings = nullptr;
  BrowserLaunchPickerPanelPinState m_pinState;
  QPointer<BrowserLaunchPickerPanel> m_panel;
  std::unique_ptr<BrowserPanelEscapeMonitor> m_keyMonitor;
  QuilloraOutsideClickDismissMonitor* m_outsideClickMonitor = nullptr;
};
