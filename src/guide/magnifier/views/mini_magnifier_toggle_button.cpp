#include "guide/magnifier/views/mini_magnifier_toggle_button.h"

#include "guide/magnifier/mini_magnifier_session.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QPainterPath>

namespace mini_magnifier_toggle_detail {

// The button as assistive technologies see it: a toggle whose value reads "On" or "Off".
class MiniMagnifierToggleAccessible : public QAccessibleWidget {
 public:
  explicit MiniMagnifierToggleAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Button) {}

  QString text(QAccessible::Text kind) const override {
    auto* button = static_cast<MiniMagnifierToggleButton*>(widget());
    if (kind == QAccessible::Value) return button->accessibleValue();
    if (kind == QAccessible::Name) return button->accessibleName();
    return QAccessibleWidget::text(kind);
  }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    const bool on = static_cast<MiniMagnifierToggleButton*>(widget())->isChecked();
    state.checkable = true;
    state.checked = on;
    state.selectable = true;
    state.selected = on;
    return state;
  }
  QStringList actionNames() const override { return {pressAction(), toggleAction()}; }
  void doAction(const QString& name) override {
    if (name == pressAction() || name == toggleAction()) static_cast<QAbstractButton*>(widget())->click();
  }
};

QAccessibleInterface* miniMagnifierToggleAccessibleFactory(const QString& className, QObject* object) {
  if (className == QLatin1String("MiniMagnifierToggleButton") && object && object->isWidgetType())
    return new MiniMagnifierToggleAccessible(static_cast<QWidget*>(object));
  return nullptr;
}

}  // namespace mini_magnifier_toggle_detail

MiniMagnifierToggleButton::MiniMagnifierToggleButton(MiniMagnifierSession& session, QWidget* parent)
    : QAbstractButton(parent), m_session(session) {
  static const bool factoryInstalled = [] {
    QAccessible::installFactory(mini_magnifier_toggle_detail::miniMagnifierToggleAccessibleFactory);
    return true;
  }();
  Q_UNUSED(factoryInstalled);
  setObjectName(QStringLiteral("MiniMagnifierToggle"));
  setCheckable(true);
  setChecked(session.isOn());
  setFixedSize(kSide, kSide);
  setCursor(Qt::PointingHandCursor);
  setToolTip(QStringLiteral("Mini magnifier"));
  setAccessibleName(QStringLiteral("Mini magnifier"));
  setAccessibleDescription(accessibleValue());
  connect(this, &QAbstractButton::clicked, this, [this] { m_session.setOn(!m_session.isOn()); });
  connect(&session, &MiniMagnifierSession::isOnChanged, this, [this](bool on) {
    setChecked(on);
    setAccessibleDescription(accessibleValue());
    QAccessibleValueChangeEvent change(this, accessibleValue());
    QAccessible::updateAccessibility(&change);
    update();
  });
}

QString MiniMagnifierToggleButton::accessibleValue() const {
  return m_session.isOn() ? QStringLiteral("On") : QStringLiteral("Off");
}

void MiniMagnifierToggleButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool on = m_session.isOn();
  QColor primary = palette().color(QPalette::WindowText);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  if (on) {
    QColor fill = primary;
    fill.setAlphaF(0.14f);
    QColor stroke = primary;
    stroke.setAlphaF(0.28f);
    painter.setPen(QPen(stroke, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 6, 6);
  }
  // The glass: a ring and its handle, about 13 points like the symbol it stands for.
  const QColor ink = on ? primary : palette().color(QPalette::PlaceholderText);
  painter.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap));
  painter.setBrush(Qt::NoBrush);
  const QPointF c(width() / 2.0 - 1.5, height() / 2.0 - 1.5);
  painter.drawEllipse(c, 4.5, 4.5);
  painter.drawLine(c + QPointF(3.3, 3.3), c + QPointF(7, 7));
}
