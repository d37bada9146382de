#include "settings_window/cards/parked_card_pop_in_setting.h"

#include "platform/foundation/alert_presenter.h"
#include "settings/store/app_settings.h"

#include <QPointer>

void setAskBeforePoppingParkedCardIn(AppSettings& settings, bool value, QWidget* anchorWindow) {
  if (value) {
    settings.setAskBeforePoppingParkedCardIn(true);
    return;
  }
  if (!settings.askBeforePoppingParkedCardIn()) return;
  QPointer<AppSettings> guarded(&settings);
  auto turnOff = [guarded] {
    if (guarded) guarded->setAskBeforePoppingParkedCardIn(false);
  };
  if (ParkedCardTurnOffAskPrompt* prompt = ParkedCardTurnOffAskPrompt::installed()) {
    prompt->showTurnOffAskConfirmation(anchorWindow, std::move(turnOff));
    return;
  }
  AlertRequest request;
  request.title = QStringLiteral("Turn off ask before popping a card back in?");
  request.message = QStringLiteral("Parked cards will pop back in without asking.");
  request.buttons = {QStringLiteral("Turn Off"), QStringLiteral("Cancel")};
  request.style = AlertRequest::Style::warning;
  request.defaultButton = 1;
  request.cancelButton = 1;
  request.destructiveButton = 0;
  AlertPresenter::current().present(request, [turnOff](int button) {
    if (button == 0) turnOff();
  });
}
