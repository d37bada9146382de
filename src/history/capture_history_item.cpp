#include "history/capture_history_item.h"

#include "colour_vision/colour_vision_mapping.h"
#include "settings/store/system_colors.h"

#include <QFileInfo>
#include <QLocale>
#include <algorithm>

QString CaptureHistoryItem::payloadID() const {
  if (const auto* event = logEvent()) return event->id.toUpper();
  return webEntry()->id.toString(QUuid::WithoutBraces).toUpper();
}

QString CaptureHistoryItem::id() const {
  return (logEvent() ? QStringLiteral("log:") : QStringLiteral("web:")) + payloadID();
}

CaptureHistoryItem::Kind CaptureHistoryItem::kind() const {
  if (const auto* event = logEvent())
    return event->type == LogManager::EventType::recording ? Kind::recording : Kind::screenshot;
  return Kind::webCapture;
}

QString CaptureHistoryItem::kindLabel(Kind kind) {
  switch (kind) {
    case Kind::screenshot: return QStringLiteral("Screenshot");
    case Kind::recording: return QStringLiteral("Recording");
    case Kind::webCapture: return QStringLiteral("Web Capture");
  }
  return {};
}

QDateTime CaptureHistoryItem::date() const { return logEvent() ? logEvent()->date : webEntry()->date; }

qint64 CaptureHistoryItem::fileSize() const { return logEvent() ? logEvent()->fileSize : webEntry()->fileSize; }

QColor CaptureHistoryItem::accentColor() const {
  switch (kind()) {
    case Kind::webCapture: return colorblindAdjustedColor(SystemColors::teal());
    case Kind::recording: return colorblindAdjustedColor(SystemColors::red());
    case Kind::screenshot: break;
  }
  return colorblindAdjustedColor(SystemColors::blue());
}

void CaptureHistoryItem::sortNewestFirst(QList<CaptureHistoryItem>& items) {
  std::stable_sort(items.begin(), items.end(), &CaptureHistoryItem::isNewer);
}

QList<CaptureHistoryItem> CaptureHistoryItem::combinedHistory(LogManager& logManager,
                                                              WebCaptureHistoryStore* historyStore,
                                                              bool includeWebCaptures) {
  // Both lists come newest first: merged, not sorted again (records first among equal dates).
  QList<CaptureHistoryItem> items;
  const QList<LogManager::LogEvent> events = logManager.availableEvents();
  const QList<WebCaptureHistoryStore::Entry> entries = includeWebCaptures && historyStore
                                                           ? historyStore->availableEntries()
                                                           : QList<WebCaptureHistoryStore::Entry>();
  items.reserve(events.size() + entries.size());
  if (entries.isEmpty()) {
    for (const LogManager::LogEvent& event : events) items.append(CaptureHistoryItem(event));
    return items;
  }
  QList<CaptureHistoryItem> web;
  web.reserve(entries.size());
  for (const WebCaptureHistoryStore::Entry& entry : entries) web.append(CaptureHistoryItem(entry));
  sortNewestFirst(web);
  qsizetype w = 0;
  for (const LogManager::LogEvent& event : events) {
    const CaptureHistoryItem item(event);
    while (w < web.size() && isNewer(web.at(w), item)) items.append(web.at(w++));
    items.append(item);
  }
  while (w < web.size()) items.append(web.at(w++));
  return items;
}

std::optional<QString> CaptureHistoryItem::resolvedFilePath(LogManager& logManager,
                                                            WebCaptureHistoryStore* historyStore) const {
  if (const auto* event = logEvent()) return logManager.resolvedFileURL(*event);
  if (!historyStore) return std::nullopt;
  return historyStore->resolvedURL(*webEntry());
}

QString CaptureHistoryItem::displayName(LogManager& logManager, WebCaptureHistoryStore* historyStore) const {
  if (const auto path = resolvedFilePath(logManager, historyStore)) return QFileInfo(*path).fileName();
  return logEvent() ? logEvent()->fileName : webEntry()->fileName;
}

QString CaptureHistoryItem::formattedDate(WebCaptureHistoryStore* historyStore) const {
  if (logEvent() || !historyStore) return LogManager::formattedDate(date());
  return historyStore->formattedDate(date());
}

bool CaptureHistoryItem::isAvailable(LogManager& logManager, WebCaptureHistoryStore* historyStore) const {
  if (const auto* event = logEvent()) return logManager.isFileAvailable(*event);
  return historyStore && historyStore->isFileAvailable(*webEntry());
}

bool CaptureHistoryItem::matches(const QString& query, LogManager& logManager, WebCaptureHistoryStore* historyStore,
                                 const CaptureHistoryItem& item) {
  const QString trimmed = query.trimmed();
  if (trimmed.isEmpty()) return true;
  return localizedStandardContains(item.kindLabel(), trimmed) ||
         localizedStandardContains(item.displayName(logManager, historyStore), trimmed) ||
         localizedStandardContains(item.formattedDate(historyStore), trimmed);
}

namespace {

QString foldedForSearch(const QString& text) {
  const QString decomposed = text.normalized(QString::NormalizationForm_KD);
  QString folded;
  folded.reserve(decomposed.size());
  for (const QChar c : decomposed) {
    const auto category = c.category();
    if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing || category == QChar::Mark_SpacingCombining)
      continue;
    folded.append(c);
  }
  return folded.toCaseFolded();
}

}  // namespace

bool localizedStandardContains(const QString& text, const QString& query) {
  return foldedForSearch(text).contains(foldedForSearch(query));
}

QString formattedFileSize(qint64 bytes) {
  // Decimal units, as file managers show file sizes.
  return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}
