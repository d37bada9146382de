#include "web/capture/web_capture_output_folder.h"

#include "platform/foundation/alert_presenter.h"
#include "platform/foundation/log.h"
#include "platform/foundation/standard_folders.h"
#include "platform/foundation/user_defaults.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QCoreApplication>

namespace {
using WebFolder = OutputFolderAccess::Folder;
const QString kWebCustomPathKey = QStringLiteral("WebCaptureOutputDirectoryPath");
const QString kWebPreferredPathKey = QStringLiteral("WebCapturePreferredDefaultOutputDirectoryPath");
const QString kWebRePickShownKey = QStringLiteral("WebCaptureOutputDirectoryRePickNoticeShown");

bool webFolderExists(const QString& path) { return QFileInfo(path).isDir(); }
}  // namespace

WebCaptureOutputFolder::WebCaptureOutputFolder(UserDefaults& defaults)
    : m_defaults(defaults),
      m_access({QStringLiteral("[QuilloraTCC:WebCapture] "), QStringLiteral("WebCaptureOutputDirectoryBookmark"),
                QStringLiteral("WebCapturePreferredDefaultOutputDirectoryBookmark")}) {}

WebCaptureOutputFolder& WebCaptureOutputFolder::shared() {
  static WebCaptureOutputFolder folder(UserDefaults::standard());
  return folder;
}

QString WebCaptureOutputFolder::defaultFolder() {
  return QDir(StandardFolders::movies()).filePath(QStringLiteral("Quillora Web Capture"));
}

std::optional<QString> WebCaptureOutputFolder::settingPath(const QString& key) const {
  const QString path = m_defaults.stringValue(key).value_or(QString());
  if (path.isEmpty()) return std::nullopt;
  return path;
}

void WebCaptureOutputFolder::prepareAtLaunch() {
  m_access.log(QStringLiteral("prepareAtLaunch begin"));
  stopAccessingScope();
  stopAccessingPreferredDefaultScope();
  m_access.refreshProtectedFolders();
  if (const auto custom = settingPath(kWebCustomPathKey)) {
    const auto bookmark = m_defaults.dataValue(m_access.profile().bookmarkKey);
    if (bookmark && !bookmark->isEmpty() && beginAccess(*bookmark)) {
      m_access.log(QStringLiteral("prepareAtLaunch restored bookmark"), scopedURL());
      scheduleRePickNoticeIfNeeded(*custom);
      return;
    }
    m_access.setPlainPath(WebFolder::custom, *custom);
    if (isProtectedPath(*custom)) {
      m_access.log(QStringLiteral("prepareAtLaunch protected path without valid bookmark"), *custom);
      scheduleRePickNoticeIfNeeded(*custom);
    } else {
      m_access.log(QStringLiteral("prepareAtLaunch non-protected custom path (no bookmark required)"), *custom);
    }
    return;
  }
  m_access.setPlainPath(WebFolder::custom, std::nullopt);
  restorePreferredDefaultAccessIfNeeded();
  ensureDirectoryExists(resolveDirectoryURL());
  m_access.log(QStringLiteral("prepareAtLaunch using preferred default or Movies subfolder (no custom path)"));
}

void WebCaptureOutputFolder::stopAtTerminate() {
  m_access.log(QStringLiteral("stopAtTerminate"));
  stopAccessingScope();
  stopAccessingPreferredDefaultScope();
}

QString WebCaptureOutputFolder::resolveDirectoryURL() {
  const QString fallback = defaultFolder();
  const auto preferred = settingPath(kWebPreferredPathKey);
  if (!preferred) return fallback;
  const auto scoped = preferredDefaultScopedURL();
  if (scoped && isAccessingPreferredDefaultScope()) {
    if (!isProbeSafePath(*scoped)) {
      m_access.log(QStringLiteral("resolveDirectoryURL scoped path not probe-safe, using fallback"), *scoped);
      return fallback;
    }
    if (webFolderExists(*scoped)) return *scoped;
  }
  if (isProtectedPath(*preferred) && !isAccessingPreferredDefaultScope()) {
    m_access.log(QStringLiteral("resolveDirectoryURL protected path without scope, using fallback"), *preferred);
    return fallback;
  }
  if (isProbeSafePath(*preferred)) return webFolderExists(*preferred) ? OutputFolderAccess::standardizedPath(*preferred) : fallback;
  m_access.log(QStringLiteral("resolveDirectoryURL path not probe-safe, using fallback"), *preferred);
  return fallback;
}

bool WebCaptureOutputFolder::ensureDirectoryExists(const QString& folder) {
  if (QDir().mkpath(folder) && webFolderExists(folder)) return true;
  const QFileInfo info(folder);
  const QString reason = info.exists() && !info.isDir() ? QStringLiteral("a file is in the way")
                                                        : QStringLiteral("the folder could not be created");
  qlog(m_access.profile().tag + QStringLiteral("ensureDirectoryExists failed: ") + reason + QStringLiteral(" path=") + folder);
  return false;
}

