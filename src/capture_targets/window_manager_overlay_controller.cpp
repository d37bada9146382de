#include "capture_targets/window_manager_overlay_controller.h"

#include "capture_targets/game_client_recognition.h"
#include "capture_targets/picker_desktop_still.h"
#include "capture_targets/views/window_manager_picker_panel.h"
#include "platform/desktop/screen_capture_permission.h"
#include "platform/desktop/user_notification_center.h"
#include "platform/desktop/workspace_notices.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/uuid.h"
#include "recording/manager/screen_recording_permission_alert.h"
#include "recording/overlays/mobility_core_region_selector_hook.h"
#include "settings/store/app_settings.h"
#include "settings/store/game_client_list.h"

#include <QPointer>
#include <QThreadPool>
#include <QTimer>

using Kind = WindowManagerOverlaySession::Kind;

namespace {

QString announcementBody(const WindowManagerOverlaySession& session) {
  switch (session.kind) {
    case Kind::singleScreenshot:
    case Kind::multiScreenshot:
      return session.title() + QStringLiteral(" — choose windows from the cards, then Capture");
    case Kind::singleRecording:
    case Kind::multiRecording: return session.title() + QStringLiteral(" — choose windows from the cards, then Select");
    case Kind::registerGameClientPick: return QStringLiteral("Select the game’s main window, then click Select.");
  }
  return {};
}

}  // namespace

WindowManagerOverlayController::Environment WindowManagerOverlayController::Environment::standard() {
  Environment e;
  e.model = WindowManagerOverlayModelEnvironment::standard();
  e.scheduler = &Scheduler::main();
  e.center = &NotificationCenter::defaultCenter();
  e.notifications = &UserNotificationCenter::current();
  e.permission = &ScreenCapturePermission::current();
  e.showPermissionAlert = [] { showScreenRecordingPermissionAlert(); };
  e.makeDesktopStill = []() -> std::shared_ptr<PickerDesktopStill> {
    return PickerDesktopStill::isWanted() ? std::make_shared<PickerDesktopStill>() : nullptr;
  };
  e.registerGameClient = [](quint32 windowID) {
    if (auto identity = GameClientWindowIdentity::resolve(windowID))
      addUserRecognizedGameClient(AppSettings::shared(), identity->bundleID, identity->ownerName, identity->label);
  };
  return e;
}

WindowManagerOverlayController& WindowManagerOverlayController::shared() {
  static auto* instance =
      new WindowManagerOverlayController(std::make_unique<WindowManagerPickerPanelController>(), Environment::standard());
  return *instance;
}

WindowManagerOverlayController::WindowManagerOverlayController(std::unique_ptr<WindowPickerPresenter> presenter,
                                                               Environment environment, QObject* parent)
    : QObject(parent), m_presenter(std::move(presenter)), m_env(std::move(environment)) {
  if (!m_env.scheduler) m_env.scheduler = &Scheduler::main();
  if (!m_env.center) m_env.center = &NotificationCenter::defaultCenter();
  if (!m_env.permission) m_env.permission = &ScreenCapturePermission::current();
  if (!m_env.model.scheduler) m_env.model.scheduler = m_env.scheduler;
  QPointer<WindowManagerOverlayController> self(this);
  m_env.model.isPickerOpen = [self] { return self && self->m_isSelectionActive && self->m_model; };
  m_env.model.pickerPanelWindowID = [self] { return self ? self->panelWindowID() : std::nullopt; };
}

WindowManagerOverlayController::~WindowManagerOverlayController() {
  stopPolling();
  m_isTearingDown = true;
  if (m_still) m_still->withdraw();
  if (m_presenter) m_presenter->hide();
}

std::optional<quint32> WindowManagerOverlayController::panelWindowID() const {
  return m_presenter ? m_presenter->windowID() : std::nullopt;
}

// MARK: presenting

void WindowManagerOverlayController::presentWindowScreenshotPicker(bool includeShadow, int maxCount, bool multiple,
                                                                   ScreenshotCompletion completion) {
  presentWindowScreenshotPicker(multiple ? WindowManagerOverlaySession::multiScreenshot(includeShadow, maxCount)
                                         : WindowManagerOverlaySession::singleScreenshot(includeShadow),
                                std::move(completion));
}

