#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

// A typed key-value store per defaults domain, persisted as one JSON document
// ($XDG_CONFIG_HOME/quillora/<domain>.json). Each value is stored with its type tag, so a bool
// stays a bool and data stays data across a reload. Reading a key as the wrong type gives
// "absent". Registered defaults answer reads of keys that hold no stored value, but are never
// written to disk.
//
// Writes are applied in memory at once and flushed to disk shortly after (coalesced on the
// owning event loop), by synchronize(), and on destruction. The file is replaced atomically;
// a file that cannot be read is renamed aside with a timestamp suffix and logged, and the store
// starts empty; it is never silently overwritten. Either trouble, and a file that cannot be
// saved, goes to the trouble handler the application installs (this layer tells no user itself).
class UserDefaults : public QObject {
  Q_OBJECT
 public:
  enum class Type { Bool, Integer, Double, String, Data, Date, Array, Dictionary };

  // directory empty: the standard configuration folder.
  explicit UserDefaults(const QString& domain = defaultDomain(), const QString& directory = {},
                        QObject* parent = nullptr);
  ~UserDefaults() override;

  // The application's own domain; on first use it takes over the values of the domain earlier
  // versions used (legacyDomain()), once, when it has no file of its own yet.
  static UserDefaults& standard();
  static QString defaultDomain();  // "com.orbitalquarry.Quillora"
  static QString legacyDomain();   // "com.quillora.Quillora"
  // One value of the application's own store as its file holds it now, read without opening the
  // store: for a helper process beside the application, which must never write, set aside or
  // take over the file the application owns. None when the file or the value is missing or bad.
  static std::optional<QVariant> peekStandardValue(const QString& key);

  // Writes the pending changes of every live store now: the last step of termination, so that a
  // value set just before the process ends reaches disk. Also runs when the process exits.
  static void synchronizeAll();

  // What went wrong with a store's file.
  struct Trouble {
    enum class Kind {
      unreadable,  // the file was damaged or could not be opened: the store started empty
      unsaved,     // the file could not be written: changes live in memory only
    };
    Kind kind = Kind::unreadable;
    QString filePath;
    QString setAsidePath;  // unreadable: where the damaged file now is; empty when it stayed or could not be moved
    QString reason;        // why it could not be opened, or saved
  };
  // Told of each unreadable file once, and of an unsaved one when saving starts to fail (again
  // after a save that worked). Troubles met before a handler is installed are handed to it at
  // installation. Runs on the thread that met the trouble with the store's lock held: it only
  // hands the trouble on. Scratch stores report nothing.
  static void setTroubleHandler(std::function<void(const Trouble&)> handler);

  // A throw-away domain in its own temporary folder (removed with the object); for tests and
  // for code that needs a private store.
  static std::unique_ptr<UserDefaults> makeScratch();

  QString domain() const { return m_domain; }
  QString filePath() const { return m_filePath; }

  // Stored value, else registered default, else invalid.
  QVariant object(const QString& key) const;
  bool hasStoredValue(const QString& key) const;
  QStringList storedKeys() const;
  QVariantMap dictionaryRepresentation() const;  // stored values merged over registered ones
  std::optional<Type> storedType(const QString& key) const;

  std::optional<bool> boolValue(const QString& key) const;
  std::optional<qint64> integerValue(const QString& key) const;  // also an integral double
  std::optional<double> doubleValue(const QString& key) const;   // also an integer
  std::optional<QString> stringValue(const QString& key) const;
  std::optional<QByteArray> dataValue(const QString& key) const;
  std::optional<QDateTime> dateValue(const QString& key) const;
  std::optional<QVariantList> arrayValue(const QString& key) const;
  std::optional<QStringList> stringArrayValue(const QString& key) const;  // every element a string
  std::optional<QVariantMap> dictionaryValue(const QString& key) const;

  // Convenience reads with a fallback for an absent or mistyped value.
  bool boolOr(const QString& key, bool fallback) const { return boolValue(key).value_or(fallback); }
  qint64 integerOr(const QString& key, qint64 fallback) const { return integerValue(key).value_or(fallback); }
  double doubleOr(const QString& key, double fallback) const { return doubleValue(key).value_or(fallback); }
  QString stringOr(const QString& key, const QString& fallback) const { return stringValue(key).value_or(fallback); }

  // The type is taken from the QVariant: bool; int/uint/long long → integer; double/float →
  // double; QString → string; QByteArray → data; QDateTime → date; QVariantList/QStringList →
  // array; QVariantMap → dictionary. An invalid QVariant removes the key. Other types are
  // refused with a log line and leave the store unchanged; returns whether it was stored.
  bool set(const QString& key, const QVariant& value);
  void remove(const QString& key);
  void registerDefaults(const QVariantMap& defaults);
  void removePersistentDomain();  // clears every stored value and the file

  // Writes pending changes now. Returns false (and logs) when the file cannot be written; the
  // in-memory values stay as they are.
  bool synchronize();
  // Why the newest save failed; empty once one has worked.
  QString lastSaveError() const;

  // Re-reads the file, dropping unsaved changes (used by tests that simulate a relaunch).
  void reload();

 signals:
  void valueChanged(const QString& key);

 private:
  void load();
  bool adoptLegacyDomain(const QString& legacyDomain);
  void scheduleFlush();
  bool flushLocked();
  // Moves a file load() could not read out of the way of a save (once); false with why when it cannot.
  bool setUnreadFileAsideLocked(QString* error);
  QString asidePath() const;
  static bool isSupported(const QVariant& value);

  QString m_domain;
  QString m_filePath;
  mutable QMutex m_mutex;
  QVariantMap m_values;  // normalised: the QVariant's own type is the stored type
  QVariantMap m_registered;
  bool m_dirty = false;
  bool m_flushScheduled = false;
  bool m_saveFailing = false;  // the last save failed, and that was reported
  QString m_lastSaveError;
  // A file was there that could not be read and could not be set aside: it is moved aside
  // before the first save, or nothing is saved.
  bool m_unreadFileInPlace = false;
  std::shared_ptr<void> m_scratchDir;  // owns the temporary folder of a scratch domain
};
