// The reconciliation of a history with the disk: requests and their throttle on the
// main thread, the check of a copy of the records on the reconcile queue, and the result applied
// by record id on the main thread.
#include "history/history_file_store.h"

#include "platform/foundation/folder_bookmark.h"
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"

#include <QFileInfo>
#include <QPointer>

namespace {
constexpr qint64 kUnforcedReconcileIntervalMs = 30000;
}

void HistoryFileStore::finishInitializationAfterOutputAccess() {
  qlog(m_style.tag + m_style.storeName + QStringLiteral(".finishInitializationAfterOutputAccess ") +
       m_style.countName + QLatin1Char('=') + QString::number(m_events.size()));
  m_pendingInitialReconcile = false;
  requestReconcile(true);
}

void HistoryFileStore::requestReconcile(bool force) {
  QPointer<HistoryFileStore> self(this);
  m_scheduler.async([self, force] {
    if (self) self->handleReconcileRequest(force);
  });
}

void HistoryFileStore::handleReconcileRequest(bool force) {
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

void HistoryFileStore::setReconciling(bool reconciling) {
  if (m_isReconciling == reconciling) return;
  m_isReconciling = reconciling;
  emit isReconcilingChanged(reconciling);
}

void HistoryFileStore::startReconcile() {
  m_reconcileInFlight = true;
  setReconciling(true);
  QPointer<HistoryFileStore> self(this);
  // The output folder is looked up here, on the main thread, once per run.
  m_reconcileQueue->async([self, events = m_events, access = m_access, outputDirectory = m_access.outputDirectory(),
                           hook = m_beforeReconcileHook, style = m_style] {
    if (hook) hook();
    ReconcileResult result = reconcileEvents(events, access, outputDirectory, style);
    Scheduler::main().async([self, result = std::move(result)] {
      if (self) self->applyReconcileResult(result);
    });
  });
}

HistoryFileStore::ReconcileResult HistoryFileStore::reconcileEvents(const QList<HistoryFileRecord>& events,
                                                        const CaptureHistoryAccess& access,
                                                        const QString& outputDirectory,
                                                        const HistoryFileStoreStyle& style) {
  const QString line = style.tag + style.storeName + QLatin1Char('.') + style.reconcileName;
  qlog(line + QStringLiteral(" begin count=") + QString::number(events.size()));
  ReconcileResult result;
  FolderBookmark::FileResolver resolver(access.isProbeSafePath);
  // The user's folders are read once for the whole run, and only when a file has moved.
  auto searched = std::make_shared<std::optional<QStringList>>();
  const SearchedFolders output = [searched, outputDirectory] {
    if (!*searched) *searched = searchedFoldersWith(outputDirectory);
    return **searched;
  };
  qsizetype kept = 0;
  for (const HistoryFileRecord& event : events) {
    ReconcileOutcome outcome{event, event, std::nullopt};
    const Resolution resolution = resolveUncached(event, access, resolver, output, style);
    const auto& resolved = resolution.path;
    outcome.resolvedPath = resolved;
    if (!resolved) {
      // A record goes only when its file is known to be gone; one whose folder or volume is
      // missing (or that cannot be told) stays, unavailable, until its file is back.
      if (resolution.knownGone) {
        outcome.result.reset();
        result.changed = true;
      }
    } else {
      std::optional<ResolvedFile> byBookmark;
      if (!event.bookmarkData.isEmpty())
        byBookmark = resolveBookmark(event.bookmarkData, event.saveLocation, access, resolver, output, style);
      if (byBookmark) {
        const QFileInfo file(byBookmark->path);
        qint64 size = event.fileSize;
        if (access.isProbeSafePath(byBookmark->path) && file.exists()) size = file.size();
        if (byBookmark->stale || file.fileName() != event.fileName || file.absolutePath() != event.saveLocation ||
            size != event.fileSize) {
          HistoryFileRecord rewritten = event;
          rewritten.fileName = file.fileName();
          rewritten.saveLocation = file.absolutePath();
          rewritten.fileSize = size;
          // A fresh reference to the file's new place, so that the next run finds it where it is
          // and reports no change (the old one would be followed, and rewritten, on every run).
          bool ok = false;
          const QByteArray bookmark = makeBookmark(byBookmark->path, access, &ok);
          if (ok) rewritten.bookmarkData = bookmark;
          outcome.result = rewritten;
          outcome.resolvedPath = byBookmark->path;
          result.changed = true;
        }
      } else if (*resolved != event.filePath()) {
        HistoryFileRecord rewritten = event;
        rewritten.fileName = QFileInfo(*resolved).fileName();
        rewritten.saveLocation = QFileInfo(*resolved).absolutePath();
        outcome.result = rewritten;
        result.changed = true;
      } else if (!event.bookmarkData.isEmpty()) {
        // The record's path holds a file its reference does not know: another program saved over
        // it (a new file renamed into place). The record takes that file, or a later move or
        // rename of it could not be followed and the record would be lost.
        HistoryFileRecord rewritten = event;
        bool ok = false;
        if (access.isProbeSafePath(*resolved)) {
          const qint64 size = sizeAttribute(*resolved, &ok);
          if (ok) rewritten.fileSize = size;
        }
        const QByteArray bookmark = makeBookmark(*resolved, access, &ok);
        if (ok) rewritten.bookmarkData = bookmark;
        if (!(rewritten == event)) {
          outcome.result = rewritten;
          result.changed = true;
        }
      }
    }
    if (outcome.result) ++kept;
    result.outcomes.append(outcome);
  }
  // A record whose file is gone takes no other file, however likely: a new file of its type in its
  // folder may be the user's own (a statement saved there, an old file touched), and the record's
  // trash button would then move that file. It goes, as a deleted capture does.
  if (kept != events.size()) result.changed = true;
  qlog(line + QStringLiteral(" end kept=") + QString::number(kept) +
       QStringLiteral(" changed=") + (result.changed ? QStringLiteral("true") : QStringLiteral("false")));
  return result;
}

void HistoryFileStore::applyReconcileResult(const ReconcileResult& result) {
  // A rename the folder has told of while the run looked, still waiting to be read, rewrites its
  // record first: the run's older view of it (its file not found under the old name) is set aside.
  if (m_folderCatchUp) m_folderCatchUp();
  clearCaches();
  // What the run found is what the views ask next: no record is looked up again on this thread.
  // Outcomes apply by id to the list as it is now: a record added meanwhile stays, and one
  // rewritten meanwhile (a rename, the migration) keeps its newer state.
  QHash<QString, const ReconcileOutcome*> outcomes;
  for (const ReconcileOutcome& outcome : result.outcomes) outcomes.insert(outcome.checked.id, &outcome);
  QList<HistoryFileRecord> merged;
  merged.reserve(m_events.size());
  for (const HistoryFileRecord& event : std::as_const(m_events)) {
    const ReconcileOutcome* outcome = outcomes.value(event.id);
    if (!outcome || !(outcome->checked == event)) {
      merged.append(event);
    } else if (outcome->result) {
      merged.append(*outcome->result);
      remember(event.id, outcome->resolvedPath);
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
