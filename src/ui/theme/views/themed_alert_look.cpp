#include "ui/theme/views/themed_alert_look.h"

#include "platform/desktop/widgets_alert_presenter.h"
#include "ui/theme/views/themed_buttons.h"

#include <QLabel>
#include <QMessageBox>

namespace ThemedAlertLook {

void install() {
  AlertLook look;
  look.makeButton = [](const AlertLook::Button& button, QMessageBox* box) -> QAbstractButton* {
    auto* made = new GlassyButton(button.title, box);
    made->setProminent(button.isDefault);
    made->setAccessibleName(button.title);
    return made;
  };
  look.dress = [](QMessageBox* box) {
    // The question stands out from what it explains, as in the themed prompts.
    if (auto* question = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
      QFont font = question->font();
      font.setWeight(QFont::DemiBold);
      question->setFont(font);
    }
  };
  WidgetsAlertPresenter::setLook(std::move(look));
}

}  // namespace ThemedAlertLook
