#include "ui/theme/themed_control_bodies.h"

#include "ui/theme/terrace_theme_colors.h"
#include "ui/theme/theme_chrome_cache.h"
#include "ui/theme/theme_paint.h"

#include <QPainter>
#include <algorithm>

namespace {

QColor mixColors(const QColor& a, const QColor& b, double t) {
  if (t <= 0) return a;
  if (t >= 1) return b;
  const QColor x = a.toRgb(), y = b.toRgb();
  auto lerp = [t](float u, float v) { return float(u + (v - u) * t); };
  return QColor::fromRgbF(lerp(x.redF(), y.redF()), lerp(x.greenF(), y.greenF()), lerp(x.blueF(), y.blueF()),
                          lerp(x.alphaF(), y.alphaF()));
}

}  // namespace

SwitchGeometry switchGeometry(SwitchBody body) {
  switch (body) {
    case SwitchBody::modernPill:
    case SwitchBody::flatPill:
    case SwitchBody::classicPill: return {{56, 32}, 20, {28, 28}, 14, 12};
    case SwitchBody::folioPill: return {{52, 28}, 3, {22, 22}, 1, 10};
    case SwitchBody::borderedSwitch: return {{60, 32}, 4, {24, 24}, 2, 14};
    case SwitchBody::rectTrack: return {{56, 30}, 8, {24, 24}, 6, 13};
  }
  return {{56, 32}, 20, {28, 28}, 14, 12};
}

void paintSwitch(QPainter& p, const QRectF& trackRect, const ThemeContext& ctx, SwitchBody body, bool isOn,
                 double thumbPosition, double trackOn, bool enabled) {
  const SwitchGeometry g = switchGeometry(body);
  const QuilloraSemanticThemeColors& k = ctx.k;
  const QColor offFill = body == SwitchBody::rectTrack ? TerraceThemeColor::insetSurface(ctx.scheme) : k.toggleOff;
  const QColor trackFill = mixColors(offFill, k.toggleOn, trackOn);
  const double strokeWidth = ctx.d.borders.controlStrokeWidth;
  QColor trackStroke;
  switch (body) {
    case SwitchBody::borderedSwitch: trackStroke = k.border; break;
    // No border at all while on.
    case SwitchBody::rectTrack: trackStroke = isOn ? QColor() : TerraceThemeColor::border(ctx.scheme); break;
    default: trackStroke = ctx.d.colors.border; break;
  }
  QColor thumbFill;
  switch (body) {
    case SwitchBody::borderedSwitch: thumbFill = isOn ? k.toggleThumbOnAccent : k.toggleThumb; break;
    case SwitchBody::folioPill: thumbFill = isOn ? k.toggleThumb : k.textPrimary; break;
    case SwitchBody::rectTrack: thumbFill = k.toggleThumb; break;
    default: thumbFill = isOn ? k.toggleThumb : ctx.d.colors.primaryText; break;
  }
  const double offset = -g.travel + 2 * g.travel * thumbPosition;

  auto chrome = [&](QPainter& q) {
    const QPainterPath track = ThemePaint::roundedRect(trackRect, g.trackRadius);
    q.save();
    if (body == SwitchBody::borderedSwitch && !enabled) q.setOpacity(q.opacity() * 0.5);  // the track only
    ThemePaint::fill(q, track, trackFill);
    if (trackStroke.isValid()) ThemePaint::stroke(q, track, trackStroke, strokeWidth);
    q.restore();

    const QRectF thumb(trackRect.center() + QPointF(offset - g.thumb.width() / 2, -g.thumb.height() / 2), g.thumb);
    QPainterPath thumbPath;
    if (g.thumbRadius * 2 >= g.thumb.width()) thumbPath.addEllipse(thumb);
    else thumbPath = ThemePaint::roundedRect(thumb, g.thumbRadius);
    if (body == SwitchBody::modernPill) ThemePaint::shadow(q, thumbPath, QColor(0, 0, 0, 26), 2, 0, 1);
    if (body == SwitchBody::rectTrack && isOn) ThemePaint::shadow(q, thumbPath, atPercent(Qt::black, 12), 1, 0, 1);
    ThemePaint::fill(q, thumbPath, thumbFill);
  };
  // A switch in motion passes through positions it never rests at: those are painted directly.
  const bool resting = (thumbPosition == 0 || thumbPosition == 1) && (trackOn == 0 || trackOn == 1);
  if (!resting) {
    chrome(p);
    return;
  }
  const double reach = std::max(ThemeChromeCache::shadowReach(2, 0, 1), strokeWidth);
  ThemeChromeCache::Key key("switch");
  key << int(body) << isOn << enabled << thumbPosition << trackFill << trackStroke << strokeWidth << thumbFill;
  ThemeChromeCache::paint(p, trackRect.adjusted(-reach, -reach, reach, reach), key, chrome);
}
