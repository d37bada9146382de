#include "diagnostics/capture_run_observer.h"

#include "diagnostics/capture_run_journal.h"
#include "diagnostics/capture_run_live_state_listener.h"
#include "diagnostics/capture_run_settings.h"
#include "platform/foundation/scheduler.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

namespace {
bool onInterfaceThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}
}  // namespace

CaptureRunObserver::CaptureRunObserver(CaptureRunJournal* journal, Scheduler& scheduler,
                                       EnvironmentProvider environment, int capacity, QObject* parent)
    : QObject(parent),
      m_journal(journal),
      m_scheduler(scheduler),
      m_environment(std::move(environment)),
      m_buffer(capacity, [&scheduler] { return scheduler.now(); }) {}

CaptureRunObserver& CaptureRunObserver::shared() {
  static CaptureRunObserver* observer = [] {
    Scheduler& scheduler = Scheduler::main();
    auto* created = new CaptureRunObserver(&CaptureRunJournal::shared(), scheduler, [&scheduler] {
      return CaptureRunJournal::environmentSnapshot(CaptureRunSettings::current(), scheduler.now());
    });
    created->setSnapshotAppliedHook([] { CaptureRunLiveStateListener::shared().start(); });
    return created;
  }();
  return *observer;
}

void CaptureRunObserver::beginRun(CaptureRunKind kind, const std::optional<QString>& message) {
  QString text = message ? message->trimmed() : QString();
  if (text.isEmpty()) text = QStringLiteral("Run started");
  const CaptureRunEvent event{m_scheduler.now(), kind, CaptureRunPhase::started, text};

  if (onInterfaceThread()) {
    const QString environment = m_environment ? m_environment() : QString();
    applySnapshot(m_buffer.begin(kind, event, environment));
    return;
  }
  publishSnapshot(m_buffer.begin(kind, event, QString()));
  QPointer<CaptureRunObserver> self(this);
  m_scheduler.async([self] {
    if (!self) return;
    self->m_buffer.setEnvironment(self->m_environment ? self->m_environment() : QString());
    self->applySnapshot(self->m_buffer.snapshot());
  });
}

void CaptureRunObserver::publishSnapshot(const CaptureRunSnapshot& snapshot) {
  if (onInterfaceThread()) {
    applySnapshot(snapshot);
    return;
  }
  QPointer<CaptureRunObserver> self(this);
  m_scheduler.async([self, snapshot] {
    if (self) self->applySnapshot(snapshot);
  });
}

void CaptureRunObserver::completeRun(const FinishedCaptureRun& finished) {
  auto complete = [this, finished] {
    if (m_journal) m_journal->save(finished.record, m_scheduler.now());
    applySnapshot(finished.snapshot);
  };
  if (onInterfaceThread()) {
    complete();
    return;
  }
  QPointer<CaptureRunObserver> self(this);
  m_scheduler.async([self, complete] {
    if (self) complete();
  });
}

void CaptureRunObserver::noteConfiguration(CaptureRunKind kind, const QString& message) {
  if (auto snapshot = m_buffer.append({m_scheduler.now(), kind, CaptureRunPhase::configuration, message}))
    publishSnapshot(*snapshot);
}

void CaptureRunObserver::applySnapshot(const CaptureRunSnapshot& snapshot) {
  m_isSessionActive = snapshot.isSessionActive;
  m_transcript = snapshot.transcript;
  m_activeRunEnvironment = snapshot.environment;
  emit stateChanged();
  if (m_snapshotApplied) m_snapshotApplied();
}
