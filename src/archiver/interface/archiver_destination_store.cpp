#include "archiver/interface/archiver_destination_store.h"

#include "platform/foundation/standard_folders.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/uuid.h"

#include <QDir>
#include <QFileInfo>

ArchiverDestinationStore::ArchiverDestinationStore() : ArchiverDestinationStore(UserDefaults::standard()) {}

ArchiverDestinationStore::ArchiverDestinationStore(UserDefaults& defaults, QObject* parent)
    : QObject(parent), m_defaults(defaults) {
  load();
  if (!m_destinations.isEmpty()) {
    if (m_selectedDestinationID.isEmpty()) select(m_destinations.first(), ArchiverMode::create);
    if (m_selectedExtractDestinationID.isEmpty()) select(m_destinations.first(), ArchiverMode::extract);
  }
}

void ArchiverDestinationStore::setDestinations(const QList<ArchiverDestination>& destinations) {
  if (destinations == m_destinations) return;
  m_destinations = destinations;
  emit destinationsChanged();
}

void ArchiverDestinationStore::setSelectedDestinationID(const QString& id) {
  m_defaults.set(selectedDestinationKey, id);
  if (id == m_selectedDestinationID) return;
  m_selectedDestinationID = id;
  emit selectedDestinationIDChanged();
}

void ArchiverDestinationStore::setSelectedExtractDestinationID(const QString& id) {
  m_defaults.set(selectedExtractDestinationKey, id);
  if (id == m_selectedExtractDestinationID) return;
  m_selectedExtractDestinationID = id;
  emit selectedExtractDestinationIDChanged();
}

void ArchiverDestinationStore::load() {
  std::optional<QList<ArchiverDestination>> stored;
  if (const auto data = m_defaults.dataValue(destinationsKey)) stored = ArchiverDestination::decodeList(*data);
  if (stored && !stored->isEmpty()) {
    setDestinations(*stored);
  } else {
    // Absent, unreadable or empty: the built-ins replace it, on disk too.
    setDestinations(builtInDestinations());
    save();
  }
  const QString first = m_destinations.isEmpty() ? QString() : m_destinations.first().id;
  setSelectedDestinationID(m_defaults.stringValue(selectedDestinationKey).value_or(first));
  setSelectedExtractDestinationID(m_defaults.stringValue(selectedExtractDestinationKey).value_or(first));
}

void ArchiverDestinationStore::save() { m_defaults.set(destinationsKey, ArchiverDestination::encodeList(m_destinations)); }

QList<ArchiverDestination> ArchiverDestinationStore::builtInDestinations() {
  QList<ArchiverDestination> list;
  auto add = [&list](const QString& path, const char* id, const char* label, const char* symbol) {
    if (path.isEmpty()) return;
    list.append({QString::fromLatin1(id), QString::fromLatin1(label), path, true, QString::fromLatin1(symbol)});
  };
  add(StandardFolders::downloads(), "downloads", "Downloads", "arrow.down.circle");
  add(StandardFolders::desktop(), "desktop", "Desktop", "desktopcomputer");
  add(StandardFolders::documents(), "documents", "Documents", "doc");
  const QString home = StandardFolders::home();
  if (!home.isEmpty()) {
    const QString projects = QDir(home).filePath(QStringLiteral("Projects"));
    if (QFileInfo::exists(projects)) add(projects, "projects", "Projects", "folder");
  }
  return list;
}

void ArchiverDestinationStore::select(const ArchiverDestination& destination, ArchiverMode mode) {
  if (mode == ArchiverMode::extract) setSelectedExtractDestinationID(destination.id);
  else setSelectedDestinationID(destination.id);
}

void ArchiverDestinationStore::addCustomDestination(const QString& folderPath, ArchiverMode mode) {
  for (const ArchiverDestination& destination : m_destinations) {
    if (destination.path == folderPath) {
      select(destination, mode);
      return;
    }
  }
  ArchiverDestination added{Uuid::make(), QFileInfo(QDir::cleanPath(folderPath)).fileName(), folderPath, false, QStringLiteral("folder")};
  QList<ArchiverDestination> list = m_destinations;
  list.append(added);
  setDestinations(list);
  select(added, mode);
  save();
}

std::optional<QString> ArchiverDestinationStore::url(const QString& destinationID) const {
  if (m_destinations.isEmpty()) return std::nullopt;
  for (const ArchiverDestination& destination : m_destinations) {
    if (destination.id != destinationID) continue;
    if (auto folder = destination.resolvedURL()) return folder;
    break;
  }
  return m_destinations.first().resolvedURL();
}
