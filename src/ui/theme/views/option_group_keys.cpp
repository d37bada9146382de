#include "ui/theme/views/option_group_keys.h"

#include "ui/theme/views/themed_buttons.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

#include <algorithm>

namespace {

// The policy an option had before it left the Tab order.
constexpr const char* kOwnPolicy = "quilloraOptionOwnFocusPolicy";
constexpr const char* kGroup = "quilloraOptionGroup";
constexpr const char* kGroupIndex = "quilloraOptionGroupIndex";

void setInTabOrder(SelectableOptionButton* option, bool in) {
  const QVariant own = option->property(kOwnPolicy);
  if (in) {
    if (own.isValid()) {
      option->setFocusPolicy(Qt::FocusPolicy(own.toInt()));
      option->setProperty(kOwnPolicy, QVariant());
    }
  } else if (!own.isValid() && (option->focusPolicy() & Qt::TabFocus)) {
    option->setProperty(kOwnPolicy, int(option->focusPolicy()));
    option->setFocusPolicy(Qt::ClickFocus);
  }
}

}  // namespace

void OptionGroupKeys::install() {
  static QPointer<OptionGroupKeys> filter;
  if (filter || !qApp) return;
  filter = new OptionGroupKeys(qApp);
  qApp->installEventFilter(filter);
}

void OptionGroupKeys::formGroup(const QList<SelectableOptionButton*>& options) {
  static quint64 lastGroup = 0;
  const quint64 group = ++lastGroup;
  for (qsizetype i = 0; i < options.size(); ++i) {
    options.at(i)->setProperty(kGroup, group);
    options.at(i)->setProperty(kGroupIndex, int(i));
  }
}

QList<SelectableOptionButton*> OptionGroupKeys::groupOf(const SelectableOptionButton* option) {
  const QVariant id = option ? option->property(kGroup) : QVariant();
  if (!id.isValid()) return {};
  QList<SelectableOptionButton*> group;
  int chosen = 0;
  for (SelectableOptionButton* member : option->window()->findChildren<SelectableOptionButton*>()) {
    if (member->property(kGroup) != id || member->isHidden()) continue;
    group << member;
    if (member->isSelected()) ++chosen;
  }
  if (group.size() < 2 || chosen != 1) return {};
  std::sort(group.begin(), group.end(), [](const QObject* a, const QObject* b) {
    return a->property(kGroupIndex).toInt() < b->property(kGroupIndex).toInt();
  });
  return group;
}

void OptionGroupKeys::applyTabStops(QWidget* window) {
  for (SelectableOptionButton* option : window->findChildren<SelectableOptionButton*>()) {
    const QList<SelectableOptionButton*> group = groupOf(option);
    setInTabOrder(option, group.isEmpty() || option->isSelected());
  }
}

bool OptionGroupKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
  auto* widget = static_cast<QWidget*>(watched);
  auto* option = qobject_cast<SelectableOptionButton*>(widget);
  if (!option || modifiers != Qt::NoModifier) return false;
  const bool back = key->key() == Qt::Key_Left || key->key() == Qt::Key_Up;
  const bool forward = key->key() == Qt::Key_Right || key->key() == Qt::Key_Down;
  if (!back && !forward) return false;
  const QList<SelectableOptionButton*> group = groupOf(option);
  if (group.isEmpty()) return false;
  // Right-to-left rows read the other way.
  const bool mirrored = option->layoutDirection() == Qt::RightToLeft && (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right);
  const int step = (forward != mirrored) ? 1 : -1;
  for (qsizetype i = group.indexOf(option) + step; i >= 0 && i < group.size(); i += step) {
    SelectableOptionButton* next = group.at(i);
    if (!next->isEnabled()) continue;
    next->setFocus(Qt::TabFocusReason);
    next->click();
    return true;
  }
  return true;  // at the group's end the arrow stays on its option
}
