#include "history/history_file_writer.h"

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

HistoryFileWriter::HistoryFileWriter(QString storePath, Words words, bool inBackground)
    : m_storePath(std::move(storePath)), m_words(std::move(words)), m_failures(m_words.saveFailure) {
  if (inBackground) m_queue = std::make_unique<SerialQueue>(m_words.queueLabel);
}

HistoryFileWriter::~HistoryFileWriter() { flush(); }

void HistoryFileWriter::keepDamagedOriginal(std::optional<QByteArray> bytes, bool unreadable) {
  QMutexLocker lock(&m_mutex);
  m_damagedOriginal = std::move(bytes);
  m_damagedUnreadable = unreadable;
}

std::optional<QString> HistoryFileWriter::damagedAsidePath() const {
  QMutexLocker lock(&m_mutex);
  return m_damagedAside;
}

void HistoryFileWriter::save(const QList<HistoryFileRecord>& events) {
  if (!m_queue) {
    writeNow(events);
    return;
  }
  QMutexLocker lock(&m_mutex);
  m_pending = events;  // shares the list; the interface thread's next change copies its own
  if (m_drainScheduled) return;
  m_drainScheduled = true;
  m_queue->async([this] { drain(); });
}

void HistoryFileWriter::drain() {
  std::optional<QList<HistoryFileRecord>> events;
  {
    QMutexLocker lock(&m_mutex);
    events.swap(m_pending);
    m_drainScheduled = false;
  }
  if (events) writeNow(*events);
}

void HistoryFileWriter::flush() {
  if (m_queue) m_queue->waitForIdle();
}

void HistoryFileWriter::writeNow(const QList<HistoryFileRecord>& events) {
  QString error;
  if (!setDamagedFileAside(&error) ||
      !AtomicFile::write(m_storePath, HistoryFileCodec::encode(events, m_words.typing), &error)) {
    // The records stay in memory, and the next save writes them all.
    m_failures.record(error.isEmpty() ? QStringLiteral("the history could not be written") : error);
    return;
  }
  m_failures.record({});
}

QString HistoryFileWriter::lastSaveError() const { return m_failures.lastFailure(); }

bool HistoryFileWriter::setDamagedFileAside(QString* error) {
  std::optional<QByteArray> original;
  {
    QMutexLocker lock(&m_mutex);
    if (!m_damagedOriginal && !m_damagedUnreadable) return true;
    original = m_damagedOriginal;
  }
  // What was read from a device (the user's /dev/null) is no history of ours to keep.
  if (AtomicFile::kindAt(m_storePath) != AtomicFile::Kind::regularFile) {
    QMutexLocker lock(&m_mutex);
    m_damagedOriginal.reset();
    m_damagedUnreadable = false;
    return true;
  }
  const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString aside = m_storePath + QStringLiteral(".damaged-") + stamp;
  for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
    aside = m_storePath + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
  bool kept = false;
  if (original) kept = AtomicFile::createExclusive(aside, *original, error);
  // What could not be read (or copied) is moved aside whole instead.
  if (!kept && QFileInfo::exists(m_storePath)) kept = QFile::rename(m_storePath, aside);
  if (!kept) {
    if (error && error->isEmpty()) *error = QStringLiteral("could not set the damaged history aside");
    return false;
  }
  qlog(m_words.damagedAside + aside);
  QMutexLocker lock(&m_mutex);
  m_damagedOriginal.reset();
  m_damagedUnreadable = false;
  m_damagedAside = aside;
  return true;
}
