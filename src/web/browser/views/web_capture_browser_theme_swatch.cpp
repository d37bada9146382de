#include "web/browser/views/web_capture_browser_theme_swatch.h"

#include <QPainter>
#include <QPainterPath>

WebCaptureBrowserThemeSwatch::WebCaptureBrowserThemeSwatch(const WebCaptureBrowserTheme& theme, int size,
                                                           QWidget* parent)
    : QWidget(parent), m_theme(theme) {
  setFixedSize(size, size);
  setAccessibleName(theme.displayName);
}

void WebCaptureBrowserThemeSwatch::setTheme(const WebCaptureBrowserTheme& theme) {
  m_theme = theme;
  setAccessibleName(theme.displayName);
  update();
}

void WebCaptureBrowserThemeSwatch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath shape;
  shape.addRoundedRect(r, r.width() * 0.22, r.width() * 0.22);
  p.setClipPath(shape);
  p.fillRect(r, m_theme.chrome.navigationBarBackground.toColor());
  p.fillRect(QRectF(r.left(), r.top(), r.width(), r.height() * 0.4), m_theme.chrome.tabStripBackground.toColor());
  p.setClipping(false);
  const double dot = r.width() * 0.28;
  p.setPen(Qt::NoPen);
  p.setBrush(m_theme.chrome.accent.toColor());
  p.drawEllipse(QRectF(r.center().x() - dot / 2, r.top() + r.height() * 0.6, dot, dot));
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(128, 128, 128, 77), 1));
  p.drawPath(shape);
}
