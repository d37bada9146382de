#include "camera_windows/pip/camera_pip_power_button.h"

#include "colour_vision/colour_vision_mapping.h"
#include "settings/store/system_colors.h"
#include "ui/theme/theme_context.h"
#include "ui/theme/theme_system_colors.h"
#include "ui/theme/views/themed_root.h"

#include <QPainter>
#include <QPainterPath>
#include <QWindow>
#include <cmath>
#include <vector>

namespace {

constexpr double kPowerButtonSide = 46;

// The power glyph (a broken ring with its bar) in a square of `size` points centred on `centre`.
void drawPowerGlyph(QPainter& p, const QPointF& centre, double size, double lineWidth, const QColor& color) {
  QPen pen(color, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  const double r = size * 0.40;
  const QRectF ring(centre.x() - r, centre.y() - r + size * 0.06, 2 * r, 2 * r);
  p.drawArc(ring, 120 * 16, -300 * 16);
  p.drawLine(QPointF(centre.x(), centre.y() - size * 0.46), QPointF(centre.x(), centre.y() + size * 0.02));
}

// Three box passes approximate a Gaussian of the given radius on the alpha of a premultiplied image.
void blurImage(QImage& image, int radius) {
  if (radius < 1) return;
  const int w = image.width();
  const int h = image.height();
  std::vector<int> line(size_t(std::max(w, h)) * 4);
  for (int pass = 0; pass < 3; ++pass) {
    for (int horizontal = 0; horizontal < 2; ++horizontal) {
      const int count = horizontal ? h : w;
      const int length = horizontal ? w : h;
      for (int i = 0; i < count; ++i) {
        auto px = [&](int j) -> uchar* {
          return horizontal ? image.scanLine(i) + j * 4 : image.scanLine(j) + i * 4;
        };
        for (int j = 0; j < length; ++j)
          for (int c = 0; c < 4; ++c) line[size_t(j) * 4 + size_t(c)] = px(j)[c];
        for (int j = 0; j < length; ++j) {
          int sum[4] = {0, 0, 0, 0};
          for (int k = std::max(0, j - radius); k <= std::min(length - 1, j + radius); ++k)
            for (int c = 0; c < 4; ++c) sum[c] += line[size_t(k) * 4 + size_t(c)];
          const int span = 2 * radius + 1;  // outside pixels count as transparent
          for (int c = 0; c < 4; ++c) px(j)[c] = uchar(sum[c] / span);
        }
      }
    }
  }
}

}  // namespace

CameraPiPPowerButton::CameraPiPPowerButton(QWidget* parent) : QAbstractButton(parent) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  setFixedSize(sizeHint());
  refreshTexts();
}

void CameraPiPPowerButton::setOn(bool on) {
  if (m_isOn == on) return;
  m_isOn = on;
  refreshTexts();
  update();
}

void CameraPiPPowerButton::refreshTexts() {
  setToolTip(m_isOn ? tr("Turn camera off") : tr("Turn camera on"));
  setAccessibleName(m_isOn ? tr("Camera on") : tr("Camera off"));
  setAccessibleDescription(tr("Toggles camera picture-in-picture using the same control as the tray menu and hotkey"));
}

QColor CameraPiPPowerButton::stateColor(bool isOn, const ThemeContext& theme, const ColorVisionSettings& vision) {
  if (theme.d.effects.settingsIconMode == QuilloraSettingsIconMode::essential)
    return isOn ? ThemeSystemColors::primary(theme.scheme) : ThemeSystemColors::secondary(theme.scheme);
  if (vision.redGreenColorblindModeEnabled || vision.blueYellowColorblindModeEnabled)
    return colorblindAdjustedColor(isOn ? SystemColors::cyan() : SystemColors::pink(), vision);
  return isOn ? QColor::fromRgbF(0.2f, 1.0f, 0.38f) : QColor::fromRgbF(1.0f, 0.15f, 0.22f);
}

QColor CameraPiPPowerButton::currentStateColor() const {
  return stateColor(m_isOn, ThemeEnvironment::context(this), currentColorVisionSettings());
}

bool CameraPiPPowerButton::hitButton(const QPoint& pos) const {
  const QPointF d = QPointF(pos) - QRectF(rect()).center();
  return std::hypot(d.x(), d.y()) <= kPowerButtonSide / 2;
}

const QImage& CameraPiPPowerButton::glowLayers(const QColor& color, qreal dpr) {
  if (!m_glow.isNull() && m_glowColor == color && m_glowOn == m_isOn && m_glowDpr == dpr) return m_glow;
  const int side = int(std::ceil(kPowerButtonSide * dpr));
  QImage result(side, side, QImage::Format_ARGB32_Premultiplied);
  result.fill(Qt::transparent);
  // Outermost first, so the tight glows sit on top: (opacity, radius) in points.
  const double glows[4][2] = {{0.3, 18}, {0.55, 10}, {0.8, 4}, {0.95, 1}};
  for (const auto& glow : glows) {
    QImage layer(side, side, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
      QPainter p(&layer);
      p.setRenderHint(QPainter::Antialiasing);
      p.scale(dpr, dpr);
      QColor c = color;
      c.setAlphaF(float(glow[0]));
      drawPowerGlyph(p, QPointF(kPowerButtonSide / 2, kPowerButtonSide / 2), 22, m_isOn ? 3.0 : 2.2, c);
    }
    blurImage(layer, int(std::lround(glow[1] * dpr / 2)));
    QPainter p(&result);
    p.drawImage(0, 0, layer);
  }
  result.setDevicePixelRatio(dpr);
  m_glow = result;
  m_glowColor = color;
  m_glowOn = m_isOn;
  m_glowDpr = dpr;
  return m_glow;
}

void CameraPiPPowerButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor color = currentStateColor();
  const QPointF centre = QRectF(rect()).center();
  QColor fill = color;
  fill.setAlphaF(color.alphaF() * (m_isOn ? 0.14f : 0.06f));
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawEllipse(centre, kPowerButtonSide / 2, kPowerButtonSide / 2);

  QColor ringColor = color;
  ringColor.setAlphaF(color.alphaF() * (m_isOn ? 0.55f : 0.38f));
  QPen ring(ringColor, m_isOn ? 2.5 : 1.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  ring.setMiterLimit(10);
  if (!m_isOn) ring.setDashPattern({4 / 1.5, 3 / 1.5});  // 4 on, 3 off in points
  p.setPen(ring);
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(centre, 21, 21);

  const qreal dpr = devicePixelRatioF();
  p.drawImage(QRectF(rect()).topLeft() + QPointF((width() - kPowerButtonSide) / 2, (height() - kPowerButtonSide) / 2),
              glowLayers(color, dpr));
  drawPowerGlyph(p, centre, 22, m_isOn ? 3.0 : 2.2, color);
  if (hasFocus()) {
    QPen focus(palette().highlight().color(), 2);
    p.setPen(focus);
    p.drawEllipse(centre, kPowerButtonSide / 2 - 1, kPowerButtonSide / 2 - 1);
  }
}
