#include "settings/store/hotkey_registration_control.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"
#include "settings/store/setting_descriptor.h"
#include "settings/store/settings_card_windows.h"
#include "settings/store/standalone_web_windows.h"
#include "settings/store/web_capture_browser_services.h"
#include "settings/store/web_capture_output_directory_access.h"
#include "settings/store/web_recording_services.h"


namespace {

const QString kDefaultBrowserTheme = QStringLiteral("coralReef");

void clearWebCaptureBookmark(AppSettings& s, const QVariant&) {
  using Access = WebCaptureOutputDirectoryAccess;
  clearFolderGrantWhenPathCleared(s, SettingId::webCaptureOutputDirectoryPath,
                                  &clearGrantThrough<Access, &Access::clearBookmark>,
                                  QStringLiteral("WebCaptureOutputDirectoryBookmark"),
                                  QStringLiteral("WebCaptureOutputDirectoryRePickNoticeShown"));
}

void clearWebCapturePreferredDefaultBookmark(AppSettings& s, const QVariant&) {
  using Access = WebCaptureOutputDirectoryAccess;
  clearFolderGrantWhenPathCleared(s, SettingId::webCapturePreferredDefaultOutputDirectoryPath,
                                  &clearGrantThrough<Access, &Access::clearPreferredDefaultBookmark>,
                                  QStringLiteral("WebCapturePreferredDefaultOutputDirectoryBookmark"));
}

void webCaptureNetworkChanged(AppSettings& s, const QVariant&) {
  if (!s.webCaptureNetworkEnabled()) {
    s.scheduler().async([] {
      if (auto* browser = WebCaptureBrowserServices::installed()) browser->closeAllWindows();
      if (auto* standalone = StandaloneWebWindows::installed()) standalone->closeAllWebCaptureWindows();
      if (auto* browser = WebCaptureBrowserServices::installed()) browser->clearSavedSession();
      if (auto* cards = SettingsCardWindows::installed()) {
        cards->closeUndockedCardWindow(QStringLiteral("webCaptureSettings"));
        cards->closePoppedOutCardWindow(QStringLiteral("webCaptureSettings"));
      }
    });
  }
  s.scheduler().async([] {
    if (auto* hotkeys = HotkeyRegistrationControl::installed()) hotkeys->refreshWebCaptureHotkey();
  });
}

void webRecordingNetworkChanged(AppSettings& s, const QVariant&) {
  if (!s.webRecordingNetworkEnabled()) {
    s.scheduler().async([] {
      auto* recording = WebRecordingServices::installed();
      if (recording) recording->closeAllWindows();
      if (auto* standalone = StandaloneWebWindows::installed()) standalone->closeAllWebRecordingWindows();
      if (recording) {
        recording->clearSavedSession();
        recording->stopRunningWebTargetRecording();
      }
    });
  }
  s.webRecordingNetworkTargetRecheck();
}

QVariant loadHideStickyHeaders(AppSettings&, UserDefaults& defaults) {
  return defaults.boolValue(QStringLiteral("WebCaptureHideStickyHeaders"))
      .value_or(defaults.boolOr(QStringLiteral("WebCaptureHideFloatingUI"), true));
}

// An identifier the theme catalogue does not know falls back to the default theme. Until the
// catalogue is part of the process any non-empty identifier is kept, so that a stored choice
// is never lost to a missing catalogue.
QVariant loadBrowserTheme(AppSettings&, UserDefaults& defaults) {
  const QString key = QStringLiteral("WebCaptureBrowserThemeID");
  const std::optional<QString> stored = defaults.stringValue(key);
  QString theme = stored.value_or(QString());
  const auto* catalogue = WebCaptureBrowserServices::installed();
  if (theme.isEmpty() || (catalogue && !catalogue->isKnownThemeID(theme))) theme = kDefaultBrowserTheme;
  if (!stored || *stored != theme) defaults.set(key, theme);
  return theme;
}

}  // namespace

void describeWebSettings(SettingDescriptorTable& t) {
  const QString appSettingsChanged = QStringLiteral("AppSettingsChanged");
  t[SettingId::webCaptureNetworkEnabled].defaults(false).thenRun(&webCaptureNetworkChanged).posts(appSettingsChanged);
  t[SettingId::webCaptureOutputDirectoryPath]
      .emptyIsAbsent()
      .thenRun(&clearWebCaptureBookmark)
      .posts(QStringLiteral("WebCaptureConfigChanged"));
  t[SettingId::webCapturePreferredDefaultOutputDirectoryPath]
      .emptyIsAbsent()
      .thenRun(&clearWebCapturePreferredDefaultBookmark)
      .posts(QStringLiteral("WebCaptureConfigChanged"));
  t[SettingId::saveInAppBrowserCapturesInFolder].defaults(true);
  t[SettingId::webCaptureHideStickyHeaders].defaults(true).loadWith(&loadHideStickyHeaders);
  t[SettingId::webCaptureFreezeMotionDuringCapture].defaults(true);
  t[SettingId::webCaptureBrowserThemeID].defaults(kDefaultBrowserTheme).loadWith(&loadBrowserTheme).posts(appSettingsChanged);
  t[SettingId::webCaptureRestoreLastSession].defaults(false).posts(appSettingsChanged);
  t[SettingId::webRecordingNetworkEnabled]
      .defaults(false)
      .thenRun(&webRecordingNetworkChanged)
      .posts(appSettingsChanged)
      .posts(QStringLiteral("RecordingConfigChanged"));
  t[SettingId::webRecordingRestoreLastSession].defaults(false).posts(appSettingsChanged);
}
