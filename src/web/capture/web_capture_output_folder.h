#pragma once

#include "platform/foundation/output_folder_access.h"
#include "settings/store/web_capture_output_directory_access.h"

#include <QString>
#include <functional>
#include <optional>

class UserDefaults;

// The web-capture folders the settings can name: the custom folder ("WebCaptureOutputDirectoryPath")
// and the preferred default folder ("WebCapturePreferredDefaultOutputDirectoryPath"), reached
// through their bookmarks from launch to termination. A protected custom folder that lost its
// access asks the user once to choose it again. Main thread; the path tests and flags may be read
// from any thread.
class WebCaptureOutputFolder final : public WebCaptureOutputDirectoryAccess {
 public:
  explicit WebCaptureOutputFolder(UserDefaults& defaults);

  static WebCaptureOutputFolder& shared();

  // Opens the settings on the save location; the alert's first button. Installed at start-up.
  void setOpenSaveLocation(std::function<void()> open) { m_openSaveLocation = std::move(open); }

  void prepareAtLaunch();
  // At termination: logs and gives both folders up.
  void stopAtTerminate();

  // The default web-capture folder: the preferred default when it is a usable folder, else
  // Movies/"Quillora Web Capture".
  QString resolveDirectoryURL();
  bool ensureDirectoryExists(const QString& folder);
  bool beginAccess(const QByteArray& bookmark);
  bool beginPreferredDefaultAccess(const QByteArray& bookmark);
  void stopAccessingScope();
  void stopAccessingPreferredDefaultScope();
  void restorePreferredDefaultAccessIfNeeded();
  void clearBookmark() override;
  void clearPreferredDefaultBookmark() override;
  // After a preferences import wrote its values into `imported`.
  void reapplyBookmarks(const UserDefaults& imported);
  void reloadBookmarks(UserDefaults& defaults) override { reapplyBookmarks(defaults); }

  bool isProtectedPath(const QString& path) const { return m_access.isProtectedPath(path); }
  bool isProbeSafePath(const QString& path) const { return m_access.isProbeSafePath(path); }
  bool isAccessingScope() const { return m_access.isAccessing(OutputFolderAccess::Folder::custom); }
  bool isAccessingPreferredDefaultScope() const {
    return m_access.isAccessing(OutputFolderAccess::Folder::preferredDefault);
  }
  std::optional<QString> scopedURL() const { return m_access.scopedPath(OutputFolderAccess::Folder::custom); }
  std::optional<QString> preferredDefaultScopedURL() const {
    return m_access.scopedPath(OutputFolderAccess::Folder::preferredDefault);
  }

  static QString defaultFolder();  // Movies/"Quillora Web Capture"

 private:
  std::optional<QString> settingPath(const QString& key) const;
  void scheduleRePickNoticeIfNeeded(const QString& customPath);

  UserDefaults& m_defaults;
  OutputFolderAccess m_access;
  std::function<void()> m_openSaveLocation;
};
