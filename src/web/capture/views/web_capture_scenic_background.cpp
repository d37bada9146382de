#include "web/capture/views/web_capture_scenic_background.h"

#include "ui/theme/views/themed_root.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <algorithm>

WebCaptureScenicBackground::WebCaptureScenicBackground(const WebCaptureBrowserTheme& theme, QWidget* parent)
    : QWidget(parent) {
  setTheme(theme);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void WebCaptureScenicBackground::setTheme(const WebCaptureBrowserTheme& theme) {
  if (theme == m_theme && !m_picture.isNull()) return;
  m_theme = theme;
  m_picture = picture(theme);
  update();
}

QImage WebCaptureScenicBackground::picture(const WebCaptureBrowserTheme& theme) {
  return QImage(QStringLiteral(":/web/themes/") + theme.backgroundImageName + QStringLiteral(".jpg"));
}

std::pair<QColor, QColor> WebCaptureScenicBackground::scrimColors(const WebCaptureBrowserTheme& theme,
                                                                  ColorScheme scheme) {
  if (scheme == ColorScheme::dark) return {QColor::fromRgbF(0, 0, 0, 0.18f), QColor::fromRgbF(0, 0, 0, 0.72f)};
  return {theme.home.scrimTop.toColor(), theme.home.scrimBottom.toColor()};
}

QRectF WebCaptureScenicBackground::aspectFillRect(const QSizeF& image, const QRectF& target) {
  if (image.isEmpty()) return target;
  const double scale = std::max(target.width() / image.width(), target.height() / image.height());
  const QSizeF scaled(image.width() * scale, image.height() * scale);
  return QRectF(target.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
}

void WebCaptureScenicBackground::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF area = rect();
  painter.setClipRect(area);
  if (!m_picture.isNull()) {
    painter.drawImage(aspectFillRect(m_picture.size(), area), m_picture);
  } else {
    painter.fillRect(area, m_theme.chrome.navigationBarBackground.toColor());
  }
  const auto [top, bottom] = scrimColors(m_theme, ThemeEnvironment::colorScheme(this));
  QLinearGradient scrim(area.topLeft(), area.bottomLeft());
  scrim.setColorAt(0, top);
  scrim.setColorAt(0.5, Qt::transparent);
  scrim.setColorAt(1, bottom);
  painter.fillRect(area, scrim);
}

WebCaptureSwatchGeometry WebCaptureSwatchGeometry::forSize(double size) {
  WebCaptureSwatchGeometry g;
  g.cornerRadius = 0.22 * size;
  g.barHeight = std::max(6.0, 0.28 * size);
  g.barCornerRadius = 0.12 * size;
  g.dotDiameter = std::max(4.0, 0.16 * size);
  g.dotInset = std::max(3.0, 0.12 * size);
  return g;
}

WebCaptureBrowserThemeSwatch::WebCaptureBrowserThemeSwatch(const WebCaptureBrowserTheme& theme, double size,
                                                           QWidget* parent)
    : QWidget(parent), m_theme(theme), m_size(size), m_picture(WebCaptureScenicBackground::picture(theme)) {
  setFixedSize(sizeHint());
}

QSize WebCaptureBrowserThemeSwatch::sizeHint() const { return QSize(qCeil(m_size), qCeil(m_size)); }

void WebCaptureBrowserThemeSwatch::paintEvent(QPaintEvent*) {
  const WebCaptureSwatchGeometry g = WebCaptureSwatchGeometry::forSize(m_size);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF square(0, 0, m_size, m_size);
  QPainterPath outline;
  outline.addRoundedRect(square, g.cornerRadius, g.cornerRadius);
  painter.save();
  painter.setClipPath(outline);
  if (!m_picture.isNull()) {
    painter.drawImage(WebCaptureScenicBackground::aspectFillRect(m_picture.size(), square), m_picture);
  }
  const QRectF bar(0, m_size - g.barHeight, m_size, g.barHeight);
  painter.setPen(Qt::NoPen);
  painter.setBrush(m_theme.chrome.navigationBarBackground.toColor());
  painter.drawRoundedRect(bar, g.barCornerRadius, g.barCornerRadius);
  painter.setBrush(m_theme.chrome.accent.toColor());
  painter.drawEllipse(QRectF(g.dotInset, bar.center().y() - g.dotDiameter / 2, g.dotDiameter, g.dotDiameter));
  painter.restore();
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.3f), 1));
  painter.drawRoundedRect(square.adjusted(0.5, 0.5, -0.5, -0.5), g.cornerRadius, g.cornerRadius);
}
