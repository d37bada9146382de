#pragma once

#include "history/capture_history_access.h"
#include "platform/foundation/scheduler.h"
#include "web/capture/tests/support/web_capture_fixture.h"
#include "web/capture/fullpage/web_capture_image_save.h"
#include "web/capture/web_capture_bookmark_store.h"
#include "web/capture/web_capture_history_file_store.h"
#include "web/capture/web_capture_session_store.h"
#include "web/capture/web_capture_view_model_environment.h"

#include <QList>
#include <QUrl>
#include <memory>

// A capture browser's services over the fixture: scratch defaults with networking on, a private
// bookmark and session store, the real history file in the temporary home and the real page
// saver; reveals are recorded.
struct WebCaptureBrowserRig : WebCaptureFixture {
  std::unique_ptr<WebCaptureBookmarkStore> bookmarks;
  std::unique_ptr<WebCaptureSessionStore> sessions;
  std::unique_ptr<WebCaptureHistoryFileStore> history;
  QList<QList<QUrl>> reveals;

  WebCaptureBrowserRig() {
    bookmarks = std::make_unique<WebCaptureBookmarkStore>(*defaults);
    sessions = std::make_unique<WebCaptureSessionStore>(*defaults, WebCaptureSessionStore::kPrimaryKey);
    history = std::make_unique<WebCaptureHistoryFileStore>(home.filePath(QStringLiteral("history.json")),
                                                           CaptureHistoryAccess::standard(), Scheduler::main());
  }

  WebCaptureViewModelEnvironment environment() {
    WebCaptureViewModelEnvironment e;
    e.settings = settings.get();
    e.defaults = defaults.get();
    e.center = &center;
    e.scheduler = &Scheduler::main();
    e.bookmarks = bookmarks.get();
    WebCaptureHistoryFileStore* store = history.get();
    e.history = [store] { return static_cast<WebCaptureHistoryStore*>(store); };
    e.revealSavedFiles = [this](const QList<QUrl>& files) { reveals.append(files); };
    AppSettings* appSettings = settings.get();
    e.saveImage = [appSettings](const QImage& image, const std::optional<QUrl>& pageURL,
                                std::function<void(const WebCaptureSaveOutcome&)> completion) {
      WebCaptureImageSave::saveWebCaptureImage(image, pageURL, *appSettings, Scheduler::main(), std::move(completion));
    };
    return e;
  }

  // A page of `height` CSS pixels with this title.
  static QString tallPage(const QString& title, int height) {
    return page(title, QStringLiteral("<div style=\"height:%1px;background:linear-gradient(#38a,#a83)\">%2</div>")
                           .arg(height)
                           .arg(title));
  }
};