void WindowManagerOverlayController::presentWindowScreenshotPicker(const WindowManagerOverlaySession& session,
                                                                   ScreenshotCompletion completion) {
  present(session);
  m_screenshotCompletion = std::move(completion);
  showPicker(m_generation);
}

void WindowManagerOverlayController::presentWindowRecordingPicker(Context context, bool supportsGameClientWindows,
                                                                  SingleRecordingCompletion completion) {
  present(WindowManagerOverlaySession::singleRecording(context, supportsGameClientWindows));
  m_recordingSingleCompletion = std::move(completion);
  showPicker(m_generation);
}

void WindowManagerOverlayController::presentMultiWindowRecordingPicker(MultiRecordingCompletion completion) {
  present(WindowManagerOverlaySession::multiRecording(10));
  m_recordingMultiCompletion = std::move(completion);
  showPicker(m_generation);
}

void WindowManagerOverlayController::presentGameClientRegistrationPicker(RegistrationCompletion completion) {
  present(WindowManagerOverlaySession::registerGameClientPick());
  m_registrationPickCompletion = std::move(completion);
  showPicker(m_generation);
}

void WindowManagerOverlayController::present(const WindowManagerOverlaySession& session) {
  if (auto* selector = MobilityCoreRegionSelectorHook::installed())
    if (selector->isSelectionPendingOrOpen()) selector->cancelMultiRegionSelection();
  // A picker already open (or still waiting for permission) ends first, its caller told
  // "nothing", so no completion is ever lost.
  if (m_session) dismissPicker();
  ++m_generation;
  m_session = session;
  m_screenshotCompletion = nullptr;
  m_recordingSingleCompletion = nullptr;
  m_recordingMultiCompletion = nullptr;
  m_registrationPickCompletion = nullptr;
}

void WindowManagerOverlayController::showPicker(quint64 generation) {
  if (m_env.permission->preflight()) {
    // Shown on this turn: the picker is up before the present call returns.
    openPicker(generation);
    return;
  }
  // Ask off the interface thread; the picker opens either way, with the alert when still denied.
  QPointer<WindowManagerOverlayController> self(this);
  ScreenCapturePermission* permission = m_env.permission;
  Scheduler* scheduler = m_env.scheduler;
  QThreadPool::globalInstance()->start([self, permission, scheduler, generation] {
    permission->request();
    scheduler->async([self, permission, generation] {
      if (!self || generation != self->m_generation || !self->m_session) return;
      if (!permission->preflight() && self->m_env.showPermissionAlert) self->m_env.showPermissionAlert();
      self->openPicker(generation);
    });
  });
}

void WindowManagerOverlayController::openPicker(quint64 generation) {
  if (generation != m_generation || !m_session) return;
  std::shared_ptr<PickerDesktopStill> still = m_env.makeDesktopStill ? m_env.makeDesktopStill() : nullptr;
  if (!still) {
    showOpenedPicker(generation, nullptr);
    return;
  }
  // The desktop is asked for its picture before the picker shows, so that the picker is not in it.
  m_still = still;
  still->start();
  QPointer<WindowManagerOverlayController> self(this);
  auto show = [self, generation, still] {
    if (self) self->showOpenedPicker(generation, still);
  };
  still->whenTaken(show);
  QTimer::singleShot(kShowWithoutStillMs, this, show);
}

void WindowManagerOverlayController::showOpenedPicker(quint64 generation, const std::shared_ptr<PickerDesktopStill>& still) {
  {
    if (generation != m_generation || !m_session || m_model) return;
    QPointer<WindowManagerOverlayController> self(this);
    WindowManagerOverlayModelEnvironment environment = m_env.model;
    environment.desktopStill = still;
    m_model = std::make_unique<WindowManagerOverlayModel>(*m_session, environment);
    m_isSelectionActive = true;
    m_presenter->show(
        *m_model, [self] { if (self) self->confirmSelection(); },
        [self] { if (self) self->dismissPicker(); });
    // An answer still to come is taken with the picker on screen, wherever the user has dragged it by then.
    if (still) {
      if (std::optional<QRect> frame = m_presenter->visibleFrame()) still->pickerShown(*frame);
      m_presenter->watchFrame([still](const QRect& frame) { still->pickerShown(frame); });
    }
    postNotification(m_session->kind == Kind::registerGameClientPick ? QStringLiteral("Pick Game Window")
                                                                     : QStringLiteral("Window Manager"),
                     announcementBody(*m_session));
    startPolling();
  }
}

