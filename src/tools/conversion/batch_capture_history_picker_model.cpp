#include "tools/conversion/batch_capture_history_picker_model.h"

#include "history/log_manager.h"
#include "settings/store/app_settings.h"
#include "history/conversion_file_types.h"
#include "history/web_capture_history_store.h"

BatchCaptureHistoryPickerModel::BatchCaptureHistoryPickerModel(BatchCaptureHistoryPickerContext context,
                                                               Collaborators collaborators, QObject* parent)
    : QObject(parent),
      m_context(std::move(context)),
      m_collaborators(std::move(collaborators)),
      m_logManager(m_collaborators.logManager ? *m_collaborators.logManager : LogManager::shared()) {
  connect(&m_logManager, &LogManager::eventsChanged, this, &BatchCaptureHistoryPickerModel::changed);
}

QString BatchCaptureHistoryPickerModel::layoutRawValue(BatchCaptureHistoryPickerLayout layout) {
  return layout == BatchCaptureHistoryPickerLayout::grid ? QStringLiteral("grid") : QStringLiteral("list");
}

QString BatchCaptureHistoryPickerModel::layoutTitle(BatchCaptureHistoryPickerLayout layout) {
  return layout == BatchCaptureHistoryPickerLayout::grid ? QStringLiteral("Grid") : QStringLiteral("List");
}

BatchCaptureHistoryPickerLayout BatchCaptureHistoryPickerModel::layout() const {
  return m_layoutModeRaw == QLatin1String("grid") ? BatchCaptureHistoryPickerLayout::grid
                                                  : BatchCaptureHistoryPickerLayout::list;
}

void BatchCaptureHistoryPickerModel::setLayoutModeRaw(const QString& raw) {
  if (raw == m_layoutModeRaw) return;
  m_layoutModeRaw = raw;
  emit changed();
}

void BatchCaptureHistoryPickerModel::setSearchText(const QString& text) {
  if (text == m_searchText) return;
  m_searchText = text;
  emit changed();
}

WebCaptureHistoryStore* BatchCaptureHistoryPickerModel::webStore() const {
  return m_collaborators.webStore ? m_collaborators.webStore() : WebCaptureHistoryStore::installed();
}

bool BatchCaptureHistoryPickerModel::webCapturesOffered() const {
  return m_collaborators.webCaptureNetworkEnabled ? m_collaborators.webCaptureNetworkEnabled()
                                                  : AppSettings::shared().webCaptureNetworkEnabled();
}

QList<CaptureHistoryItem> BatchCaptureHistoryPickerModel::candidateItems() const {
  QList<CaptureHistoryItem> items;
  // Every screenshot record whose file still resolves, also one not yet confirmed available.
  for (const LogManager::LogEvent& event : m_logManager.events()) {
    if (event.type != LogManager::EventType::screenshot) continue;
    if (m_context.alreadyQueuedIDs.contains(CaptureHistoryItem(event).id())) continue;
    const std::optional<QString> path = m_logManager.resolvedFileURL(event);
    if (path && isConvertibleImageFile(*path)) items << CaptureHistoryItem(event);
  }
  WebCaptureHistoryStore* web = webStore();
  if (web && webCapturesOffered()) {
    for (const WebCaptureHistoryStore::Entry& entry : web->availableEntries()) {
      if (m_context.alreadyQueuedIDs.contains(CaptureHistoryItem(entry).id())) continue;
      const std::optional<QString> path = web->resolvedURL(entry);
      if (path && isConvertibleImageFile(*path)) items << CaptureHistoryItem(entry);
    }
  }
  CaptureHistoryItem::sortNewestFirst(items);
  return items;
}

QList<CaptureHistoryItem> BatchCaptureHistoryPickerModel::filteredItems() const {
  const QList<CaptureHistoryItem> candidates = candidateItems();
  const QString query = m_searchText.trimmed();
  if (query.isEmpty()) return candidates;
  QList<CaptureHistoryItem> matching;
  WebCaptureHistoryStore* web = webStore();
  for (const CaptureHistoryItem& item : candidates)
    if (CaptureHistoryItem::matches(query, m_logManager, web, item)) matching << item;
  return matching;
}

bool BatchCaptureHistoryPickerModel::allFilteredSelected() const {
  const QList<CaptureHistoryItem> filtered = filteredItems();
  if (filtered.isEmpty()) return false;
  for (const CaptureHistoryItem& item : filtered)
    if (!m_selected.contains(item.id())) return false;
  return true;
}

void BatchCaptureHistoryPickerModel::toggleSelection(const QString& id) { setSelected(id, !m_selected.contains(id)); }

void BatchCaptureHistoryPickerModel::setSelected(const QString& id, bool on) {
  if (on == m_selected.contains(id)) return;
  if (on) m_selected.insert(id);
  else m_selected.remove(id);
  emit changed();
}

void BatchCaptureHistoryPickerModel::toggleSelectAll() {
  const bool untick = allFilteredSelected();
  for (const CaptureHistoryItem& item : filteredItems()) {
    if (untick) m_selected.remove(item.id());
    else m_selected.insert(item.id());
  }
  emit changed();
}

void BatchCaptureHistoryPickerModel::addSelected() {
  QList<CaptureHistoryItem> picked;
  for (const CaptureHistoryItem& item : filteredItems())
    if (m_selected.contains(item.id())) picked << item;
  if (m_context.onAdd) m_context.onAdd(picked);
  closePicker();
}

void BatchCaptureHistoryPickerModel::closePicker() {
  if (m_collaborators.closePicker) m_collaborators.closePicker();
}

void BatchCaptureHistoryPickerModel::onAppear() {
  m_logManager.requestReconcile(false);
  if (WebCaptureHistoryStore* web = webStore(); web && webCapturesOffered()) web->scheduleReconcile(false);
}
