// The application's real services behind the screenshot flows.
#include "notifications/capture_save_completion_feedback.h"
#include "capture/screenshot/all_displays_capture.h"
#include "capture/screenshot/desktop_capture_notice.h"
#include "capture/screenshot/display_capture_engine.h"
#include "capture/screenshot/display_layout_analyzer.h"
#include "capture/screenshot/image_io_encoding.h"
#include "capture/screenshot/sck_still_capture.h"
#include "capture/screenshot/screenshot_image_helpers.h"
#include "capture/screenshot/screenshot_manager.h"
#include "capture/screenshot/security_manager.h"
#include "capture/screenshot/window_selection_eligibility.h"
#include "history/log_manager.h"
#include "hotkeys/capture_notifications.h"
#include "platform/capture/screen_descriptions.h"
#include "platform/capture/still_source.h"
#include "platform/desktop/portal_request.h"
#include "platform/desktop/user_notification_center.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/standard_folders.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/uuid.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/recording_output_directory_access.h"
#include "settings/store/app_settings.h"
#include "capture/screenshot/image_encoder_tools.h"

#include <QCoreApplication>
#include <QMutex>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QUrl>
#include <QWindow>

namespace {

// The screen that holds the focused window, else the one at the desktop's origin, else the first.
std::optional<quint32> mainScreenDisplayID() {
  const QList<QScreen*> screens = QGuiApplication::screens();
  if (screens.isEmpty()) return std::nullopt;
  int index = -1;
  if (QWindow* focus = QGuiApplication::focusWindow()) index = int(screens.indexOf(focus->screen()));
  for (int i = 0; index < 0 && i < screens.size(); ++i)
    if (screens[i]->geometry().topLeft() == QPoint(0, 0)) index = i;
  if (index < 0) index = 0;
  const QList<ScreenDescription> descriptions = ScreenDescriptions::current();
  if (index >= descriptions.size()) return std::nullopt;
  return descriptions[index].displayID;
}

QString focusDisplayLabel(quint32 displayID) {
  const QList<ScreenDescription> descriptions = ScreenDescriptions::current();
  for (int i = 0; i < descriptions.size(); ++i) {
    if (descriptions[i].displayID != displayID) continue;
    if (!descriptions[i].name.trimmed().isEmpty()) return descriptions[i].name;
    return QStringLiteral("Display ") + QString::number(i + 1);
  }
  return QStringLiteral("Display 1");
}

QMutex g_windowPickerLock;
ScreenshotEnvironment::WindowPicker g_installedWindowPicker;

ScreenshotEnvironment::WindowPicker installedWindowPicker() {
  QMutexLocker lock(&g_windowPickerLock);
  return g_installedWindowPicker;
}

ScreenshotEnvironment::DisplayPickerPresent g_installedDisplayPicker;

ScreenshotEnvironment::DisplayPickerPresent installedDisplayPicker() {
  QMutexLocker lock(&g_windowPickerLock);
  return g_installedDisplayPicker;
}

DisplayStill displayStillOf(quint32 displayID) {
  const DisplayStillResult result = SCKDisplayStillCapture::captureCGImageBlocking(displayID);
  return DisplayStill{result.image, result.error ? result.error->description() : QString(),
                      result.error ? result.error->userDescription() : QString(),
                      result.error ? result.error->notice() : QString(),
                      result.error && result.error->kind == SCKDisplayStillCaptureError::Kind::withdrawn,
                      result.error && result.error->whileAsking};
}

// The windows the desktop's own chooser gives, as the screenshot flows take stills.
QList<DisplayStill> chosenWindowStills(bool multiple) {
  QList<DisplayStill> stills;
  StillSource& source = StillSource::forSession();
  for (const StillPicture& picture : source.chosenWindows(multiple, source.answerTimeoutMs())) {
    if (picture.ok()) {
      stills.append(DisplayStill{picture.image, {}, {}, {}});
      continue;
    }
    // Stopped by us (a cancel, a quit, a newer request) while the chooser was up: said to nobody.
    if (picture.failure && picture.failure->kind == StillFailure::Kind::withdrawn) {
      DisplayStill withdrawn{{}, picture.failure->message, {}, {}};
      withdrawn.withdrawn = true;
      stills.append(withdrawn);
      continue;
    }
    // The same words as a display still that failed for the same reason.
    SCKDisplayStillCaptureError error;
    switch (picture.failure ? picture.failure->kind : StillFailure::Kind::failed) {
      case StillFailure::Kind::refused: error.kind = SCKDisplayStillCaptureError::Kind::refusedByDesktop; break;
      case StillFailure::Kind::cancelled: error.kind = SCKDisplayStillCaptureError::Kind::cancelledByUser; break;
      case StillFailure::Kind::noService: error.kind = SCKDisplayStillCaptureError::Kind::noCaptureService; break;
      case StillFailure::Kind::timedOut: error.kind = SCKDisplayStillCaptureError::Kind::frameTimedOut; break;
      case StillFailure::Kind::unanswered: error.kind = SCKDisplayStillCaptureError::Kind::desktopDidNotAnswer; break;
      default: error.kind = SCKDisplayStillCaptureError::Kind::captureFailed; break;
    }
    error.message = picture.failure ? picture.failure->message : QStringLiteral("no picture");
    const bool chooserLeftOpen = picture.failure && picture.failure->kind == StillFailure::Kind::chooserLeftOpen;
    const QString notice = chooserLeftOpen ? DesktopCaptureNotice::windowChooserStillOpen()
                           : error.kind == SCKDisplayStillCaptureError::Kind::refusedByDesktop
                               ? DesktopCaptureNotice::windowRefused()
                               : error.notice();
    stills.append(DisplayStill{{}, error.description(), error.userDescription(), notice});
  }
  return stills;
}

}  // namespace