void WindowManagerOverlayController::postNotification(const QString& title, const QString& body) {
  if (!m_env.notifications) return;
  UserNotificationContent content;
  content.title = title;
  content.body = body;
  m_env.notifications->add(Uuid::make(), content, [](const QString&) {});
}

// MARK: confirm and dismiss

void WindowManagerOverlayController::confirmSelection() {
  if (!m_model || !m_session) {
    dismissPicker();
    return;
  }
  const WindowManagerOverlaySession session = *m_session;
  const std::optional<QList<quint32>> resolved = m_model->resolvedSelection();
  if (!resolved) {
    QString title = QStringLiteral("Selection invalid");
    QString body = QStringLiteral("Choose at least one open window.");
    if (session.kind == Kind::singleRecording && session.supportsGameClientWindows) {
      if (m_model->gameWindowSelectionStatus() == 2) {
        title = QStringLiteral("Game window not set up");
        body = QStringLiteral(
            "In Settings → Recording → Recognized Game Apps (under Application Audio Capture): add your launcher, "
            "start the game, then click Pick game window. Return here and click Select.");
      }
    } else if (!session.isScreenshot()) {
      const auto& background = m_env.model.isBackgroundOnlyAppWindowID;
      for (quint32 id : m_model->selectedWindowIDs()) {
        if (background && background(id)) {
          title = QStringLiteral("Game windows not supported");
          body = QStringLiteral(
              "MobilityCore cannot record game or launcher windows. Use AppCore with Per-App Audio and Window target, "
              "or pick a standard app window.");
          break;
        }
      }
    }
    postNotification(title, body);
    return;
  }
  const QList<quint32> ids = *resolved;
  switch (session.kind) {
    case Kind::singleScreenshot:
    case Kind::multiScreenshot: {
      ScreenshotCompletion completion = std::move(m_screenshotCompletion);
      closePicker();
      if (completion) completion(ids);
      return;
    }
    case Kind::singleRecording: {
      // Recording a window never registers it: only "Pick Game Window" adds a game, so ordinary
      // applications are not labelled games later on.
      SingleRecordingCompletion completion = std::move(m_recordingSingleCompletion);
      closePicker();
      if (completion) completion(ids.first());
      return;
    }
    case Kind::multiRecording: {
      const int mic = qMin(int(ids.size()), qMax(m_model->micSelectionIndex(), 1));
      MultiRecordingCompletion completion = std::move(m_recordingMultiCompletion);
      closePicker();
      if (completion) completion(MultiRecordingPick{ids, mic});
      return;
    }
    case Kind::registerGameClientPick: {
      if (m_env.registerGameClient) m_env.registerGameClient(ids.first());
      RegistrationCompletion completion = std::move(m_registrationPickCompletion);
      closePicker();
      if (completion) completion(true);
      return;
    }
  }
}

void WindowManagerOverlayController::dismissPicker() {
  if (m_isTearingDown) return;
  ScreenshotCompletion screenshot = std::move(m_screenshotCompletion);
  SingleRecordingCompletion single = std::move(m_recordingSingleCompletion);
  MultiRecordingCompletion multi = std::move(m_recordingMultiCompletion);
  RegistrationCompletion registration = std::move(m_registrationPickCompletion);
  closePicker();
  if (screenshot) screenshot(std::nullopt);
  if (single) single(std::nullopt);
  if (multi) multi(std::nullopt);
  if (registration) registration(false);
}

