#include "app/quit_protection/views/quit_protection_overlay.h"

#include "notifications/notification_helper.h"
#include "app/quit_protection/quit_decision.h"
#include "platform/capture/capture_exclusion_registry.h"
#include "recording/overlays/views/floating_overlay_window.h"
#include "settings/store/app_settings.h"
#include "platform/desktop/x11_application_connection.h"
#include "ui/theme/theme_context.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/theme_symbol.h"
#include "ui/theme/views/themed_root.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

QuitProtectionOverlay* QuitProtectionOverlay::show(const QString& reason) {
  return show(reason, AppSettings::shared(), NotificationHelper::shared());
}

QuitProtectionOverlay* QuitProtectionOverlay::show(const QString& reason, AppSettings& settings,
                                                   NotificationHelper& notifications) {
  if (!settings.enableQuitProtectionOverlay()) return nullptr;
  auto* overlay = new QuitProtectionOverlay(reason, settings);
  overlay->QWidget::show();
  overlay->raise();
  // The banner goes through the one notification path: logged first, shown when permitted.
  notifications.showNotification(overlay->title(), reason, true);
  return overlay;
}

QuitProtectionOverlay::QuitProtectionOverlay(const QString& reason, AppSettings& settings)
    : QWidget(nullptr), m_reason(reason), m_settings(settings) {
  setAttribute(Qt::WA_DeleteOnClose);
  FloatingOverlayWindow::configure(this, QStringLiteral("QuitProtectionOverlay"), CaptureExclusionRegistry::shared(),
                                   {.transparentForInput = true});
  setWindowTitle(QStringLiteral("Quit Blocked"));
  // Without a compositing manager a see-through window shows black where nothing is drawn.
  m_translucent = QGuiApplication::platformName() != QLatin1String("xcb") || X11ApplicationConnection::compositingManagerRunning();
  if (!m_translucent) setAttribute(Qt::WA_TranslucentBackground, false);
  setFixedSize(kWidth, kHeight);
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->geometry().center() - QPoint(kWidth / 2, kHeight / 2));

  // The title and colour follow the theme and the colour-vision modes while it is up.
  connect(&m_settings, &AppSettings::settingChanged, this, [this] { update(); });

  m_dismissTimer = new QTimer(this);
  m_dismissTimer->setSingleShot(true);
  const double seconds = settings.quitProtectionOverlayDuration();
  m_dismissTimer->setInterval(std::isfinite(seconds) && seconds > 0 ? int(std::min(seconds, 86400.0) * 1000) : 0);
  connect(m_dismissTimer, &QTimer::timeout, this, &QuitProtectionOverlay::dismiss);
  m_dismissTimer->start();

  m_fadeIn = new QVariantAnimation(this);
  m_fadeIn->setDuration(kFadeMs);
  m_fadeIn->setStartValue(0.0);
  m_fadeIn->setEndValue(1.0);
  m_fadeIn->setEasingCurve(QEasingCurve::OutCubic);
  connect(m_fadeIn, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    m_contentOpacity = value.toDouble();
    update();
  });
}

QString QuitProtectionOverlay::title() const { return QuitDecision::blockedTitle(m_settings); }

QString QuitProtectionOverlay::dismissText() const {
  return QuitDecision::autoDismissText(m_settings.quitProtectionOverlayDuration());
}

void QuitProtectionOverlay::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (m_fadeIn->state() != QAbstractAnimation::Running && m_contentOpacity == 0) m_fadeIn->start();
}

void QuitProtectionOverlay::dismiss() {
  if (m_dismissing) return;
  m_dismissing = true;
  auto* fade = new QPropertyAnimation(this, "windowOpacity", this);
  fade->setDuration(kFadeMs);
  fade->setStartValue(windowOpacity());
  fade->setEndValue(0.0);
  connect(fade, &QPropertyAnimation::finished, this, &QWidget::close);
  fade->start();
}

