#include "web/recording/capture/web_recording_capture_session_providing.h"

WebRecordingSessionDirectory& WebRecordingSessionDirectory::shared() {
  static WebRecordingSessionDirectory directory;
  return directory;
}

void WebRecordingSessionDirectory::add(WebRecordingCaptureSessionProviding* provider) {
  if (provider && !m_providers.contains(provider)) m_providers.append(provider);
}

void WebRecordingSessionDirectory::remove(WebRecordingCaptureSessionProviding* provider) {
  m_providers.removeAll(provider);
}

QWidget* WebRecordingSessionDirectory::webView(const QUuid& tabID) const {
  for (WebRecordingCaptureSessionProviding* provider : m_providers)
    if (QWidget* view = provider->webView(tabID)) return view;
  return nullptr;
}
