#include "web/capture/web_capture_history_file_store.h"

#include "platform/foundation/scheduler.h"
#include "platform/foundation/standard_folders.h"
#include "settings/store/recording_output_directory_access.h"
#include "web/capture/web_capture_output_folder.h"

#include <QUuid>

WebCaptureHistoryFileStore::WebCaptureHistoryFileStore(const QString& storePath, CaptureHistoryAccess access,
                                                       Scheduler& scheduler)
    : m_store(std::make_unique<HistoryFileStore>(historyStyle(), storePath, std::move(access), scheduler)) {
  QObject::connect(m_store.get(), &HistoryFileStore::eventsChanged, m_store.get(), [this] { notifyObservers(); });
}

WebCaptureHistoryFileStore::~WebCaptureHistoryFileStore() = default;

WebCaptureHistoryFileStore& WebCaptureHistoryFileStore::shared() {
  static auto* instance = new WebCaptureHistoryFileStore(
      defaultStorePath(), standardAccess(WebCaptureOutputFolder::shared()), Scheduler::main());
  return *instance;
}

QString WebCaptureHistoryFileStore::defaultStorePath() {
  return StandardFolders::applicationSupport() + QStringLiteral("/QuilloraWebCapture/history.json");
}

HistoryFileStoreStyle WebCaptureHistoryFileStore::historyStyle() {
  HistoryFileStoreStyle style;
  style.typing = HistoryFileCodec::Typing::untyped;
  style.tag = QStringLiteral("[QuilloraTCC:WebCapture] ");
  style.storeName = QStringLiteral("WebCaptureHistoryStore");
  style.reconcileName = QStringLiteral("reconcileEntries");
  style.countName = QStringLiteral("entryCount");
  style.protectedRecordReason = QStringLiteral("history entry in protected folder without scope");
  style.loadFailure = QStringLiteral("Failed to load web capture history: ");
  style.saveFailure = QStringLiteral("Failed to save web capture history: ");
  style.damagedAside = QStringLiteral("⚠️ WebCaptureHistoryStore: Damaged web capture history kept aside as ");
  style.queueLabel = QStringLiteral("com.quillora.webCaptureHistory.reconcile");
  return style;
}

CaptureHistoryAccess WebCaptureHistoryFileStore::standardAccess(WebCaptureOutputFolder& folder) {
  CaptureHistoryAccess access;
  access.isProbeSafePath = [&folder](const QString& path) {
    return RecordingOutputDirectoryAccess::isProbeSafePath(path) || folder.isProbeSafePath(path);
  };
  access.isProtectedPath = [&folder](const QString& path) {
    return RecordingOutputDirectoryAccess::isProtectedPath(path) || folder.isProtectedPath(path);
  };
  access.isOutputDirectoryScopeActive = [&folder] {
    return RecordingOutputDirectoryAccess::isOutputDirectoryScopeActive() || folder.isAccessingScope() ||
           folder.isAccessingPreferredDefaultScope();
  };
  // Where a file that moved is looked for: the chosen web-capture folder, else the default one.
  access.outputDirectory = [&folder] { return folder.scopedURL().value_or(folder.resolveDirectoryURL()); };
  return access;
}

WebCaptureHistoryStore::Entry WebCaptureHistoryFileStore::entryOf(const HistoryFileRecord& record) {
  Entry entry;
  entry.id = QUuid::fromString(record.id);
  entry.fileName = record.fileName;
  entry.saveLocation = record.saveLocation;
  entry.date = record.date;
  entry.fileSize = record.fileSize;
  entry.bookmarkData = record.bookmarkData;
  return entry;
}

HistoryFileRecord WebCaptureHistoryFileStore::recordOf(const Entry& entry) {
  HistoryFileRecord record;
  record.id = entry.id.toString(QUuid::WithoutBraces).toUpper();
  record.fileName = entry.fileName;
  record.saveLocation = entry.saveLocation;
  record.date = entry.date;
  record.fileSize = entry.fileSize;
  record.bookmarkData = entry.bookmarkData;
  return record;
}

QList<WebCaptureHistoryStore::Entry> WebCaptureHistoryFileStore::entries() const {
  QList<Entry> entries;
  entries.reserve(m_store->events().size());
  for (const HistoryFileRecord& record : m_store->events()) entries.append(entryOf(record));
  return entries;
}

std::optional<QString> WebCaptureHistoryFileStore::resolvedURL(const Entry& entry) {
  return m_store->resolvedFileURL(recordOf(entry));
}

QList<WebCaptureHistoryStore::Entry> WebCaptureHistoryFileStore::availableEntries() {
  QList<Entry> entries;
  for (const HistoryFileRecord& record : m_store->availableEvents()) entries.append(entryOf(record));
  return entries;
}

QStringList WebCaptureHistoryFileStore::availableFileURLs() {
  QStringList files;
  for (const HistoryFileRecord& record : m_store->availableEvents())
    if (const auto path = m_store->resolvedFileURL(record)) files.append(*path);
  return files;
}

bool WebCaptureHistoryFileStore::isFileAvailable(const Entry& entry) {
  return m_store->isFileAvailable(recordOf(entry));
}

void WebCaptureHistoryFileStore::revealInFinder(const Entry& entry) { m_store->revealInFinder(recordOf(entry)); }

void WebCaptureHistoryFileStore::addEntry(const QString& filePath) {
  m_store->addEvent(filePath, HistoryRecordType::screenshot);
}

CaptureHistoryFileRenamer::Result WebCaptureHistoryFileStore::rename(const Entry& entry, const QString& newBaseName) {
  CaptureHistoryFileRenamer::Result result = m_store->rename(recordOf(entry), newBaseName);
  // Moved, but the entry could not be rewritten (it was cleared, or the new place may not be
  // probed): the rename itself succeeded, and a reconciliation brings the entry in step.
  if (!result.ok() && !result.path.isEmpty()) {
    m_store->requestReconcile(true);
    result.error.reset();
  }
  return result;
}

std::optional<CaptureHistoryFileTrasherError> WebCaptureHistoryFileStore::moveToTrash(const Entry& entry) {
  return m_store->moveToTrash(recordOf(entry));
}
