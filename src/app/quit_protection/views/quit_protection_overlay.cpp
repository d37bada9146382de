#include "app/quit_protection/views/quit_protection_overlay.h"

#include "notifications/notification_helper.h"
#include "app/quit_protection/quit_decision.h"
#include "platform/capture/capture_exclusion_registry.h"
#include "recording/overlays/views/floating_overlay_window.h"
#include "settings/store/app_settings.h"
#include "ui/theme/theme_context.h"
#include "ui/theme/views/themed_root.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QVariantAnimation>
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

void QuitProtectionOverlay::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setOpacity(m_contentOpacity);
  const ThemeContext ctx = ThemeEnvironment::context(this);
  const QRectF card = QRectF(0, 0, 350, 140).translated((width() - 350) / 2.0, (height() - 140) / 2.0)
                          .intersected(QRectF(rect()).adjusted(4, 4, -4, -4));
  QPainterPath shape;
  shape.addRoundedRect(card, 12, 12);
  // A soft shadow under the card, then the theme's warning colour.
  for (int i = 3; i >= 1; --i) {
    QPainterPath halo;
    halo.addRoundedRect(card.adjusted(-i, -i, i, i), 12 + i, 12 + i);
    p.fillPath(halo, QColor(0, 0, 0, 28));
  }
  QColor fill = ctx.k.warning;
  fill.setAlphaF(0.95);
  p.fillPath(shape, fill);

  const QRectF inner = card.adjusted(20, 12, -20, -12);
  QFont titleFont = font();
  titleFont.setPixelSize(18);
  titleFont.setBold(true);
  QFont bodyFont = font();
  bodyFont.setPixelSize(13);
  QFont captionFont = font();
  captionFont.setPixelSize(11);
  const QFontMetricsF titleMetrics(titleFont), bodyMetrics(bodyFont), captionMetrics(captionFont);
  const QString reasonText = bodyMetrics.elidedText(m_reason, Qt::ElideRight, inner.width() - 16);
  const double total = titleMetrics.height() + bodyMetrics.height() + captionMetrics.height() + 2 * 8;
  double y = inner.center().y() - total / 2;
  auto line = [&](const QFont& f, const QFontMetricsF& m, const QString& text, double alpha) {
    p.setFont(f);
    QColor white(Qt::white);
    white.setAlphaF(alpha);
    p.setPen(white);
    p.drawText(QRectF(inner.left(), y, inner.width(), m.height()), Qt::AlignCenter, text);
    y += m.height() + 8;
  };
  line(titleFont, titleMetrics, title(), 1.0);
  line(bodyFont, bodyMetrics, reasonText, 0.9);
  line(captionFont, captionMetrics, dismissText(), 0.7);
}
