#include "ui/theme/views/themed_indicator_style.h"

#include "ui/theme/theme_paint.h"
#include "ui/theme/themed_control_bodies.h"
#include "ui/theme/views/themed_root.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleOption>

namespace {

// `colour` (its hue kept; a theme's border is partly see-through) made opaque, and darkened or
// lightened until it stands out at 3:1 from both grounds.
QColor showsOn(const QColor& colour, const QColor& window, const QColor& field) {
  const QColor opaqueWindow = ThemePaint::composited(window, Qt::white);
  QColor shown = ThemePaint::composited(colour, opaqueWindow);
  for (const QColor& ground : {opaqueWindow, ThemePaint::composited(field, opaqueWindow)})
    if (ThemePaint::contrastRatio(shown, ground) < 3.0) shown = ThemePaint::readableText(shown, ground, 3.0);
  return shown;
}

}  // namespace

void ThemedIndicatorStyle::install() {
  if (!qApp || qobject_cast<ThemedIndicatorStyle*>(QApplication::style())) return;
  QApplication::setStyle(new ThemedIndicatorStyle);
}

void ThemedIndicatorStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                         const QWidget* widget) const {
  if (element == PE_FrameLineEdit || element == PE_Frame) {
    // A field's and a list's edge, at 3:1 on the window and on a field; a focused field's in the
    // theme's highlight, made as readable. A list that opens over the window (a drop-down's) may
    // lie over any of its surfaces, cards and sidebars too, so its edge is made to stand out
    // from each of them with room to spare.
    const QPalette& palette = option->palette;
    const bool focused = element == PE_FrameLineEdit && (option->state & State_HasFocus);
    const bool overWindow = widget && widget->isWindow();
    const QColor colour = palette.color(focused ? QPalette::Highlight : QPalette::Mid);
    const QColor edge =
        overWindow ? ThemePaint::standingOut(colour,
                                             {palette.color(QPalette::Window), palette.color(QPalette::Base),
                                              palette.color(QPalette::AlternateBase), palette.color(QPalette::Button)},
                                             4.5)
                   : showsOn(colour, palette.color(QPalette::Window), palette.color(QPalette::Base));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (!(option->state & State_Enabled)) painter->setOpacity(0.45);
    painter->setPen(QPen(edge, 1));
    painter->setBrush(Qt::NoBrush);
    const QRectF frame = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    if (element == PE_FrameLineEdit) painter->drawRoundedRect(frame, 2, 2);
    else painter->drawRect(frame);
    painter->restore();
    return;
  }
  if (element == PE_FrameFocusRect && qobject_cast<const QAbstractItemView*>(widget) &&
      qobject_cast<const QComboBox*>(widget->window()->parentWidget())) {
    // A drop-down's current row is its flat fill alone: the platform's focus frame over it is a
    // gradient of its own, which the row's text would have to read on as well.
    return;
  }
  if (element == PE_PanelItemViewItem && (option->state & State_Selected) && widget) {
    // A list's current row (a drop-down's too): one flat fill (the platform lightens it, into a
    // gradient in a drop-down) that its text reads on, whatever the page tinted the highlight to.
    const QPalette& palette = option->palette;
    const bool highContrast = ThemeEnvironment::context(widget).profile() == QuilloraUIThemeChromeProfile::highContrast;
    painter->fillRect(option->rect, ThemePaint::readableFill(palette.color(QPalette::Highlight),
                                                             palette.color(QPalette::HighlightedText), 1.0,
                                                             highContrast ? 7.5 : 5.0));
    return;
  }
  if (element == PE_PanelButtonCommand && qobject_cast<const QPushButton*>(widget) && ThemedRoot::of(widget)) {
    // A plain button's face as the platform draws it, but its edge (the platform's is the window
    // darkened a step, about 2:1) the one the theme's own buttons wear, standing out from the
    // window, a sidebar and a card alike.
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    const ThemeContext ctx = ThemeEnvironment::context(widget);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (!(option->state & State_Enabled)) painter->setOpacity(0.45);
    painter->setPen(QPen(plainButtonEdge(ctx, ctx.k.border), 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -1.5, -1.5), 2, 2);
    painter->restore();
    return;
  }
  if (element != PE_IndicatorCheckBox && element != PE_IndicatorItemViewItemCheck)
    return QProxyStyle::drawPrimitive(element, option, painter, widget);
  // A check box in a list draws on the row, a check box button on its window.
  const QPalette::ColorRole ink = element == PE_IndicatorItemViewItemCheck ? QPalette::Text : QPalette::WindowText;
  const QPalette& palette = option->palette;
  const QColor edge = palette.color(ink);
  const QRectF box = QRectF(option->rect).adjusted(1, 1, -1, -1);
  if (box.width() < 4 || box.height() < 4) return;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(QPen(edge, 1.5));
  painter->setBrush(palette.color(QPalette::Base));
  painter->drawRoundedRect(box, 2.5, 2.5);
  QPen mark(edge, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter->setPen(mark);
  painter->setBrush(Qt::NoBrush);
  const QRectF in = box.adjusted(box.width() * 0.22, box.height() * 0.22, -box.width() * 0.22, -box.height() * 0.22);
  if (option->state & State_NoChange) {
    painter->drawLine(QPointF(in.left(), in.center().y()), QPointF(in.right(), in.center().y()));
  } else if (option->state & State_On) {
    QPainterPath tick;
    tick.moveTo(in.left(), in.top() + in.height() * 0.55);
    tick.lineTo(in.left() + in.width() * 0.38, in.bottom());
    tick.lineTo(in.right(), in.top());
    painter->drawPath(tick);
  }
  painter->restore();
}


int ThemedIndicatorStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                    QStyleHintReturn* returnData) const {
  if (hint == SH_ComboBox_Popup) return 0;
  return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void ThemedIndicatorStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                              QPainter* painter, const QWidget* widget) const {
  const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
  if (control != CC_Slider || !slider || !(slider->subControls & SC_SliderGroove))
    return QProxyStyle::drawComplexControl(control, option, painter, widget);
  const QRect groove = subControlRect(CC_Slider, slider, SC_SliderGroove, widget);
  const QRect handle = subControlRect(CC_Slider, slider, SC_SliderHandle, widget);
  const QPalette& palette = slider->palette;
  const QColor window = palette.color(QPalette::Window), field = palette.color(QPalette::Base);
  const QColor rest = showsOn(palette.color(QPalette::Mid), window, field);
  const QColor filled = showsOn(palette.color(QPalette::Highlight), window, field);
  const bool horizontal = slider->orientation == Qt::Horizontal;
  const double thickness = 4;
  QRectF track = horizontal ? QRectF(groove.left(), groove.center().y() - thickness / 2 + 0.5, groove.width(), thickness)
                            : QRectF(groove.center().x() - thickness / 2 + 0.5, groove.top(), thickness, groove.height());
  // The filled part runs from the minimum's end to the handle's centre.
  QRectF done = track;
  const bool fromFarEnd = horizontal ? (slider->upsideDown != (slider->direction == Qt::RightToLeft)) : !slider->upsideDown;
  if (horizontal) {
    if (fromFarEnd) done.setLeft(handle.center().x());
    else done.setRight(handle.center().x());
  } else {
    if (fromFarEnd) done.setTop(handle.center().y());
    else done.setBottom(handle.center().y());
  }
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  if (!(slider->state & State_Enabled)) painter->setOpacity(0.45);
  painter->setPen(Qt::NoPen);
  painter->setBrush(rest);
  painter->drawRoundedRect(track, thickness / 2, thickness / 2);
  painter->setBrush(filled);
  painter->drawRoundedRect(done, thickness / 2, thickness / 2);
  painter->restore();
  QStyleOptionSlider platformPart = *slider;
  platformPart.subControls &= ~SC_SliderGroove;
  QProxyStyle::drawComplexControl(control, &platformPart, painter, widget);
}
