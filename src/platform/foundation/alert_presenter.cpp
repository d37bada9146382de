#include "platform/foundation/alert_presenter.h"

#include "platform/foundation/log.h"

#include <atomic>

namespace {

class LoggingAlertPresenter final : public AlertPresenter {
 public:
  void present(const AlertRequest& request, Completion completion) override {
    qlog(QStringLiteral("⚠️ Alert (no presenter installed): %1: %2").arg(request.title, request.message));
    if (completion) completion(request.resolvedCancelButton());
  }
};

LoggingAlertPresenter fallback;
std::atomic<AlertPresenter*> installed{nullptr};

}  // namespace

int AlertRequest::resolvedCancelButton() const {
  const QStringList titles = buttonTitles();
  if (cancelButton >= 0 && cancelButton < titles.size()) return cancelButton;
  const qsizetype named = titles.indexOf(QStringLiteral("Cancel"));
  return int(named >= 0 ? named : titles.size() - 1);
}

int AlertRequest::resolvedDefaultButton() const {
  const qsizetype count = buttonTitles().size();
  const int wanted = defaultButton >= 0 && defaultButton < count ? defaultButton : 0;
  return wanted == destructiveButton ? resolvedCancelButton() : wanted;
}

void AlertPresenter::presentWithFields(const AlertRequest& request, FieldsCompletion completion) {
  QStringList texts;
  for (const AlertRequest::TextField& field : request.textFields) texts.append(field.text);
  present(request, [texts, completion](int index) {
    if (completion) completion(index, texts);
  });
}

AlertPresenter& AlertPresenter::current() {
  AlertPresenter* p = installed.load();
  return p ? *p : fallback;
}

void AlertPresenter::install(AlertPresenter* presenter) { installed.store(presenter); }