namespace {

QFont overlayFont(const QFont& base, int pixels, bool bold) {
  QFont f = base;
  f.setPixelSize(pixels);
  f.setBold(bold);
  return f;
}

// The theme's warning colour, darkened (hue kept) until white text reads on it at 4.5:1, 7:1
// under high contrast, also where it is drawn see-through over white.
QColor readableWarning(const ThemeContext& ctx, double alpha) {
  const double ratio = ctx.profile() == QuilloraUIThemeChromeProfile::highContrast ? 7.0 : 4.5;
  QColor fill = ctx.k.warning;
  fill.setAlphaF(alpha);
  for (int i = 0; i < 60 && ThemePaint::contrastRatio(Qt::white, ThemePaint::composited(fill, Qt::white)) < ratio + 0.1; ++i)
    fill = QColor::fromHslF(std::max(0.0f, fill.hslHueF()), fill.hslSaturationF(), fill.lightnessF() * 0.95, alpha);
  return fill;
}

}  // namespace

QuitProtectionOverlay::Layout QuitProtectionOverlay::layout() const {
  Layout l;
  l.card = m_translucent ? QRectF(0, 0, 350, 140).translated((width() - 350) / 2.0, (height() - 140) / 2.0)
                               .intersected(QRectF(rect()).adjusted(4, 4, -4, -4))
                         : QRectF(rect());
  const QRectF inner = l.card.adjusted(20, 12, -20, -12);
  const QFontMetricsF titleMetrics(overlayFont(font(), 18, true)), bodyMetrics(overlayFont(font(), 13, false)),
      captionMetrics(overlayFont(font(), 11, false));
  const double total = titleMetrics.height() + bodyMetrics.height() + captionMetrics.height() + 2 * 8;
  double y = inner.center().y() - total / 2;
  const double symbolSide = titleMetrics.height();
  const double titleWidth = titleMetrics.horizontalAdvance(title());
  const double left = inner.center().x() - (symbolSide + 8 + titleWidth) / 2;
  l.symbol = QRectF(left, y, symbolSide, symbolSide);
  l.title = QRectF(left + symbolSide + 8, y, titleWidth + 1, titleMetrics.height());
  y += titleMetrics.height() + 8;
  l.reason = QRectF(inner.left(), y, inner.width(), bodyMetrics.height());
  y += bodyMetrics.height() + 8;
  l.countdown = QRectF(inner.left(), y, inner.width(), captionMetrics.height());
  return l;
}

void QuitProtectionOverlay::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const ThemeContext ctx = ThemeEnvironment::context(this);
  const Layout l = layout();
  if (!m_translucent) {
    // A plain card: every pixel drawn, at full strength from the first frame.
    p.fillRect(rect(), readableWarning(ctx, 1.0));
  } else {
    p.setOpacity(m_contentOpacity);
    QPainterPath shape;
    shape.addRoundedRect(l.card, 12, 12);
    // A soft shadow under the card, then the theme's warning colour.
    for (int i = 3; i >= 1; --i) {
      QPainterPath halo;
      halo.addRoundedRect(l.card.adjusted(-i, -i, i, i), 12 + i, 12 + i);
      p.fillPath(halo, QColor(0, 0, 0, 28));
    }
    p.fillPath(shape, readableWarning(ctx, 0.95));
  }
  ThemeSymbol::paint(p, l.symbol, QuitDecision::blockedSymbol(m_settings), l.symbol.height() * 0.8, Qt::white);
  const QFont bodyFont = overlayFont(font(), 13, false);
  p.setPen(Qt::white);
  p.setFont(overlayFont(font(), 18, true));
  p.drawText(l.title, Qt::AlignLeft | Qt::AlignVCenter, title());
  p.setFont(bodyFont);
  p.drawText(l.reason, Qt::AlignCenter, QFontMetricsF(bodyFont).elidedText(m_reason, Qt::ElideRight, l.reason.width() - 16));
  p.setFont(overlayFont(font(), 11, false));
  p.drawText(l.countdown, Qt::AlignCenter, dismissText());
}
