#pragma once

#include "history/log_manager.h"
#include "history/web_capture_history_store.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

// One entry of the recent-captures list and of the batch converter's queue: a capture-history
// record or a saved web capture, behind one value.
class CaptureHistoryItem {
 public:
  enum class Kind { screenshot, recording, webCapture };

  CaptureHistoryItem(LogManager::LogEvent event) : m_payload(std::move(event)) {}  // NOLINT: a wrapper
  CaptureHistoryItem(WebCaptureHistoryStore::Entry entry) : m_payload(std::move(entry)) {}  // NOLINT

  const LogManager::LogEvent* logEvent() const { return std::get_if<LogManager::LogEvent>(&m_payload); }
  const WebCaptureHistoryStore::Entry* webEntry() const { return std::get_if<WebCaptureHistoryStore::Entry>(&m_payload); }

  // "log:" or "web:" and the upper-case UUID of the payload.
  QString id() const;
  // The payload's UUID alone.
  QString payloadID() const;
  Kind kind() const;
  QString kindLabel() const { return kindLabel(kind()); }
  static QString kindLabel(Kind kind);
  QDateTime date() const;
  qint64 fileSize() const;
  // Teal for a web capture, red for a recording, blue for a screenshot, through the colour-vision
  // mapping at each call.
  QColor accentColor() const;

  // The later date first.
  static bool isNewer(const CaptureHistoryItem& a, const CaptureHistoryItem& b) { return a.date() > b.date(); }
  // Stable: items of one date keep their order (records before web captures).
  static void sortNewestFirst(QList<CaptureHistoryItem>& items);
  // The available records and, when included, the available web captures (none without an
  // installed web store), newest first.
  static QList<CaptureHistoryItem> combinedHistory(LogManager& logManager, WebCaptureHistoryStore* historyStore,
                                                   bool includeWebCaptures);
  // Trimmed query empty, or contained (case and accents aside) in the kind label, the display
  // name or the formatted date, tested in that order.
  static bool matches(const QString& query, LogManager& logManager, WebCaptureHistoryStore* historyStore,
                      const CaptureHistoryItem& item);

  // The file now, if it resolves.
  std::optional<QString> resolvedFilePath(LogManager& logManager, WebCaptureHistoryStore* historyStore) const;
  // The resolved file's name, else the stored one.
  QString displayName(LogManager& logManager, WebCaptureHistoryStore* historyStore) const;
  QString formattedDate(WebCaptureHistoryStore* historyStore) const;
  bool isAvailable(LogManager& logManager, WebCaptureHistoryStore* historyStore) const;

  bool operator==(const CaptureHistoryItem& other) const = default;

 private:
  std::variant<LogManager::LogEvent, WebCaptureHistoryStore::Entry> m_payload;
};

// The byte count as the file manager shows sizes ("1.2 MB").
QString formattedFileSize(qint64 bytes);
// Whether `text` contains `query` ignoring case and diacritics.
bool localizedStandardContains(const QString& text, const QString& query);
