#include "platform/foundation/user_defaults.h"

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/log.h"
#include "platform/foundation/standard_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QMutexLocker>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

constexpr int kFormatVersion = 1;

// Brings a caller's value to the one representation per type that the store keeps.
QVariant normalise(const QVariant& v, bool* ok) {
  *ok = true;
  switch (v.metaType().id()) {
    case QMetaType::Bool: return QVariant(v.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
      return QVariant(qint64(v.toLongLong()));
    case QMetaType::ULong:
    case QMetaType::ULongLong:
      return QVariant(qint64(v.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float: return QVariant(v.toDouble());
    case QMetaType::QString: return QVariant(v.toString());
    case QMetaType::QByteArray: return QVariant(v.toByteArray());
    case QMetaType::QDateTime: return QVariant(v.toDateTime().toUTC());
    case QMetaType::QStringList: {
      QVariantList list;
      for (const QString& s : v.toStringList()) list.append(s);
      return QVariant(list);
    }
    case QMetaType::QVariantList: {
      QVariantList list;
      for (const QVariant& e : v.toList()) {
        QVariant n = normalise(e, ok);
        if (!*ok) return {};
        list.append(n);
      }
      return QVariant(list);
    }
    case QMetaType::QVariantMap: {
      QVariantMap map;
      const QVariantMap in = v.toMap();
      for (auto it = in.begin(); it != in.end(); ++it) {
        QVariant n = normalise(it.value(), ok);
        if (!*ok) return {};
        map.insert(it.key(), n);
      }
      return QVariant(map);
    }
    default: *ok = false; return {};
  }
}

std::optional<UserDefaults::Type> typeOf(const QVariant& v) {
  switch (v.metaType().id()) {
    case QMetaType::Bool: return UserDefaults::Type::Bool;
    case QMetaType::LongLong: return UserDefaults::Type::Integer;
    case QMetaType::Double: return UserDefaults::Type::Double;
    case QMetaType::QString: return UserDefaults::Type::String;
    case QMetaType::QByteArray: return UserDefaults::Type::Data;
    case QMetaType::QDateTime: return UserDefaults::Type::Date;
    case QMetaType::QVariantList: return UserDefaults::Type::Array;
    case QMetaType::QVariantMap: return UserDefaults::Type::Dictionary;
    default: return std::nullopt;
  }
}

QJsonValue encode(const QVariant& v) {
  QJsonObject o;
  switch (v.metaType().id()) {
    case QMetaType::Bool: o["type"] = "bool"; o["value"] = v.toBool(); break;
    case QMetaType::LongLong:
      // JSON numbers lose precision past 2^53; integers travel as text.
      o["type"] = "integer"; o["value"] = QString::number(v.toLongLong()); break;
    case QMetaType::Double: o["type"] = "double"; o["value"] = v.toDouble(); break;
    case QMetaType::QString: o["type"] = "string"; o["value"] = v.toString(); break;
    case QMetaType::QByteArray:
      o["type"] = "data"; o["value"] = QString::fromLatin1(v.toByteArray().toBase64()); break;
    case QMetaType::QDateTime:
      o["type"] = "date"; o["value"] = v.toDateTime().toUTC().toString(Qt::ISODateWithMs); break;
    case QMetaType::QVariantList: {
      QJsonArray a;
      for (const QVariant& e : v.toList()) a.append(encode(e));
      o["type"] = "array"; o["value"] = a; break;
    }
    case QMetaType::QVariantMap: {
      QJsonObject m;
      const QVariantMap map = v.toMap();
      for (auto it = map.begin(); it != map.end(); ++it) m[it.key()] = encode(it.value());
      o["type"] = "dictionary"; o["value"] = m; break;
    }
    default: break;
  }
  return o;
}

std::optional<QVariant> decode(const QJsonValue& j) {
  if (!j.isObject()) return std::nullopt;
  const QJsonObject o = j.toObject();
  const QString type = o.value("type").toString();
  const QJsonValue value = o.value("value");
  if (type == "bool" && value.isBool()) return QVariant(value.toBool());
  if (type == "integer") {
    bool ok = false;
    const qint64 n = value.isString() ? value.toString().toLongLong(&ok) : 0;
    if (ok) return QVariant(n);
    if (value.isDouble()) return QVariant(qint64(value.toDouble()));
    return std::nullopt;
  }
  if (type == "double" && value.isDouble()) return QVariant(value.toDouble());
  if (type == "string" && value.isString()) return QVariant(value.toString());
  if (type == "data" && value.isString())
    return QVariant(QByteArray::fromBase64(value.toString().toLatin1()));
  if (type == "date" && value.isString()) {
    QDateTime d = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (!d.isValid()) return std::nullopt;
    return QVariant(d.toUTC());
  }
  if (type == "array" && value.isArray()) {
    QVariantList list;
    for (const QJsonValue& e : value.toArray()) {
      auto d = decode(e);
      if (!d) return std::nullopt;
      list.append(*d);
    }
    return QVariant(list);
  }
  if (type == "dictionary" && value.isObject()) {
    QVariantMap map;
    const QJsonObject m = value.toObject();
    for (auto it = m.begin(); it != m.end(); ++it) {
      auto d = decode(it.value());
      if (!d) return std::nullopt;
      map.insert(it.key(), *d);
    }
    return QVariant(map);
  }
  return std::nullopt;
}

// Every live store, so that termination can write them all.
struct LiveStores {
  QMutex mutex;
  QList<UserDefaults*> stores;
};

LiveStores& liveStores() {
  static LiveStores* stores = [] {
    auto* s = new LiveStores;  // never destroyed: the exit handler below still needs it
    // A process that ends through exit() still writes what is pending. A store whose home is
    // gone altogether (a test's temporary tree) is not brought back to life for it.
    std::atexit([] {
      LiveStores& live = liveStores();
      QMutexLocker lock(&live.mutex);
      for (UserDefaults* store : std::as_const(live.stores)) {
        const QString folder = QFileInfo(store->filePath()).absolutePath();
        if (QFileInfo::exists(QFileInfo(folder).absolutePath())) store->synchronize();
      }
    });
    return s;
  }();
  return *stores;
}

struct TroubleHandling {
  QMutex mutex;
  std::function<void(const UserDefaults::Trouble&)> handler;
  QList<UserDefaults::Trouble> waiting;  // met before a handler was installed
};

TroubleHandling& troubleHandling() {
  static TroubleHandling* handling = new TroubleHandling;
  return *handling;
}

void reportTrouble(const UserDefaults::Trouble& trouble) {
  TroubleHandling& handling = troubleHandling();
  QMutexLocker lock(&handling.mutex);
  if (handling.handler) handling.handler(trouble);
  else handling.waiting.append(trouble);
}

}  // namespace

void UserDefaults::setTroubleHandler(std::function<void(const Trouble&)> handler) {
  TroubleHandling& handling = troubleHandling();
  QMutexLocker lock(&handling.mutex);
  handling.handler = std::move(handler);
  if (!handling.handler) return;
  for (const Trouble& trouble : std::exchange(handling.waiting, {})) handling.handler(trouble);
}

UserDefaults::UserDefaults(const QString& domain, const QString& directory, QObject* parent)
    : QObject(parent), m_domain(domain) {
  const QString dir = directory.isEmpty() ? StandardFolders::configuration() : directory;
  m_filePath = QDir(dir).filePath(domain + QStringLiteral(".json"));
  load();
  LiveStores& live = liveStores();
  QMutexLocker lock(&live.mutex);
  live.stores.append(this);
}

UserDefaults::~UserDefaults() {
  {
    LiveStores& live = liveStores();
    QMutexLocker lock(&live.mutex);
    live.stores.removeAll(this);
  }
  QMutexLocker lock(&m_mutex);
  if (m_dirty) flushLocked();
}

UserDefaults& UserDefaults::standard() {
  static UserDefaults* instance = [] {
    auto* defaults = new UserDefaults();  // lives until exit; flushed by synchronize
    defaults->adoptLegacyDomain(legacyDomain());
    return defaults;
  }();
  return *instance;
}

QString UserDefaults::defaultDomain() { return QStringLiteral("com.orbitalquarry.Quillora"); }
QString UserDefaults::legacyDomain() { return QStringLiteral("com.quillora.Quillora"); }

std::optional<QVariant> UserDefaults::peekStandardValue(const QString& key) {
  QFile file(QDir(StandardFolders::configuration()).filePath(defaultDomain() + QStringLiteral(".json")));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
  return decode(doc.object().value(QStringLiteral("values")).toObject().value(key));
}

void UserDefaults::synchronizeAll() {
  LiveStores& live = liveStores();
  QMutexLocker lock(&live.mutex);
  for (UserDefaults* store : std::as_const(live.stores)) store->synchronize();
}

bool UserDefaults::adoptLegacyDomain(const QString& legacy) {
  const QString legacyPath = QFileInfo(m_filePath).dir().filePath(legacy + QStringLiteral(".json"));
  {
    QMutexLocker lock(&m_mutex);
    if (QFileInfo::exists(m_filePath) || !m_values.isEmpty() || !QFileInfo::exists(legacyPath)) return false;
  }
  // Read through a store of the old domain: a damaged old file is set aside the same way.
  UserDefaults old(legacy, QFileInfo(legacyPath).absolutePath());
  const QStringList keys = old.storedKeys();
  {
    LiveStores& live = liveStores();
    QMutexLocker liveLock(&live.mutex);
    live.stores.removeAll(&old);  // read only: the old file is left exactly as it was
  }
  {
    QMutexLocker lock(&m_mutex);
    for (const QString& key : keys) m_values.insert(key, old.object(key));
    m_dirty = true;
    if (!flushLocked()) return false;
  }
  qlog(QStringLiteral("🔄 UserDefaults: took over %1 value(s) from %2").arg(keys.size()).arg(legacyPath));
  return true;
}

std::unique_ptr<UserDefaults> UserDefaults::makeScratch() {
  auto dir = std::make_shared<QTemporaryDir>();
  auto defaults = std::make_unique<UserDefaults>(QStringLiteral("scratch"), dir->path());
  defaults->m_scratchDir = dir;
  return defaults;
}

void UserDefaults::load() {
  QMutexLocker lock(&m_mutex);
  m_values.clear();
  m_dirty = false;
  m_unreadFileInPlace = false;
  QString what;
  switch (AtomicFile::kindAt(m_filePath, &what)) {
    case AtomicFile::Kind::absent: return;
    case AtomicFile::Kind::regularFile: break;
    case AtomicFile::Kind::characterDevice:
      // The user sent the settings to a device (linked them to /dev/null): nothing to read, saves
      // go into it.
      qlog(QStringLiteral("ℹ️ UserDefaults: %1 is a character device: starting empty, saves are written into it")
               .arg(m_filePath));
      return;
    case AtomicFile::Kind::other:
      // A FIFO would hold the start up, and none of these is a copy of ours to set aside: it stays
      // as it is, and every save says why it cannot be made.
      qlog(QStringLiteral("⚠️ UserDefaults: %1 is %2, not a file: starting empty and leaving it as it is")
               .arg(m_filePath, what.isEmpty() ? QStringLiteral("unreachable") : what));
      return;
  }
  QFile file(m_filePath);
  if (!file.open(QIODevice::ReadOnly)) {
    qlog(QStringLiteral("⚠️ UserDefaults: cannot read %1: %2").arg(m_filePath, file.errorString()));
    m_unreadFileInPlace = true;
    if (!m_scratchDir) reportTrouble({Trouble::Kind::unreadable, m_filePath, QString(), file.errorString()});
    return;
  }
  const QByteArray bytes = file.readAll();
  file.close();
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
  const QJsonObject values = doc.object().value("values").toObject();
  bool damaged = error.error != QJsonParseError::NoError || !doc.isObject() ||
                 !doc.object().value("values").isObject();
  QVariantMap decoded;
  if (!damaged) {
    for (auto it = values.begin(); it != values.end(); ++it) {
      auto v = decode(it.value());
      if (!v) { damaged = true; break; }
      decoded.insert(it.key(), *v);
    }
  }
  if (damaged) {
    const QString aside = asidePath();
    // Behind a link (settings kept in a dotfiles folder), the bytes are copied aside and the link
    // stays: the next save goes where the user keeps them.
    const bool moved = QFileInfo(m_filePath).isSymLink() ? AtomicFile::createExclusive(aside, bytes)
                                                        : QFile::rename(m_filePath, aside);
    m_unreadFileInPlace = !moved;
    qlog(QStringLiteral("⚠️ UserDefaults: %1 is damaged; %2 %3 and starting empty")
             .arg(m_filePath, moved ? QStringLiteral("set it aside as") : QStringLiteral("could not set it aside as"), aside));
    if (!m_scratchDir)
      reportTrouble({Trouble::Kind::unreadable, m_filePath, moved ? aside : QString(),
                     QStringLiteral("the file is damaged")});
    return;
  }
  m_values = decoded;
}

QString UserDefaults::asidePath() const {
  return m_filePath + QStringLiteral(".damaged-") +
         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
}

bool UserDefaults::setUnreadFileAsideLocked(QString* error) {
  if (!m_unreadFileInPlace) return true;
  // Gone since, or not a file at all (a folder in its place is no copy of ours to keep: the
  // write below fails on it and says so).
  if (!QFileInfo(m_filePath).isFile()) {
    m_unreadFileInPlace = false;
    return true;
  }
  // The file the store could not read is the user's still: a save never writes over it.
  const QString aside = asidePath();
  if (!QFile::rename(m_filePath, aside)) {
    *error = QStringLiteral("the settings file there could not be read, and it could not be set aside");
    return false;
  }
  qlog(QStringLiteral("⚠️ UserDefaults: set the unread %1 aside as %2 before saving").arg(m_filePath, aside));
  m_unreadFileInPlace = false;
  return true;
}

void UserDefaults::reload() {
  load();
}

QVariant UserDefaults::object(const QString& key) const {
  QMutexLocker lock(&m_mutex);
  auto it = m_values.constFind(key);
  if (it != m_values.constEnd()) return it.value();
  return m_registered.value(key);
}

bool UserDefaults::hasStoredValue(const QString& key) const {
  QMutexLocker lock(&m_mutex);
  return m_values.contains(key);
}

QStringList UserDefaults::storedKeys() const {
  QMutexLocker lock(&m_mutex);
  return m_values.keys();
}

QVariantMap UserDefaults::dictionaryRepresentation() const {
  QMutexLocker lock(&m_mutex);
  QVariantMap all = m_registered;
  for (auto it = m_values.begin(); it != m_values.end(); ++it) all.insert(it.key(), it.value());
  return all;
}

std::optional<UserDefaults::Type> UserDefaults::storedType(const QString& key) const {
  QMutexLocker lock(&m_mutex);
  auto it = m_values.constFind(key);
  if (it == m_values.constEnd()) return std::nullopt;
  return typeOf(it.value());
}

std::optional<bool> UserDefaults::boolValue(const QString& key) const {
  const QVariant v = object(key);
  if (v.metaType().id() == QMetaType::Bool) return v.toBool();
  return std::nullopt;
}

std::optional<qint64> UserDefaults::integerValue(const QString& key) const {
  const QVariant v = object(key);
  if (v.metaType().id() == QMetaType::LongLong) return v.toLongLong();
  if (v.metaType().id() == QMetaType::Double) {
    const double d = v.toDouble();
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15) return qint64(d);
  }
  return std::nullopt;
}

std::optional<double> UserDefaults::doubleValue(const QString& key) const {
  const QVariant v = object(key);
  if (v.metaType().id() == QMetaType::Double) return v.toDouble();
  if (v.metaType().id() == QMetaType::LongLong) return double(v.toLongLong());
  return std::nullopt;
}

std::optional<QString> UserDefaults::stringValue(const QString& key) const {
  const QVariant v = object(key);
  if (v.metaType().id() == QMetaType::QString) return v.toString();
  return std::nullopt;
}

std::optional<QByteArray> UserDefaults::dataValue(const QString& key) const {
  const QVariant v = object(key);
  if (v.metaType().id() == QMetaType::QByteArray) return v.toByteArray();
  return std::nullopt;
}

std::optional<QDateTime> UserDefaults::dateValue(const QString& key) const {
  const QVariant v = object(key);
  if (v.metaType().id() == QMetaType::QDateTime) return v.toDateTime();
  return std::nullopt;
}

std::optional<QVariantList> UserDefaults::arrayValue(const QString& key) const {
  const QVariant v = object(key);
  if (v.metaType().id() == QMetaType::QVariantList) return v.toList();
  return std::nullopt;
}

std::optional<QStringList> UserDefaults::stringArrayValue(const QString& key) const {
  const auto list = arrayValue(key);
  if (!list) return std::nullopt;
  QStringList out;
  for (const QVariant& e : *list) {
    if (e.metaType().id() != QMetaType::QString) return std::nullopt;
    out.append(e.toString());
  }
  return out;
}

std::optional<QVariantMap> UserDefaults::dictionaryValue(const QString& key) const {
  const QVariant v = object(key);
  if (v.metaType().id() == QMetaType::QVariantMap) return v.toMap();
  return std::nullopt;
}

bool UserDefaults::set(const QString& key, const QVariant& value) {
  if (!value.isValid()) {
    remove(key);
    return true;
  }
  bool ok = false;
  const QVariant normalised = normalise(value, &ok);
  if (!ok) {
    qlog(QStringLiteral("❌ UserDefaults: refused to store %1: unsupported type %2")
             .arg(key, QString::fromLatin1(value.metaType().name())));
    return false;
  }
  {
    QMutexLocker lock(&m_mutex);
    m_values.insert(key, normalised);
    m_dirty = true;
  }
  scheduleFlush();
  emit valueChanged(key);
  return true;
}

void UserDefaults::remove(const QString& key) {
  {
    QMutexLocker lock(&m_mutex);
    if (!m_values.remove(key)) return;
    m_dirty = true;
  }
  scheduleFlush();
  emit valueChanged(key);
}

void UserDefaults::registerDefaults(const QVariantMap& defaults) {
  QMutexLocker lock(&m_mutex);
  for (auto it = defaults.begin(); it != defaults.end(); ++it) {
    bool ok = false;
    const QVariant n = normalise(it.value(), &ok);
    if (ok) m_registered.insert(it.key(), n);
  }
}

void UserDefaults::removePersistentDomain() {
  QStringList keys;
  {
    QMutexLocker lock(&m_mutex);
    keys = m_values.keys();
    m_values.clear();
    m_dirty = false;
    QFile::remove(m_filePath);
  }
  for (const QString& key : keys) emit valueChanged(key);
}

QString UserDefaults::lastSaveError() const {
  QMutexLocker lock(&m_mutex);
  return m_lastSaveError;
}

bool UserDefaults::synchronize() {
  QMutexLocker lock(&m_mutex);
  if (!m_dirty) return true;
  return flushLocked();
}

void UserDefaults::scheduleFlush() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;  // without an event loop, flushing waits for synchronize() or destruction
  {
    QMutexLocker lock(&m_mutex);
    if (m_flushScheduled) return;
    m_flushScheduled = true;
  }
  QMetaObject::invokeMethod(this, [this] {
    {
      QMutexLocker lock(&m_mutex);
      m_flushScheduled = false;
    }
    synchronize();
  }, Qt::QueuedConnection);
}

bool UserDefaults::flushLocked() {
  QJsonObject values;
  for (auto it = m_values.begin(); it != m_values.end(); ++it) values[it.key()] = encode(it.value());
  QJsonObject root;
  root["version"] = kFormatVersion;
  root["domain"] = m_domain;
  root["values"] = values;
  QString error;
  if (!setUnreadFileAsideLocked(&error) ||
      !AtomicFile::write(m_filePath, QJsonDocument(root).toJson(QJsonDocument::Indented), &error)) {
    // Told once: the changes stay in memory (still pending) and go with the next save that works.
    if (!m_saveFailing) {
      qlog(QStringLiteral("❌ UserDefaults: could not save %1: %2").arg(m_filePath, error));
      if (!m_scratchDir) reportTrouble({Trouble::Kind::unsaved, m_filePath, QString(), error});
    }
    m_saveFailing = true;
    m_lastSaveError = error;
    return false;
  }
  if (m_saveFailing) qlog(QStringLiteral("✅ UserDefaults: saved %1 again").arg(m_filePath));
  m_saveFailing = false;
  m_lastSaveError.clear();
  m_dirty = false;
  return true;
}
