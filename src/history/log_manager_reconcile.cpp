// The reconciliation of the capture history with the disk: requests and their throttle on the
// main thread, the check of a copy of the records on the reconcile queue, and the result applied
// by record id on the main thread.
#include "history/log_manager.h"

#include "platform/foundation/folder_bookmark.h"
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"

#include <QFileInfo>
#include <QPointer>

namespace {
constexpr qint64 kUnforcedReconcileIntervalMs = 30000;
}

void LogManager::finishInitializationAfterOutputAccess() {
  qlog(QStringLiteral("[QuilloraTCC] LogManager.finishInitializationAfterOutputAccess eventCount=") +
       QString::number(m_events.size()));
  m_pendingInitialReconcile = false;
  requestReconcile(true);
}

void LogManager::requestReconcile(bool force) {
  QPointer<LogManager> self(this);
  m_scheduler.async([self, force] {
    if (self) self->handleReconcileRequest(force);
  });
}

void LogManager::handleReconcileRequest(bool force) {
  if (!force) {
    if (m_pendingInitialReconcile) return;
    if (m_lastReconcileFinishedMs &&
        m_scheduler.monotonicMs() - *m_lastReconcileFinishedMs < kUnforcedReconcileIntervalMs)
      return;
  }
  if (m_reconcileInFlight) {
    m_reconcileAgainWhenDone = true;
    return;
  }
  startReconcile();
}

void LogManager::setReconciling(bool reconciling) {
  if (m_isReconciling == reconciling) return;
  m_isReconciling = reconciling;
  emit isReconcilingCaptureHistoryChanged(reconciling);
}

void LogManager::startReconcile() {
  m_reconcileInFlight = true;
  setReconciling(true);
  QPointer<LogManager> self(this);
  // The output folder is looked up here, on the main thread, once per run.
  m_reconcileQueue->async([self, events = m_events, access = m_access, outputDirectory = m_access.outputDirectory(),
                           hook = m_beforeReconcileHook] {
    if (hook) hook();
    ReconcileResult result = reconcileEvents(events, access, outputDirectory);
    Scheduler::main().async([self, result = std::move(result)] {
      if (self) self->applyReconcileResult(result);
    });
  });
}

LogManager::ReconcileResult LogManager::reconcileEvents(const QList<LogEvent>& events,
                                                        const CaptureHistoryAccess& access,
                                                        const QString& outputDirectory) {
  qlog(QStringLiteral("[QuilloraTCC] LogManager.reconcileEvents begin count=") + QString::number(events.size()));
  ReconcileResult result;
  FolderBookmark::FileResolver resolver(access.isProbeSafePath);
  const OutputDirectory output = [outputDirectory] { return outputDirectory; };
  qsizetype kept = 0;
  for (const LogEvent& event : events) {
    ReconcileOutcome outcome{event, event};
    const auto resolved = resolveFileURLUncached(event, access, resolver, output);
    if (!resolved) {
      if (mayDropUnresolved(event, access)) {
        outcome.result.reset();
        result.changed = true;
      }
    } else {
      std::optional<ResolvedFile> byBookmark;
      if (!event.bookmarkData.isEmpty())
        byBookmark = resolveBookmark(event.bookmarkData, event.saveLocation, access, resolver, output);
      if (byBookmark) {
        const QFileInfo file(byBookmark->path);
        qint64 size = event.fileSize;
        if (access.isProbeSafePath(byBookmark->path) && file.exists()) size = file.size();
        if (byBookmark->stale || file.fileName() != event.fileName || file.absolutePath() != event.saveLocation ||
            size != event.fileSize) {
          LogEvent rewritten = event;
          rewritten.fileName = file.fileName();
          rewritten.saveLocation = file.absolutePath();
          rewritten.fileSize = size;
          // A fresh reference to the file's new place, so that the next run finds it where it is
          // and reports no change (the old one would be followed, and rewritten, on every run).
          bool ok = false;
          const QByteArray bookmark = makeBookmark(byBookmark->path, access, &ok);
          if (ok) rewritten.bookmarkData = bookmark;
          outcome.result = rewritten;
          result.changed = true;
        }
      } else if (*resolved != event.filePath()) {
        LogEvent rewritten = event;
        rewritten.fileName = QFileInfo(*resolved).fileName();
        rewritten.saveLocation = QFileInfo(*resolved).absolutePath();
        outcome.result = rewritten;
        result.changed = true;
      }
    }
    if (outcome.result) ++kept;
    result.outcomes.append(outcome);
  }
  if (kept != events.size()) result.changed = true;
  qlog(QStringLiteral("[QuilloraTCC] LogManager.reconcileEvents end kept=") + QString::number(kept) +
       QStringLiteral(" changed=") + (result.changed ? QStringLiteral("true") : QStringLiteral("false")));
  return result;
}

void LogManager::applyReconcileResult(const ReconcileResult& result) {
  clearCaches();
  // Outcomes apply by id to the list as it is now: a record added meanwhile stays, and one
  // rewritten meanwhile (a rename, the migration) keeps its newer state.
  QHash<QString, const ReconcileOutcome*> outcomes;
  for (const ReconcileOutcome& outcome : result.outcomes) outcomes.insert(outcome.checked.id, &outcome);
  QList<LogEvent> merged;
  merged.reserve(m_events.size());
  for (const LogEvent& event : std::as_const(m_events)) {
    const ReconcileOutcome* outcome = outcomes.value(event.id);
    if (!outcome || !(outcome->checked == event)) {
      merged.append(event);
    } else if (outcome->result) {
      merged.append(*outcome->result);
    }
  }
  m_events = merged;
  emit eventsChanged();
  if (result.changed) saveEvents();
  m_lastReconcileFinishedMs = m_scheduler.monotonicMs();
  m_reconcileInFlight = false;
  setReconciling(false);
  if (m_reconcileAgainWhenDone) {
    m_reconcileAgainWhenDone = false;
    startReconcile();
  }
}
