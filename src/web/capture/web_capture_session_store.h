#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

class UserDefaults;

// The tabs of a capture window, as addresses and the active position; nothing else is kept.
struct WebCaptureSessionSnapshot {
  QStringList tabURLs;
  qint64 activeTabIndex = 0;
  bool operator==(const WebCaptureSessionSnapshot& other) const = default;
};

// The session a capture window restores from. The primary window's store persists under
// "Quillora.WebCapture.Session.v1"; every other window's store has no key and lives only in
// memory. Main thread only.
class WebCaptureSessionStore : public QObject {
  Q_OBJECT
 public:
  static inline const QString kPrimaryKey = QStringLiteral("Quillora.WebCapture.Session.v1");

  // Keyless: nothing is read or written.
  explicit WebCaptureSessionStore(QObject* parent = nullptr);
  WebCaptureSessionStore(UserDefaults& defaults, QString persistenceKey, QObject* parent = nullptr);

  static WebCaptureSessionStore& shared();

  const std::optional<WebCaptureSessionSnapshot>& snapshot() const { return m_snapshot; }
  std::optional<QString> persistenceKey() const { return m_key; }

  static std::optional<WebCaptureSessionSnapshot> load(const UserDefaults& defaults, const QString& key);
  void save(const WebCaptureSessionSnapshot& snapshot);
  void clear();

 signals:
  void snapshotChanged();

 private:
  UserDefaults* m_defaults = nullptr;
  std::optional<QString> m_key;
  std::optional<WebCaptureSessionSnapshot> m_snapshot;
};
