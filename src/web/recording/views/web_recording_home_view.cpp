#include "web/recording/views/web_recording_home_view.h"

#include "web/recording/web_recording_bookmark_store.h"
#include "web/recording/web_recording_view_model.h"

WebRecordingHomeView::WebRecordingHomeView(const WebCaptureBrowserTheme& theme, WebRecordingViewModel& viewModel,
                                           WebRecordingBookmarkStore& bookmarks, QWidget* parent)
    : WebCaptureHomeView(theme, [model = QPointer<WebRecordingViewModel>(&viewModel)](const QUrl& url) {
        if (model) model->openURL(url);
      }, bookmarks, parent) {
  setObjectName(QStringLiteral("webRecordingHomeView"));
}
