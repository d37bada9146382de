#include "ui/theme/views/themed_toggle.h"

#include "ui/theme/views/themed_focus_ring.h"

#include "settings/store/app_settings.h"
#include "settings/store/system_colors.h"
#include "colour_vision/colour_vision_mapping.h"
#include "ui/theme/themed_control_styles.h"
#include "ui/theme/views/themed_root.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kSpacing = 8;
constexpr double kCircle = 44;
constexpr double kCircleSpacing = 8;
}  // namespace

ThemedToggle::ThemedToggle(const QString& label, QWidget* parent) : QAbstractButton(parent) {
  setText(label);
  setCheckable(true);
  setAttribute(Qt::WA_Hover);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  m_thumbAnimation.setStartValue(0.0);
  m_trackAnimation.setStartValue(0.0);
  connect(&m_thumbAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    m_thumb = v.toDouble();
    update();
  });
  connect(&m_trackAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    m_track = v.toDouble();
    update();
  });
  connect(this, &QAbstractButton::toggled, this, &ThemedToggle::animateTo);
}

bool ThemedToggle::showsOnOffCircles() const { return circlesChosen(ThemeEnvironment::settings(this)); }

bool ThemedToggle::circlesChosen(const AppSettings* settings) const {
  return settings && settings->booleanControlStyle() == QLatin1String("onOffCircles");
}

SwitchBody ThemedToggle::switchBody() const { return ThemedToggleStyleBody::switchBody(ThemeEnvironment::context(this)); }

QSize ThemedToggle::sizeHint() const {
  const QSizeF control = showsOnOffCircles() ? QSizeF(2 * kCircle + kCircleSpacing, kCircle)
                                             : switchGeometry(switchBody()).track;
  const QFontMetrics metrics(font());
  const int labelWidth = text().isEmpty() ? 0 : metrics.horizontalAdvance(text()) + kSpacing;
  return {labelWidth + int(std::ceil(control.width())) + 2,
          std::max(metrics.height(), int(std::ceil(control.height()))) + 2};
}

QRectF ThemedToggle::switchRect() const { return switchRectFor(switchBody()); }

QRectF ThemedToggle::switchRectFor(SwitchBody body) const {
  const QSizeF track = switchGeometry(body).track;
  const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
  return {r.right() - track.width(), r.center().y() - track.height() / 2, track.width(), track.height()};
}

QRectF ThemedToggle::circleRect(bool on) const {
  const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
  const double right = on ? r.right() : r.right() - kCircle - kCircleSpacing;
  return {right - kCircle, r.center().y() - kCircle / 2, kCircle, kCircle};
}

bool ThemedToggle::hitButton(const QPoint& pos) const {
  if (showsOnOffCircles()) return circleRect(false).contains(pos) || circleRect(true).contains(pos);
  return switchRect().contains(pos);
}

void ThemedToggle::mousePressEvent(QMouseEvent* event) {
  m_pressedCircle = -1;
  if (showsOnOffCircles()) {
    if (circleRect(false).contains(event->position())) m_pressedCircle = 0;
    else if (circleRect(true).contains(event->position())) m_pressedCircle = 1;
  }
  QAbstractButton::mousePressEvent(event);
}

void ThemedToggle::nextCheckState() {
  // "Off" and "On" assign their value; tapping the chosen one changes nothing.
  if (showsOnOffCircles() && m_pressedCircle >= 0) {
    setChecked(m_pressedCircle == 1);
    m_pressedCircle = -1;
    return;
  }
  QAbstractButton::nextCheckState();
}

void ThemedToggle::animateTo(bool on) {
  const ThemeContext ctx = ThemeEnvironment::context(this);
  const double target = on ? 1.0 : 0.0;
  const SwitchBody body = ThemedToggleStyleBody::switchBody(ctx);
  int thumbMs = 0, trackMs = 0;
  QEasingCurve thumbCurve(QEasingCurve::InOutQuad);
  if (!showsOnOffCircles() && isVisible()) {
    if (body == SwitchBody::modernPill) {
      // A spring of response 0.3 s and damping 0.7 overshoots a little; the track eases 0.2 s.
      thumbMs = 300;
      thumbCurve = QEasingCurve(QEasingCurve::OutBack);
      thumbCurve.setOvershoot(0.8);
      trackMs = 200;
    } else if (body == SwitchBody::flatPill && ctx.d.effects.usesAnimations) {
      thumbMs = trackMs = 150;
    }
  }
  m_thumbAnimation.stop();
  m_trackAnimation.stop();
  if (thumbMs == 0) {
    m_thumb = m_track = target;
    update();
    return;
  }
  m_thumbAnimation.setStartValue(m_thumb);
  m_thumbAnimation.setEndValue(target);
  m_thumbAnimation.setDuration(thumbMs);
  m_thumbAnimation.setEasingCurve(thumbCurve);
  m_trackAnimation.setStartValue(m_track);
  m_trackAnimation.setEndValue(target);
  m_trackAnimation.setDuration(trackMs);
  m_trackAnimation.setEasingCurve(QEasingCurve::InOutQuad);
  m_thumbAnimation.start();
  m_trackAnimation.start();
}

void ThemedToggle::settle() {
  m_thumbAnimation.stop();
  m_trackAnimation.stop();
  m_thumb = m_track = isChecked() ? 1.0 : 0.0;
  update();
}

bool ThemedToggle::event(QEvent* event) {
  if (event->type() == ThemedRoot::themeChangeEventType()) {
    settle();
    updateGeometry();
  }
  if (event->type() == ThemedRoot::themeChangeEventType() || event->type() == QEvent::Polish) {
    // A bare switch's focus ring follows its track (or the two circles), a pixel outside it.
    if (!text().isEmpty()) ThemedFocusRing::setRadius(this, 6);
    else if (showsOnOffCircles()) ThemedFocusRing::setRadius(this, ThemedFocusRing::kRound);
    else ThemedFocusRing::setRadius(this, switchGeometry(switchBody()).trackRadius + 1);
  }
  return QAbstractButton::event(event);
}

void ThemedToggle::paintEvent(QPaintEvent*) {
  // One definition and one set of semantic colours per paint.
  const ThemedRoot* root = ThemedRoot::of(this);
  const ThemeContext ctx = root ? ThemeContext::make(root->theme(), root->colorScheme()) : ThemeEnvironment::context(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (!text().isEmpty()) {
    p.setPen(ctx.d.colors.primaryText);
    p.setFont(font());
    p.drawText(QRectF(rect()).adjusted(1, 0, 0, 0), Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, text());
  }
  if (circlesChosen(root ? &root->settings() : nullptr)) {
    // Two option buttons of the theme, "Off" outlined when chosen and "On" filled with green.
    const QColor green = colorblindAdjustedColor(SystemColors::green());
    for (bool on : {false, true}) {
      SelectableOptionButtonArgs args;
      args.isSelected = isChecked() == on;
      args.accentColor = green;
      args.cornerRadius = 10;
      args.isCompact = true;
      args.layout = SelectableOptionButtonLayout::circle;
      args.showsAccentFill = on;
      args.label = on ? tr("On") : tr("Off");
      args.font = font();
      ControlState state;
      state.pressed = isDown() && m_pressedCircle == int(on);
      state.pressedAmount = state.pressed ? 1 : 0;
      state.enabled = isEnabled();
      SelectableOptionButtonStyle::paint(p, circleRect(on), ctx, args, state);
    }
    return;
  }
  const SwitchBody body = ThemedToggleStyleBody::switchBody(ctx);
  paintSwitch(p, switchRectFor(body), ctx, body, isChecked(), m_thumb, m_track, isEnabled());
}