void WindowManagerOverlayController::closePicker() {
  if (m_isTearingDown) return;
  m_isTearingDown = true;
  ++m_generation;
  stopPolling();
  if (m_model) m_model->thumbnailLoader().reset();
  if (m_isSelectionActive) m_presenter->hide();
  // The model may be in the middle of one of its own signals (a double click that confirmed):
  // it goes on a later turn.
  if (m_model) {
    m_model->shutDown();
    m_model.release()->deleteLater();
  }
  m_session.reset();
  // A still that has not come is wanted by nobody now.
  if (m_still) m_still->withdraw();
  m_still.reset();
  m_screenshotCompletion = nullptr;
  m_recordingSingleCompletion = nullptr;
  m_recordingMultiCompletion = nullptr;
  m_registrationPickCompletion = nullptr;
  m_isSelectionActive = false;
  m_isTearingDown = false;
}

bool WindowManagerOverlayController::resetSelectionSidePanelOfOpenPicker() {
  if (!m_model) return false;
  m_model->resetSelectionSidePanelCollapsed();
  return true;
}

// MARK: polling

void WindowManagerOverlayController::startPolling() {
  stopPolling();
  m_stableCatalogPollCount = 0;
  m_lastPolledWindowCount = -1;
  scheduleTitleTick(m_titleTimer = ++m_timerTokens);
  scheduleCatalogPoll(kCatalogPollMs);
  if (m_pickerLifecycleObservers) return;
  m_pickerLifecycleObservers = std::make_unique<NotificationObserverSet>(*m_env.center);
  QPointer<WindowManagerOverlayController> self(this);
  m_pickerLifecycleObservers->add(WorkspaceNotices::kApplicationDidResignActive, [self](const Notification&) {
    if (!self) return;
    // Timers only: the observers stay for the return.
    self->m_titleTimer = 0;
    self->m_catalogTimer = 0;
  });
  m_pickerLifecycleObservers->add(WorkspaceNotices::kApplicationDidBecomeActive, [self](const Notification&) {
    if (self && self->m_isSelectionActive && self->m_model) self->resumePolling();
  });
}

void WindowManagerOverlayController::stopPolling() {
  m_titleTimer = 0;
  m_catalogTimer = 0;
  m_stableCatalogPollCount = 0;
  m_pickerLifecycleObservers.reset();
}

void WindowManagerOverlayController::resumePolling() {
  if (m_titleTimer || m_catalogTimer) return;
  scheduleTitleTick(m_titleTimer = ++m_timerTokens);
  scheduleCatalogPoll(m_stableCatalogPollCount < 2 ? kCatalogPollMs : kStableCatalogPollMs);
}

void WindowManagerOverlayController::scheduleTitleTick(quint64 token) {
  QPointer<WindowManagerOverlayController> self(this);
  m_env.scheduler->after(kTitlePollMs, [self, token] {
    if (!self || self->m_titleTimer != token) return;  // stopped or replaced
    if (self->m_isSelectionActive && self->m_model) self->m_model->pollWindowTitles();
    if (self->m_titleTimer == token) self->scheduleTitleTick(token);
  }, this);
}

void WindowManagerOverlayController::scheduleCatalogPoll(int ms) {
  const quint64 token = m_catalogTimer = ++m_timerTokens;
  QPointer<WindowManagerOverlayController> self(this);
  m_env.scheduler->after(ms, [self, token] {
    if (!self || self->m_catalogTimer != token) return;
    self->m_catalogTimer = 0;
    self->catalogPoll();
  }, this);
}

void WindowManagerOverlayController::catalogPoll() {
  if (!m_isSelectionActive || !m_model) return;
  // The count is the one the last applied load left; the refresh started here applies later.
  // Comparing it with the previous poll's count tells a changing list from a steady one (the
  // first poll has nothing to compare with and counts as steady).
  const qsizetype count = m_model->windows().size();
  const bool changed = m_lastPolledWindowCount >= 0 && count != m_lastPolledWindowCount;
  m_lastPolledWindowCount = count;
  m_model->refreshCatalog(false, false, std::nullopt);
  int next = kCatalogPollMs;
  if (changed) {
    m_stableCatalogPollCount = 0;
  } else {
    ++m_stableCatalogPollCount;
    if (m_stableCatalogPollCount >= 2) next = kStableCatalogPollMs;
  }
  if (m_model) scheduleCatalogPoll(next);
}