ScreenshotEnvironment ScreenshotEnvironment::standard() {
  ScreenshotEnvironment env;
  env.screenshotFormat = [] { return AppSettings::shared().screenshotFormat(); };
  env.allowScreenshotsDuringRecording = [] { return AppSettings::shared().allowScreenshotsDuringRecording(); };
  env.displayMode = [] { return AppSettings::shared().displayMode(); };
  env.isRecording = [] { return RecordingManager::shared().isRecording(); };
  env.outputDirectory = [] { return RecordingOutputDirectoryAccess::resolvedOutputDirectoryURL(); };
  env.showNotification = [](const QString& title, const QString& body) { showCaptureNotification(title, body); };
  env.showBlockedNotice = [](const QString& title, const QString& body) {
    UserNotificationContent content;
    content.title = title;
    content.body = body;
    UserNotificationCenter::current().add(Uuid::make(), content, [](const QString& error) {
      if (!error.isEmpty()) qlog(QStringLiteral("Failed to show screenshot blocked notification: ") + error);
    });
  };
  env.requestNotificationPermission = [](std::function<void(bool, const QString&)> answer) {
    UserNotificationCenter::current().getAuthorizationStatus([answer](UserNotificationCenter::AuthorizationStatus status) {
      answer(status == UserNotificationCenter::AuthorizationStatus::authorized,
             SecurityManager::sanitizeForLog(QStringLiteral("Unknown error")));
    });
  };
  env.revealSavedFiles = [](const QStringList& paths) {
    QList<QUrl> urls;
    for (const QString& p : paths) urls.append(QUrl::fromLocalFile(p));
    CaptureSaveCompletionFeedback::revealSavedFiles(urls);
  };
  env.toolPath = SecurityManager::screenCaptureToolPath();
  env.makeProcess = [](const QString& path, const QStringList& arguments) {
    return SecurityManager::makeVettedProcess(path, arguments);
  };
  env.mainDisplayID = &mainScreenDisplayID;
  env.captureDisplay = &displayStillOf;
  env.displayLabel = &focusDisplayLabel;
  env.prepareWindowCapture = [] { SCKWindowStillCapture::prepareWindowCapture(); };
  if (StillSource::forSession().desktopChoosesWindows()) env.captureChosenWindows = &chosenWindowStills;
  if (StillSource::forSession().asksUserFirst()) {
    env.askDesktopBeforeTool = [](const std::shared_ptr<const PortalRequest::Withdrawal>& withdrawal) {
      return StillSource::forSession().settleUserQuestion(withdrawal);
    };
    env.withdrawDesktopQuestionWaits = [] { StillSource::forSession().withdrawUserQuestionWaits(); };
  }
  env.stagingFolder = [] { return StandardFolders::stillsStaging(); };
  env.captureWindowImage = [](quint32 windowID, bool includeShadow) {
    return ScreenshotImageHelpers::captureWindowImage(windowID, includeShadow);
  };
  env.writeImage = [](const QImage& image, const QString& destination, const QString& format, QString* written,
                      int* errorNumber) {
    return ScreenshotImageHelpers::writeScreenshotImage(image, destination, format, written, errorNumber);
  };
  env.convertToWebP = [](const QImage& image, const QString& destination, const QString& label) {
    return ScreenshotImageHelpers::convertToWebPViaPNGBridge(image, destination, label);
  };
  env.convertToAVIF = [](const QImage& image, const QString& destination, const QString& label) {
    return ScreenshotImageHelpers::convertToAVIFViaPNGBridge(image, destination, label);
  };
  env.avifEncoderAvailable = [] { return locateAvifencExecutable().has_value(); };
  env.builtInAVIFAvailable = [] { return ImageIOEncoding::canWriteAVIF(); };
  env.windowPicker.present = [](bool includeShadow, int maxCount, bool multiple, WindowPickCompletion completion) {
    const WindowPicker picker = installedWindowPicker();
    if (picker.present) picker.present(includeShadow, maxCount, multiple, std::move(completion));
    else qlog(QStringLiteral("⚠️ Window screenshot: no window picker installed"));
  };
  env.windowPicker.isSelectionActive = [] {
    const WindowPicker picker = installedWindowPicker();
    return picker.isSelectionActive && picker.isSelectionActive();
  };
  env.windowPicker.dismiss = [] {
    const WindowPicker picker = installedWindowPicker();
    if (picker.dismiss) picker.dismiss();
  };
  env.presentDisplayPicker = [](std::function<void(std::optional<quint32>)> completion) {
    if (const DisplayPickerPresent present = installedDisplayPicker()) present(std::move(completion));
    else qlog(QStringLiteral("⚠️ Focus Display Screenshot: no display picker is available"));
  };
  env.history = &LogManager::shared();
  env.center = &NotificationCenter::defaultCenter();
  env.scheduler = &Scheduler::main();
  return env;
}

