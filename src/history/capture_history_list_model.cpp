#include "history/capture_history_list_model.h"

#include "history/capture_history_file_trasher.h"
#include "history/recent_capture_thumbnails.h"
#include "history/conversion_file_types.h"

#include <QDir>

CaptureHistoryListModel::CaptureHistoryListModel(LogManager& logManager, WebCaptureHistoryStore* historyStore,
                                                 QObject* parent)
    : QAbstractListModel(parent),
      m_logManager(logManager),
      m_historyStore(historyStore ? historyStore : WebCaptureHistoryStore::installed()) {
  connect(&m_logManager, &LogManager::eventsChanged, this, &CaptureHistoryListModel::reload);
  if (m_historyStore) {
    QPointer<CaptureHistoryListModel> self(this);
    m_webObserver = m_historyStore->addObserver([self] {
      if (self) self->reload();
    });
  }
  reload();
}

CaptureHistoryListModel::~CaptureHistoryListModel() {
  if (m_historyStore && m_webObserver) m_historyStore->removeObserver(m_webObserver);
}

void CaptureHistoryListModel::setQuery(const QString& query) {
  if (query == m_query) return;
  m_query = query;
  reload();
}

void CaptureHistoryListModel::setIncludesWebCaptures(bool include) {
  if (include == m_includeWeb) return;
  m_includeWeb = include;
  reload();
}

void CaptureHistoryListModel::reload() {
  QList<CaptureHistoryItem> items = CaptureHistoryItem::combinedHistory(m_logManager, m_historyStore, m_includeWeb);
  if (!m_query.trimmed().isEmpty()) {
    QList<CaptureHistoryItem> matching;
    for (const CaptureHistoryItem& item : items)
      if (CaptureHistoryItem::matches(m_query, m_logManager, m_historyStore, item)) matching.append(item);
    items = std::move(matching);
  }
  // A file rewritten in place (an edit saved over it) keeps its record: its thumbnail is made again.
  QHash<QString, const CaptureHistoryItem*> before;
  before.reserve(m_items.size());
  for (const CaptureHistoryItem& item : std::as_const(m_items)) before.insert(item.id(), &item);
  for (const CaptureHistoryItem& item : std::as_const(items)) {
    const CaptureHistoryItem* old = before.value(item.id());
    if (!old) continue;
    const bool rewritten = old->fileSize() != item.fileSize() ||
                           (old->logEvent() && item.logEvent() &&
                            old->logEvent()->bookmarkData != item.logEvent()->bookmarkData);
    if (rewritten) RecentCaptureThumbnailLoader::shared().invalidate(item.id());
  }
  beginResetModel();
  m_items = std::move(items);
  m_rows.assign(size_t(m_items.size()), std::nullopt);
  endResetModel();
}

int CaptureHistoryListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(m_items.size());
}

QVariant CaptureHistoryListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= m_items.size()) return {};
  const CaptureHistoryItem& it = m_items.at(index.row());
  switch (role) {
    case IdRole: return it.id();
    case Qt::DisplayRole: return rowData(index.row()).displayName;
    case Qt::AccessibleTextRole: return it.kindLabel() + QStringLiteral(", ") + rowData(index.row()).displayName;
    default: return {};
  }
}

const CaptureHistoryRowData& CaptureHistoryListModel::rowData(int row) const {
  auto& slot = m_rows.at(size_t(row));
  if (!slot) {
    const CaptureHistoryItem& it = m_items.at(row);
    CaptureHistoryRowData data;
    data.filePath = it.resolvedFilePath(m_logManager, m_historyStore);
    data.displayName = it.displayName(m_logManager, m_historyStore);
    data.formattedDate = it.formattedDate(m_historyStore);
    data.sizeText = formattedFileSize(it.fileSize());
    data.isAvailable = it.isAvailable(m_logManager, m_historyStore);
    data.canConvert = canConvertCaptureHistoryItem(it, data.filePath, data.isAvailable);
    slot = std::move(data);
  }
  return *slot;
}

bool canConvertCaptureHistoryItem(const CaptureHistoryItem& item, const std::optional<QString>& filePath,
                                  bool isAvailable) {
  if (!filePath) return false;
  switch (item.kind()) {
    case CaptureHistoryItem::Kind::screenshot: return isAvailable && isConvertibleImageFile(*filePath);
    case CaptureHistoryItem::Kind::recording: return isAvailable && isConvertibleVideoFile(*filePath);
    case CaptureHistoryItem::Kind::webCapture:
      return !isPathInTrash(QDir::cleanPath(*filePath)) && isConvertibleImageFile(*filePath);
  }
  return false;
}
