#pragma once

#include "web/capture/fullpage/web_capture_image_save.h"

#include <QImage>
#include <QList>
#include <QUrl>
#include <functional>
#include <optional>

class AppSettings;
class NotificationCenter;
class Scheduler;
class UserDefaults;
class WebCaptureBookmarkStore;
class WebCaptureHistoryStore;

// The services a capture window's model works with: the shared ones in the application, doubles
// in tests.
struct WebCaptureViewModelEnvironment {
  AppSettings* settings = nullptr;
  UserDefaults* defaults = nullptr;
  NotificationCenter* center = nullptr;
  Scheduler* scheduler = nullptr;
  WebCaptureBookmarkStore* bookmarks = nullptr;
  // None: WebCaptureHistoryStore::installed() at the time of each save.
  std::function<WebCaptureHistoryStore*()> history;
  std::function<void(const QList<QUrl>& files)> revealSavedFiles;
  // Writes the image and calls back once on the interface thread.
  std::function<void(const QImage& image, const std::optional<QUrl>& pageURL,
                     std::function<void(const WebCaptureSaveOutcome&)> completion)>
      saveImage;

  // The application's shared services.
  static WebCaptureViewModelEnvironment standard();
};
