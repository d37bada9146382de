#include "settings/ui/cards/parked_card_pop_in_setting.h"

#include "platform/foundation/alert_presenter.h"
#include "settings/store/app_settings.h"

#include <QObject>
#include <QPointer>

void setAskBeforePoppingParkedCardIn(AppSettings& settings, bool value, QObject* window) {
  Q_UNUSED(window);
  if (value) {
    settings.setAskBeforePoppingParkedCardIn(true);
    return;
  }
  if (!settings.askBeforePoppingParkedCardIn()) return;
  AlertRequest request;
  request.title = QStringLiteral("Turn off ask before popping a card back in?");
  request.message = QStringLiteral("Parked cards will pop back in without asking.");
  request.buttons = {QStringLiteral("Turn Off"), QStringLiteral("Cancel")};
  request.style = AlertRequest::Style::warning;
  request.defaultButton = 1;
  request.cancelButton = 1;
  request.destructiveButton = 0;
  QPointer<AppSettings> guarded(&settings);
  AlertPresenter::current().present(request, [guarded](int button) {
    if (guarded && button == 0) guarded->setAskBeforePoppingParkedCardIn(false);
  });
}
