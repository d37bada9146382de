#pragma once

#include "capture_targets/window_manager_overlay_model.h"
#include "capture_targets/window_manager_overlay_session.h"
#include "settings/store/window_picker_side_panel.h"

#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class NotificationCenter;
class PickerDesktopStill;
class NotificationObserverSet;
class Scheduler;
class UserNotificationCenter;
class ScreenCapturePermission;

// How the picker is shown (the floating panel; a scripted double in tests). The controller owns
// the session and the outcome; a presenter shows the model and reports the user's confirm or
// dismissal through the two callbacks, each at most once per show.
class WindowPickerPresenter {
 public:
  using Callback = std::function<void()>;
  virtual ~WindowPickerPresenter() = default;
  // Shows (or, already shown, replaces the content with) the picker for `model`.
  virtual void show(WindowManagerOverlayModel& model, Callback onConfirm, Callback onDismissWithoutSelection) = 0;
  // The controller's close: saves the frame, silences the close report, stops watching keys and
  // hides. Nothing is reported.
  virtual void hide() = 0;
  // The X window of what is shown, while it is shown: it is never offered as a window to pick.
  virtual std::optional<quint32> windowID() const { return std::nullopt; }
  // Where it is on the desktop while it is shown, in root pixels.
  virtual std::optional<QRect> visibleFrame() const { return std::nullopt; }
  // `changed` is told the new visibleFrame each time what is shown moves or is resized.
  virtual void watchFrame(std::function<void(const QRect&)> changed) { (void)changed; }
};

// The shared window picker: one picker at a time for window and multi-window screenshots,
// window and multi-window recordings and the pick of a game window to register. Keeps the open
// picker's list current (titles every 1.75 s, the catalogue every 4 s, 7 s once the count was
// steady twice) while the application is active. Main thread only.
class WindowManagerOverlayController : public QObject, public WindowPickerSidePanel {
  Q_OBJECT
 public:
  using Context = WindowSelectionEligibility::Context;
  using ScreenshotCompletion = std::function<void(std::optional<QList<quint32>>)>;
  using SingleRecordingCompletion = std::function<void(std::optional<quint32>)>;
  struct MultiRecordingPick {
    QList<quint32> windowIDs;
    int micSelectionIndex = 1;
  };
  using MultiRecordingCompletion = std::function<void(std::optional<MultiRecordingPick>)>;
  using RegistrationCompletion = std::function<void(bool)>;

  static constexpr int kTitlePollMs = 1750;
  // How long the picker waits for the desktop's still before it shows without it (the desktop may
  // be asking the user first).
  static constexpr int kShowWithoutStillMs = 1500;
  static constexpr int kCatalogPollMs = 4000;
  static constexpr int kStableCatalogPollMs = 7000;

  struct Environment {
    WindowManagerOverlayModelEnvironment model;
    Scheduler* scheduler = nullptr;
    NotificationCenter* center = nullptr;
    UserNotificationCenter* notifications = nullptr;
    ScreenCapturePermission* permission = nullptr;
    std::function<void()> showPermissionAlert;
    // Registers the picked window's application as a recognised game client, when it has one.
    std::function<void(quint32 windowID)> registerGameClient;
    // The still an opening's thumbnails are cut from, taken before the picker shows; none where
    // they read the X server.
    std::function<std::shared_ptr<PickerDesktopStill>()> makeDesktopStill;
    static Environment standard();
  };

  static WindowManagerOverlayController& shared();
  WindowManagerOverlayController(std::unique_ptr<WindowPickerPresenter> presenter, Environment environment,
                                 QObject* parent = nullptr);
  ~WindowManagerOverlayController() override;

  bool isSelectionActive() const { return m_isSelectionActive; }
  std::optional<quint32> panelWindowID() const;
  std::optional<WindowManagerOverlaySession> session() const { return m_session; }
  WindowManagerOverlayModel* model() const { return m_model.get(); }
  int stableCatalogPollCount() const { return m_stableCatalogPollCount; }
  bool isPolling() const { return m_titleTimer != 0 || m_catalogTimer != 0; }

  // The screenshot service's form: one window, or up to maxCount windows.
  void presentWindowScreenshotPicker(bool includeShadow, int maxCount, bool multiple, ScreenshotCompletion completion);
  void presentWindowScreenshotPicker(const WindowManagerOverlaySession& session, ScreenshotCompletion completion);
  void presentWindowRecordingPicker(Context context, bool supportsGameClientWindows,
                                    SingleRecordingCompletion completion);
  void presentMultiWindowRecordingPicker(MultiRecordingCompletion completion);
  void presentGameClientRegistrationPicker(RegistrationCompletion completion);
  // Closes the picker; the pending completion receives no selection. Safe with nothing open.
  void dismissPicker();
  // The panel's confirm: the chosen windows go to the completion, or a notice explains why not.
  void confirmSelection();

  // The factory reset's side-column reset of the open picker.
  bool resetSelectionSidePanelOfOpenPicker() override;

 private:
  void present(const WindowManagerOverlaySession& session);
  void showPicker(quint64 generation);
  void openPicker(quint64 generation);
  void showOpenedPicker(quint64 generation, const std::shared_ptr<PickerDesktopStill>& still);
  void postNotification(const QString& title, const QString& body);
  void closePicker();
  void startPolling();
  void stopPolling();
  void resumePolling();
  void scheduleTitleTick(quint64 token);
  void scheduleCatalogPoll(int ms);
  void catalogPoll();

  std::unique_ptr<WindowPickerPresenter> m_presenter;
  Environment m_env;
  std::unique_ptr<WindowManagerOverlayModel> m_model;
  std::optional<WindowManagerOverlaySession> m_session;
  std::shared_ptr<PickerDesktopStill> m_still;  // the open picker's, while it is open
  ScreenshotCompletion m_screenshotCompletion;
  SingleRecordingCompletion m_recordingSingleCompletion;
  MultiRecordingCompletion m_recordingMultiCompletion;
  RegistrationCompletion m_registrationPickCompletion;
  bool m_isTearingDown = false;
  bool m_isSelectionActive = false;
  quint64 m_titleTimer = 0;    // the live title timer's token; 0: none
  quint64 m_catalogTimer = 0;  // the pending catalogue poll's token; 0: none
  quint64 m_timerTokens = 0;
  quint64 m_generation = 0;    // raised by every present and close
  int m_stableCatalogPollCount = 0;
  qsizetype m_lastPolledWindowCount = -1;
  std::unique_ptr<NotificationObserverSet> m_pickerLifecycleObservers;
};
