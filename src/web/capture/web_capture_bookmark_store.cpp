#include "web/capture/web_capture_bookmark_store.h"

#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

WebCaptureBookmarkStore::WebCaptureBookmarkStore(UserDefaults& defaults, QString userDefaultsKey, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_key(std::move(userDefaultsKey)) {
  m_bookmarks = load();
}

WebCaptureBookmarkStore& WebCaptureBookmarkStore::shared() {
  static WebCaptureBookmarkStore store(UserDefaults::standard());
  return store;
}

QList<WebCaptureBookmark> WebCaptureBookmarkStore::load() {
  QList<WebCaptureBookmark> result;
  const auto data = m_defaults.dataValue(m_key);
  if (!data) return result;
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(*data, &error);
  bool damaged = error.error != QJsonParseError::NoError || !document.isArray();
  for (const QJsonValue& element : document.array()) {
    if (auto bookmark = WebCaptureBookmark::fromJson(element)) {
      result.append(*bookmark);
    } else {
      qlog(QStringLiteral("⚠️ Bookmarks: Skipped a stored bookmark that does not decode (") + m_key + QStringLiteral(")"));
      damaged = true;
    }
  }
  if (damaged) {
    // The good bookmarks stay usable; the original bytes are kept so a later save cannot
    // destroy what we could not read.
    m_defaults.set(m_key + QStringLiteral(".damaged"), *data);
  }
  return result;
}

void WebCaptureBookmarkStore::save() {
  QJsonArray array;
  for (const auto& bookmark : m_bookmarks) array.append(bookmark.toJson());
  m_defaults.set(m_key, QJsonDocument(array).toJson(QJsonDocument::Compact));
}

void WebCaptureBookmarkStore::add(const WebCaptureBookmark& bookmark) {
  m_bookmarks.append(bookmark);
  save();
  emit bookmarksChanged();
}

void WebCaptureBookmarkStore::remove(const QUuid& id) {
  m_bookmarks.removeIf([&](const WebCaptureBookmark& bookmark) { return bookmark.id == id; });
  save();
  emit bookmarksChanged();
}
