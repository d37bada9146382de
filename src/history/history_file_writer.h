#pragma once

#include "history/history_file_codec.h"
#include "history/history_file_record.h"
#include "platform/foundation/save_failure_log.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <memory>
#include <optional>

class SerialQueue;

// Writes a history file: the records encoded and written atomically, a damaged file as it was
// read set aside first (once). In the background, encoding and writing run on a queue of their
// own and a burst of changes collapses into one write of the newest list, so the interface thread
// only hands the list over; inline, each save is written before it returns.
class HistoryFileWriter {
 public:
  struct Words {
    HistoryFileCodec::Typing typing = HistoryFileCodec::Typing::typed;
    QString saveFailure;   // "Failed to save log events: "
    QString damagedAside;  // "⚠️ LogManager: Damaged capture history kept aside as "
    QString queueLabel;
  };
  HistoryFileWriter(QString storePath, Words words, bool inBackground);
  ~HistoryFileWriter();  // waits for the last write

  // The file as it was read, to be set aside before the first write replaces it; `unreadable`:
  // it could not be read at all (it is moved aside whole).
  void keepDamagedOriginal(std::optional<QByteArray> bytes, bool unreadable);
  void save(const QList<HistoryFileRecord>& events);
  // Waits until every save handed over is on disk (or failed and logged).
  void flush();
  // Where the damaged file was set aside, once it has been.
  std::optional<QString> damagedAsidePath() const;
  // Why the newest write failed (the old file is then as it was); empty once one has worked.
  // A run of failures is logged once, with the reason.
  QString lastSaveError() const;

 private:
  void writeNow(const QList<HistoryFileRecord>& events);
  bool setDamagedFileAside(QString* error);
  void drain();

  const QString m_storePath;
  const Words m_words;
  SaveFailureLog m_failures;
  std::unique_ptr<SerialQueue> m_queue;  // none: inline
  mutable QMutex m_mutex;
  std::optional<QList<HistoryFileRecord>> m_pending;  // the newest list not yet written
  bool m_drainScheduled = false;
  std::optional<QByteArray> m_damagedOriginal;
  bool m_damagedUnreadable = false;
  std::optional<QString> m_damagedAside;
};
