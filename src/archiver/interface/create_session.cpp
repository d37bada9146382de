#include "archiver/interface/create_session.h"

#include "archiver/engine/archive_file_helpers.h"
#include "archiver/interface/archiver_options.h"

#include <QCollator>
#include <algorithm>

namespace {

// Assigns and notifies only on a real change.
template <class T, class Signal>
void assignCreateSessionField(CreateSession* session, T& field, const T& value, Signal signal) {
  if (field == value) return;
  field = value;
  emit(session->*signal)();
}

}  // namespace

void CreateSession::setItems(const QList<ArchiverCreateItem>& items) {
  assignCreateSessionField(this, m_items, items, &CreateSession::itemsChanged);
}
void CreateSession::setArchiveBaseName(const QString& name) {
  assignCreateSessionField(this, m_archiveBaseName, name, &CreateSession::archiveBaseNameChanged);
}
void CreateSession::setFormat(ArchiveFormat format) {
  assignCreateSessionField(this, m_format, format, &CreateSession::formatChanged);
}
void CreateSession::setCompressionLevel(ArchiveCompressionLevel level) {
  assignCreateSessionField(this, m_compressionLevel, level, &CreateSession::compressionLevelChanged);
}
void CreateSession::setEncryptionEnabled(bool enabled) {
  assignCreateSessionField(this, m_encryptionEnabled, enabled, &CreateSession::encryptionEnabledChanged);
}
void CreateSession::setPassword(const QString& password) {
  assignCreateSessionField(this, m_password, password, &CreateSession::passwordChanged);
}
void CreateSession::setPasswordConfirm(const QString& confirm) {
  assignCreateSessionField(this, m_passwordConfirm, confirm, &CreateSession::passwordConfirmChanged);
}
void CreateSession::setZipEncryptionMethod(ZipEncryptionMethod method) {
  assignCreateSessionField(this, m_zipEncryptionMethod, method, &CreateSession::zipEncryptionMethodChanged);
}
void CreateSession::setSortBy(ArchiverItemSort sort) {
  assignCreateSessionField(this, m_sortBy, sort, &CreateSession::sortByChanged);
}

void CreateSession::stageItems(const QStringList& urls) {
  QList<ArchiverCreateItem> items = m_items;
  for (const QString& url : urls) {
    const bool staged = std::any_of(items.begin(), items.end(), [&url](const ArchiverCreateItem& item) { return item.url == url; });
    if (!staged) items.append(ArchiverCreateItem::describing(url));
  }
  setItems(items);
  if (m_items.size() == 1 && m_archiveBaseName == QStringLiteral("Archive")) setArchiveBaseName(m_items.first().name);
}

QList<ArchiverCreateItem> CreateSession::sortedItems() const {
  QList<ArchiverCreateItem> sorted = m_items;
  switch (m_sortBy) {
    case ArchiverItemSort::name: {
      QCollator collator;
      collator.setCaseSensitivity(Qt::CaseInsensitive);
      std::stable_sort(sorted.begin(), sorted.end(), [&collator](const ArchiverCreateItem& a, const ArchiverCreateItem& b) {
        return collator.compare(a.name, b.name) < 0;
      });
      break;
    }
    case ArchiverItemSort::size:
      std::stable_sort(sorted.begin(), sorted.end(),
                       [](const ArchiverCreateItem& a, const ArchiverCreateItem& b) { return a.byteSize > b.byteSize; });
      break;
    case ArchiverItemSort::date:
      // An item without a date counts as the distant past.
      std::stable_sort(sorted.begin(), sorted.end(), [](const ArchiverCreateItem& a, const ArchiverCreateItem& b) {
        if (!a.modified || !b.modified) return a.modified.has_value() && !b.modified.has_value();
        return *a.modified > *b.modified;
      });
      break;
  }
  return sorted;
}

void CreateSession::removeItem(const QUuid& id) {
  QList<ArchiverCreateItem> items = m_items;
  items.removeIf([&id](const ArchiverCreateItem& item) { return item.id == id; });
  setItems(items);
}

bool CreateSession::isPasswordValid() const {
  if (!m_encryptionEnabled) return true;
  if (m_password.isEmpty()) return false;
  return m_password == m_passwordConfirm;
}

QStringList CreateSession::itemURLs() const {
  QStringList urls;
  for (const ArchiverCreateItem& item : m_items) urls.append(item.url);
  return urls;
}

void CreateSession::clearItemsAndPasswords() {
  setItems({});
  setPassword({});
  setPasswordConfirm({});
}

void CreateSession::loadStoredOptions(const UserDefaults& defaults) {
  setFormat(storedArchiveFormat(defaults));
  setCompressionLevel(storedCompressionLevel(defaults));
  setEncryptionEnabled(storedArchiverFlag(ArchiverOptionKeys::encryptionEnabled, defaults));
  setZipEncryptionMethod(storedZipEncryptionMethod(defaults));
  setArchiveBaseName(storedDefaultBaseName(defaults));
}

void CreateSession::storeOptions(UserDefaults& defaults) const {
  storeArchiveFormat(m_format, defaults);
  storeCompressionLevel(m_compressionLevel, defaults);
  defaults.set(ArchiverOptionKeys::encryptionEnabled, m_encryptionEnabled);
  defaults.set(ArchiverOptionKeys::zipEncryptionMethod, rawValue(m_zipEncryptionMethod));
  defaults.set(ArchiverOptionKeys::defaultBaseName, ::archiveBaseName(m_archiveBaseName));
}