bool WebCaptureOutputFolder::beginAccess(const QByteArray& bookmark) {
  return m_access.beginAccess(WebFolder::custom, m_defaults, bookmark, QStringLiteral("beginAccess"));
}

bool WebCaptureOutputFolder::beginPreferredDefaultAccess(const QByteArray& bookmark) {
  return m_access.beginAccess(WebFolder::preferredDefault, m_defaults, bookmark,
                              QStringLiteral("beginPreferredDefaultAccess"));
}

void WebCaptureOutputFolder::stopAccessingScope() {
  m_access.stopAccessing(WebFolder::custom, QStringLiteral("stopAccessingScope"));
}

void WebCaptureOutputFolder::stopAccessingPreferredDefaultScope() {
  m_access.stopAccessing(WebFolder::preferredDefault, QStringLiteral("stopAccessingPreferredDefaultScope"));
}

void WebCaptureOutputFolder::restorePreferredDefaultAccessIfNeeded() {
  stopAccessingPreferredDefaultScope();
  m_access.setPlainPath(WebFolder::preferredDefault, std::nullopt);
  const auto preferred = settingPath(kWebPreferredPathKey);
  if (!preferred) return;
  const auto bookmark = m_defaults.dataValue(m_access.profile().preferredDefaultBookmarkKey);
  if (bookmark && !bookmark->isEmpty() && beginPreferredDefaultAccess(*bookmark)) {
    m_access.log(QStringLiteral("restorePreferredDefaultAccessIfNeeded restored bookmark"), preferredDefaultScopedURL());
    return;
  }
  m_access.setPlainPath(WebFolder::preferredDefault, *preferred);
  m_access.log(isProtectedPath(*preferred)
                   ? QStringLiteral("restorePreferredDefaultAccessIfNeeded protected path without valid bookmark")
                   : QStringLiteral("restorePreferredDefaultAccessIfNeeded non-protected path (no bookmark required)"),
               *preferred);
}

void WebCaptureOutputFolder::clearBookmark() {
  stopAccessingScope();
  m_access.setPlainPath(WebFolder::custom, std::nullopt);
  m_defaults.remove(m_access.profile().bookmarkKey);
  m_defaults.set(kWebRePickShownKey, false);
  restorePreferredDefaultAccessIfNeeded();
  ensureDirectoryExists(resolveDirectoryURL());
  m_access.log(QStringLiteral("clearBookmark"));
}

void WebCaptureOutputFolder::clearPreferredDefaultBookmark() {
  stopAccessingPreferredDefaultScope();
  m_access.setPlainPath(WebFolder::preferredDefault, std::nullopt);
  m_defaults.remove(m_access.profile().preferredDefaultBookmarkKey);
  m_access.log(QStringLiteral("clearPreferredDefaultBookmark"));
}

void WebCaptureOutputFolder::reapplyBookmarks(const UserDefaults& imported) {
  if (const auto data = imported.dataValue(m_access.profile().bookmarkKey)) {
    stopAccessingScope();
    m_access.setPlainPath(WebFolder::custom, std::nullopt);
    beginAccess(*data);
  }
  if (const auto data = imported.dataValue(m_access.profile().preferredDefaultBookmarkKey)) {
    stopAccessingPreferredDefaultScope();
    m_access.setPlainPath(WebFolder::preferredDefault, std::nullopt);
    beginPreferredDefaultAccess(*data);
  }
}

void WebCaptureOutputFolder::scheduleRePickNoticeIfNeeded(const QString& customPath) {
  if (!isProtectedPath(customPath) || isAccessingScope()) return;
  if (m_defaults.boolOr(kWebRePickShownKey, false)) return;
  // Marked first, so that a launch that ends before the alert appears does not show it twice.
  m_defaults.set(kWebRePickShownKey, true);
  auto* app = QCoreApplication::instance();
  if (!app) return;
  QMetaObject::invokeMethod(
      app,
      [openSaveLocation = m_openSaveLocation] {
        AlertRequest alert;
        alert.style = AlertRequest::Style::informational;
        alert.title = QStringLiteral("Web Capture Folder Access Needed");
        alert.message = QStringLiteral(
            "Quillora needs you to choose your Web Capture save folder again so Quillora can use it after a restart.\n\n"
            "Open Settings → Save Location and click “Choose Folder…”, then select the same folder.");
        alert.buttons = {QStringLiteral("Open Save Location"), QStringLiteral("Later")};
        alert.defaultButton = 0;
        alert.cancelButton = 1;
        AlertPresenter::current().present(alert, [openSaveLocation](int button) {
          if (button == 0 && openSaveLocation) openSaveLocation();
        });
      },
      Qt::QueuedConnection);
}
