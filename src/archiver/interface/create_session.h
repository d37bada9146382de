#pragma once

#include "archiver/engine/archive_format.h"
#include "archiver/interface/archiver_create_item.h"
#include "platform/foundation/user_defaults.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// What the user is composing in the archiver's create mode: the staged items in staging order,
// the archive's base name, format, compression and encryption settings, and the list order.
// Each field notifies only when it really changes. Interface thread only.
class CreateSession : public QObject {
  Q_OBJECT
 public:
  explicit CreateSession(QObject* parent = nullptr) : QObject(parent) {}

  const QList<ArchiverCreateItem>& items() const { return m_items; }
  QString archiveBaseName() const { return m_archiveBaseName; }
  ArchiveFormat format() const { return m_format; }
  ArchiveCompressionLevel compressionLevel() const { return m_compressionLevel; }
  bool encryptionEnabled() const { return m_encryptionEnabled; }
  QString password() const { return m_password; }
  QString passwordConfirm() const { return m_passwordConfirm; }
  ZipEncryptionMethod zipEncryptionMethod() const { return m_zipEncryptionMethod; }
  ArchiverItemSort sortBy() const { return m_sortBy; }

  void setItems(const QList<ArchiverCreateItem>& items);
  void setArchiveBaseName(const QString& name);
  void setFormat(ArchiveFormat format);
  void setCompressionLevel(ArchiveCompressionLevel level);
  void setEncryptionEnabled(bool enabled);
  void setPassword(const QString& password);
  void setPasswordConfirm(const QString& confirm);
  void setZipEncryptionMethod(ZipEncryptionMethod method);
  void setSortBy(ArchiverItemSort sort);

  // Appends each path not staged yet (exact path equality, links not resolved), in the given
  // order. When that leaves exactly one item and the base name is still "Archive", the item's
  // name becomes the base name.
  void stageItems(const QStringList& urls);
  // A copy of the items in `sortBy` order (stable); items() keeps the staging order.
  QList<ArchiverCreateItem> sortedItems() const;
  void removeItem(const QUuid& id);
  // Encryption off; or a non-empty password equal to its confirmation, as typed.
  bool isPasswordValid() const;
  // The staged paths, in staging order.
  QStringList itemURLs() const;
  // Empties the items and both password fields; the options stay.
  void clearItemsAndPasswords();

  // The remembered create options: format, compression, encryption flag, ZIP method and default
  // base name from their keys (the password fields stay empty), and written back after a
  // successful create (the base name cleaned).
  void loadStoredOptions(const UserDefaults& defaults = UserDefaults::standard());
  void storeOptions(UserDefaults& defaults = UserDefaults::standard()) const;

 signals:
  void itemsChanged();
  void archiveBaseNameChanged();
  void formatChanged();
  void compressionLevelChanged();
  void encryptionEnabledChanged();
  void passwordChanged();
  void passwordConfirmChanged();
  void zipEncryptionMethodChanged();
  void sortByChanged();

 private:
  QList<ArchiverCreateItem> m_items;
  QString m_archiveBaseName = QStringLiteral("Archive");
  ArchiveFormat m_format = ArchiveFormat::zip;
  ArchiveCompressionLevel m_compressionLevel = ArchiveCompressionLevel::medium;
  bool m_encryptionEnabled = false;
  QString m_password;
  QString m_passwordConfirm;
  ZipEncryptionMethod m_zipEncryptionMethod = ZipEncryptionMethod::aes256;
  ArchiverItemSort m_sortBy = ArchiverItemSort::name;
};