void ScreenshotEnvironment::installWindowPicker(WindowPicker picker) {
  QMutexLocker lock(&g_windowPickerLock);
  g_installedWindowPicker = std::move(picker);
}

void ScreenshotEnvironment::installDisplayPicker(DisplayPickerPresent present) {
  QMutexLocker lock(&g_windowPickerLock);
  g_installedDisplayPicker = std::move(present);
}

DisplayCaptureEngine& DisplayCaptureEngine::shared() {
  static auto* engine = new DisplayCaptureEngine(
      &displayStillOf,
      [](const QImage& image, const QString& path, ImageFormat format, int webPQuality, double quality, QString* error,
         int* errorNumber) {
        const ImageSaveResult result = ImageIOEncoding::saveImage(image, path, format, webPQuality, quality);
        if (result.ok()) return result.path;
        if (error) *error = result.error->description();
        if (errorNumber) *errorNumber = result.error->errorNumber();
        return QString();
      },
      [] { return DisplayLayoutAnalyzer::shared().availableDisplays(); },
      [] { return RecordingOutputDirectoryAccess::resolvedOutputDirectoryURL(); }, Scheduler::main(),
      // Longer than one display's own bound: a desktop that asks the user first may take a while.
      std::max(15000, StillSource::forSession().answerTimeoutMs() + 5000));
  return *engine;
}

AllDisplaysCapture& AllDisplaysCapture::shared() {
  static auto* flow = new AllDisplaysCapture(
      ScreenshotManager::shared(), DisplayCaptureEngine::shared(),
      {[] { DisplayLayoutAnalyzer::shared().refreshDisplays(); },
       [] { return DisplayLayoutAnalyzer::shared().orderedDisplays(); },
       [] { return UserDefaults::standard().boolOr(QStringLiteral("ShowInformationNotes"), true); },
       [] { return ImageFormat::currentScreenshotFormat(); }});
  return *flow;
}
