#include "ui/theme/views/wheel_focus_guard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

void WheelFocusGuard::install() {
  static QPointer<WheelFocusGuard> guard;
  if (guard || !qApp) return;
  guard = new WheelFocusGuard(qApp);
  qApp->installEventFilter(guard);
  // Controls made before the guard: the wheel no longer focuses them.
  for (QWidget* widget : QApplication::allWidgets())
    if (wheelControl(widget) == widget && widget->focusPolicy() == Qt::WheelFocus) widget->setFocusPolicy(Qt::StrongFocus);
}

QWidget* WheelFocusGuard::wheelControl(QWidget* widget) {
  // A spin box's editor sits inside it: a wheel over the text belongs to the spin box.
  // Scroll bars are sliders too, but they are what scrolls the page: a scroll area hands them the
  // wheel it gets, and they always take it.
  for (QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget()) {
    if (qobject_cast<QScrollBar*>(w)) return nullptr;
    if (qobject_cast<QAbstractSlider*>(w) || qobject_cast<QAbstractSpinBox*>(w)) return w;
  }
  return nullptr;
}

bool WheelFocusGuard::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Polish) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && wheelControl(widget) == widget && widget->focusPolicy() == Qt::WheelFocus)
      widget->setFocusPolicy(Qt::StrongFocus);
    return false;
  }
  if (event->type() != QEvent::Wheel || !watched->isWidgetType()) return false;
  QWidget* control = wheelControl(static_cast<QWidget*>(watched));
  if (!control || control->hasFocus()) return false;
  // Handed to the first container above the control that takes it (a scroll area's viewport).
  // Qt does not pass a re-sent wheel event on by itself, hence the walk.
  auto* wheel = static_cast<QWheelEvent*>(event);
  const QPointF global = wheel->globalPosition();
  for (QWidget* w = control->parentWidget(); w; w = w->parentWidget()) {
    QWheelEvent passed(w->mapFromGlobal(global), global, wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                       wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source(), wheel->pointingDevice());
    passed.setAccepted(false);
    QCoreApplication::sendEvent(w, &passed);
    if (passed.isAccepted() || w->isWindow()) break;
  }
  return true;
}
