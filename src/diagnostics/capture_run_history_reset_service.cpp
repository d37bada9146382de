#include "diagnostics/capture_run_history_reset_service.h"

#include "diagnostics/capture_run_journal.h"
#include "diagnostics/capture_run_observer.h"

CaptureRunHistoryResetService::CaptureRunHistoryResetService(CaptureRunJournal* journal, CaptureRunObserver* observer)
    : m_journal(journal), m_observer(observer) {}

void CaptureRunHistoryResetService::installShared() {
  static CaptureRunHistoryResetService service;
  CaptureRunHistoryReset::install(&service);
}

void CaptureRunHistoryResetService::removeAllRuns() {
  (m_journal ? *m_journal : CaptureRunJournal::shared()).deleteAll();
}

void CaptureRunHistoryResetService::resetLiveTranscript() {
  CaptureRunObserver& observer = m_observer ? *m_observer : CaptureRunObserver::shared();
  observer.publishSnapshot(observer.buffer().reset());
}
