#include "history_windows/recent_capture_frames.h"

#include "ui/theme/informational_card_theme_context.h"
#include "ui/theme/views/themed_root.h"

#include <QPainter>
#include <QPainterPath>

void RecentCaptureControlsCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const ThemeContext ctx = ThemeEnvironment::context(this);
  InformationalCardThemeContext::make(ctx.theme, ctx.scheme).cardBackground(p, rect(), m_accent, 8);
}

void RecentCaptureRoundedFrame::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), 8, 8);
  p.fillPath(path, m_fill.value_or(palette().color(QPalette::Base)));
}
