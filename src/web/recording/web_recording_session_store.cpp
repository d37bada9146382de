#include "web/recording/web_recording_session_store.h"

#include "platform/foundation/user_defaults.h"

WebRecordingSessionStore::WebRecordingSessionStore(UserDefaults& defaults, const QUuid& windowID, bool isPrimaryWindow,
                                                   QObject* parent)
    : WebCaptureSessionStore(defaults, keyFor(windowID, isPrimaryWindow), parent),
      m_defaults(defaults),
      m_key(keyFor(windowID, isPrimaryWindow)) {}

WebRecordingSessionStore::WebRecordingSessionStore(const QUuid& windowID, bool isPrimaryWindow, QObject* parent)
    : WebRecordingSessionStore(UserDefaults::standard(), windowID, isPrimaryWindow, parent) {}

WebRecordingSessionStore& WebRecordingSessionStore::shared() {
  static WebRecordingSessionStore store(UserDefaults::standard(), QUuid(), true);
  return store;
}

QString WebRecordingSessionStore::keyFor(const QUuid& windowID, bool isPrimaryWindow) {
  if (isPrimaryWindow) return kPrimaryKey;
  return QStringLiteral("Quillora.WebRecording.Session.") + windowID.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<WebRecordingSessionSnapshot> WebRecordingSessionStore::loadSnapshot(const QString& key) const {
  return WebCaptureSessionStore::load(m_defaults, key);
}
