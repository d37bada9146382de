#include "web/capture/web_capture_view_model_environment.h"

#include "notifications/capture_save_completion_feedback.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"
#include "settings/store/app_settings.h"
#include "web/capture/web_capture_bookmark_store.h"
#include "history/web_capture_history_store.h"

WebCaptureViewModelEnvironment WebCaptureViewModelEnvironment::standard() {
  WebCaptureViewModelEnvironment environment;
  environment.settings = &AppSettings::shared();
  environment.defaults = &UserDefaults::standard();
  environment.center = &NotificationCenter::defaultCenter();
  environment.scheduler = &Scheduler::main();
  environment.bookmarks = &WebCaptureBookmarkStore::shared();
  environment.history = [] { return WebCaptureHistoryStore::installed(); };
  environment.revealSavedFiles = [](const QList<QUrl>& files) { CaptureSaveCompletionFeedback::revealSavedFiles(files); };
  environment.saveImage = [](const QImage& image, const std::optional<QUrl>& pageURL,
                             std::function<void(const WebCaptureSaveOutcome&)> completion) {
    WebCaptureImageSave::saveWebCaptureImage(image, pageURL, AppSettings::shared(), Scheduler::main(),
                                             std::move(completion));
  };
  return environment;
}
