#pragma once

#include "web/browser/browser_kinds.h"
#include "web/browser/browser_launch_picker_phase.h"

#include <QList>
#include <QObject>
#include <QRectF>
#include <QUrl>
#include <functional>
#include <optional>

class AppSettings;
class BrowserLaunchPickerPanelController;
class QWidget;

// Why the launch picker is shown.
enum class BrowserLaunchIntent { primaryOpen, newWindow, pickAnotherStandaloneURL };

// The window classes of one browser family as the coordinator reads and drives them. Lists are
// in opening order; the counts include entries whose window is already gone.
struct BrowserLaunchFamily {
  std::function<int()> tabbedCount;
  std::function<int()> standaloneCount;
  // The entries with a window, in list order.
  std::function<QList<QWidget*>()> tabbedWindows;
  std::function<QList<QWidget*>()> standaloneWindows;
  // The frontmost controller's window: the active one, else a visible one, else any; none when
  // the list is empty or the chosen controller has no window.
  std::function<QWidget*()> frontmostTabbedWindow;
  std::function<QWidget*()> frontmostStandaloneWindow;
  // The openers; each checks the feature setting and its kind's limit again.
  std::function<void()> showPrimaryWindow;
  std::function<void()> openNewWindow;
  std::function<void(const QUrl& url, const std::optional<QRectF>& cascadeReferenceFrame)> openStandaloneWindow;
  // Lists every open window of the family for the user to pick one (two or more open).
  std::function<void()> presentFrontPicker;
  // Whether bringing a standalone window forward announces our windows' visibility.
  bool standaloneBringPostsVisibility = true;
};

// The one door to the in-application browsers: for each request it shows nothing (the family's
// feature is off, no room), the launch picker, the one open window, or the picker of open windows.
// It owns the single launch-picker state and turns the user's choice into a call on an opener.
// Interface thread only.
class BrowserLaunchPickerCoordinator : public QObject {
  Q_OBJECT
 public:
  using Completion = std::function<void(std::optional<BrowserWindowKind>, std::optional<QUrl>)>;

  static BrowserLaunchPickerCoordinator& shared();
  // Over `settings` and a panel controller (null: the shared ones); the families start empty.
  explicit BrowserLaunchPickerCoordinator(AppSettings* settings = nullptr,
                                          BrowserLaunchPickerPanelController* panel = nullptr);

  BrowserLaunchFamily& family(BrowserProduct product) {
    return product == BrowserProduct::webCapture ? m_capture : m_recording;
  }
  // Our visible top-level windows, front-most first (none: the desktop's stacking order).
  std::function<QList<QWidget*>()>& ownWindowsFrontToBack() { return m_ownWindowsFrontToBack; }

  void openWebCapture() { openFamily(BrowserProduct::webCapture); }
  void openWebRecording() { openFamily(BrowserProduct::webRecording); }
  void openNewWebCaptureWindow() { openNewWindow(BrowserProduct::webCapture); }
  void openNewWebRecordingWindow() { openNewWindow(BrowserProduct::webRecording); }
  bool canOpenAnotherWebCaptureWindow() const { return canOpenAnother(BrowserProduct::webCapture); }
  bool canOpenAnotherWebRecordingWindow() const { return canOpenAnother(BrowserProduct::webRecording); }
  void bringCaptureWindowToFront() { bringToFront(BrowserProduct::webCapture); }
  void bringRecordingWindowToFront() { bringToFront(BrowserProduct::webRecording); }

  void present(BrowserProduct product, BrowserLaunchIntent intent, Completion completion);
  // The completion a standalone window's "open another" button passes with pickAnotherStandaloneURL.
  Completion openAnotherStandaloneWindow(BrowserProduct product);

  QList<QWidget*> allWebCaptureBrowserWindows() const { return allWindows(BrowserProduct::webCapture); }
  QList<QWidget*> allWebRecordingBrowserWindows() const { return allWindows(BrowserProduct::webRecording); }
  // Exactly one window, shown, not minimised, the application active and that window in front
  // of our other visible windows.
  bool isSoleWindowFrontmost(const QList<QWidget*>& windows) const;

  // The picker's state, for the status menu and tests.
  std::optional<BrowserProduct> product() const { return m_product; }
  std::optional<BrowserLaunchIntent> intent() const { return m_intent; }
  BrowserLaunchPickerPhase phase() const { return m_phase; }
  std::optional<QString> validationMessage() const { return m_validationMessage; }
  bool hasCompletion() const { return static_cast<bool>(m_completion); }

  // The picker view's handlers (public for the view's weak callbacks and tests).
  void selectKind(BrowserWindowKind kind);
  void submitAddress(const QString& text);
  void cancelPicker();

 private:
  void openFamily(BrowserProduct product);
  void openNewWindow(BrowserProduct product);
  bool canOpenAnother(BrowserProduct product) const;
  void bringToFront(BrowserProduct product);
  QList<QWidget*> allWindows(BrowserProduct product) const;
  bool isEnabled(BrowserProduct product) const;
  Completion primaryOpenCompletion(BrowserProduct product);
  Completion newWindowCompletion(BrowserProduct product);
  std::optional<QRectF> standaloneCascadeReference(BrowserProduct product) const;
  void reset();
  void showPicker();
  AppSettings& settings() const;
  BrowserLaunchPickerPanelController& panelController() const;

  AppSettings* m_settings;
  BrowserLaunchPickerPanelController* m_panel;
  BrowserLaunchFamily m_capture;
  BrowserLaunchFamily m_recording;
  std::function<QList<QWidget*>()> m_ownWindowsFrontToBack;

  std::optional<BrowserProduct> m_product;
  std::optional<BrowserLaunchIntent> m_intent;
  BrowserLaunchPickerPhase m_phase;
  std::optional<QString> m_validationMessage;
  Completion m_completion;
};

// Shows, un-minimises, raises and activates a browser window.
void bringBrowserWindowForward(QWidget* window);
