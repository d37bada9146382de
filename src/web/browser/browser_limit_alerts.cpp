#include "web/browser/browser_limit_alerts.h"

#include "platform/foundation/alert_presenter.h"

void presentBrowserWindowLimitAlert(const QString& windowKind) {
  AlertRequest request;
  request.style = AlertRequest::Style::informational;
  request.title = windowKind + QStringLiteral(" window limit");
  request.message = QStringLiteral("You can open up to %1 %2 windows at once. Close one to open another.")
                        .arg(kBrowserWindowLimit)
                        .arg(windowKind);
  AlertPresenter::current().present(request, [](int) {});
}

void presentWebRecordingTabLimitAlert() {
  AlertRequest request;
  request.style = AlertRequest::Style::informational;
  request.title = QStringLiteral("Recording limit reached");
  request.message = QStringLiteral("You can record up to %1 tabs at once in this window. Stop one recording to start another.")
                        .arg(kWebRecordingTabLimit);
  AlertPresenter::current().present(request, [](int) {});
}
