#include "web/capture/web_capture_session_store.h"

#include "platform/foundation/user_defaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

WebCaptureSessionStore::WebCaptureSessionStore(QObject* parent) : QObject(parent) {}

WebCaptureSessionStore::WebCaptureSessionStore(UserDefaults& defaults, QString persistenceKey, QObject* parent)
    : QObject(parent), m_defaults(&defaults), m_key(std::move(persistenceKey)) {
  m_snapshot = load(defaults, *m_key);
}

WebCaptureSessionStore& WebCaptureSessionStore::shared() {
  static WebCaptureSessionStore store(UserDefaults::standard(), kPrimaryKey);
  return store;
}

std::optional<WebCaptureSessionSnapshot> WebCaptureSessionStore::load(const UserDefaults& defaults, const QString& key) {
  const auto data = defaults.dataValue(key);
  if (!data) return std::nullopt;
  const QJsonDocument document = QJsonDocument::fromJson(*data);
  if (!document.isObject()) return std::nullopt;
  const QJsonObject object = document.object();
  const QJsonValue urls = object.value(QStringLiteral("tabURLs"));
  const QJsonValue index = object.value(QStringLiteral("activeTabIndex"));
  if (!urls.isArray() || !index.isDouble()) return std::nullopt;
  const double position = index.toDouble();
  if (position != static_cast<double>(static_cast<qint64>(position))) return std::nullopt;
  WebCaptureSessionSnapshot snapshot;
  snapshot.activeTabIndex = static_cast<qint64>(position);
  for (const QJsonValue& url : urls.toArray()) {
    if (!url.isString()) return std::nullopt;
    snapshot.tabURLs.append(url.toString());
  }
  return snapshot;
}

void WebCaptureSessionStore::save(const WebCaptureSessionSnapshot& snapshot) {
  m_snapshot = snapshot;
  if (m_defaults && m_key) {
    const QJsonObject object{{QStringLiteral("tabURLs"), QJsonArray::fromStringList(snapshot.tabURLs)},
                             {QStringLiteral("activeTabIndex"), snapshot.activeTabIndex}};
    m_defaults->set(*m_key, QJsonDocument(object).toJson(QJsonDocument::Compact));
  }
  emit snapshotChanged();
}

void WebCaptureSessionStore::clear() {
  m_snapshot.reset();
  if (m_defaults && m_key) m_defaults->remove(*m_key);
  emit snapshotChanged();
}
