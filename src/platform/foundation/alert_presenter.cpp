#include "platform/foundation/alert_presenter.h"

#include "platform/foundation/log.h"

#include <atomic>

namespace {

class LoggingAlertPresenter final : public AlertPresenter {
 public:
  void present(const AlertRequest& request, Completion completion) override {
    qlog(QStringLiteral("⚠️ Alert (no presenter installed): %1: %2").arg(request.title, request.message));
    if (completion) completion(0);
  }
};

LoggingAlertPresenter fallback;
std::atomic<AlertPresenter*> installed{nullptr};

}  // namespace

AlertPresenter& AlertPresenter::current() {
  AlertPresenter* p = installed.load();
  return p ? *p : fallback;
}

void AlertPresenter::install(AlertPresenter* presenter) { installed.store(presenter); }
