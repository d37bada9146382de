#include "ui/theme/views/return_presses_button.h"

#include "ui/theme/views/themed_buttons.h"
#include "ui/theme/views/themed_root.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

namespace {

const char* const kPressesOnReturnProperty = "quilloraPressesOnReturn";

QAbstractButton* pressable(QObject* watched) {
  if (!watched->isWidgetType()) return nullptr;
  auto* button = qobject_cast<QAbstractButton*>(watched);
  if (!button || !button->hasFocus() || !button->isEnabled()) return nullptr;
  if (!qobject_cast<QPushButton*>(button) && !qobject_cast<ThemedButtonBase*>(button) &&
      !button->property(kPressesOnReturnProperty).toBool())
    return nullptr;
  if (qobject_cast<QPushButton*>(button) && static_cast<QPushButton*>(button)->menu()) return nullptr;
  return ThemedRoot::of(button->window()) ? button : nullptr;
}

bool isReturn(const QKeyEvent* key) {
  return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
         (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace

void ReturnPressesButton::pressOnReturn(QAbstractButton* button) {
  if (button) button->setProperty(kPressesOnReturnProperty, true);
}

void ReturnPressesButton::install() {
  static QPointer<ReturnPressesButton> filter;
  if (filter || !qApp) return;
  filter = new ReturnPressesButton(qApp);
  qApp->installEventFilter(filter);
}

bool ReturnPressesButton::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) return false;
  if (!isReturn(static_cast<QKeyEvent*>(event))) return false;
  QAbstractButton* button = pressable(watched);
  if (!button) return false;
  if (type == QEvent::ShortcutOverride) {
    // The key is the button's: no shortcut of the window takes it first.
    event->accept();
    return true;
  }
  button->animateClick();
  return true;
}
