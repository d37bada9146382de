#include "recording/overlays/views/recording_controls_help_popover.h"

#include "recording/overlays/views/floating_overlay_window.h"
#include "ui/theme/views/themed_root.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>
#include <utility>

namespace {

double cornerRadius(const ThemeContext& ctx) { return ctx.theme == QuilloraUITheme::highContrast ? 4 : 10; }

}  // namespace

RecordingControlsHelpPopover::RecordingControlsHelpPopover(QWidget* anchor, std::function<void()> onClosed)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      m_anchor(anchor),
      m_onClosed(std::move(onClosed)) {
  setObjectName(QStringLiteral("RecordingControlsHelpPopover"));
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_DeleteOnClose);
  if (AppSettings* settings = ThemeEnvironment::settings(anchor)) ThemedRoot::install(this, *settings);
  const ThemeContext ctx = ThemeEnvironment::context(anchor);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kInset, kInset, kInset, kInset);
  layout->setSpacing(6);
  auto* title = new QLabel(titleText(), this);
  title->setObjectName(QStringLiteral("title"));
  title->setTextFormat(Qt::PlainText);
  title->setFont(themedFont(font(), 13, QFont::DemiBold));
  title->setStyleSheet(QStringLiteral("color: %1;").arg(ctx.k.textPrimary.name(QColor::HexArgb)));
  auto* body = new QLabel(bodyText(), this);
  body->setObjectName(QStringLiteral("body"));
  body->setTextFormat(Qt::PlainText);
  body->setWordWrap(true);
  body->setFont(themedFont(font(), 12, QFont::Normal));
  body->setStyleSheet(QStringLiteral("color: %1;").arg(ctx.k.textSecondary.name(QColor::HexArgb)));
  body->setFixedWidth(kContentWidth);
  layout->addWidget(title);
  layout->addWidget(body);
  setAccessibleName(titleText() + QLatin1Char(' ') + bodyText());
  adjustSize();
  resize(qMax(kContentWidth + 2 * kInset, width()), qMax(80, height()));
  // Without a compositing manager the corners outside the card would show black.
  new RoundedCardCutter(this, cornerRadius(ctx));
}


QString RecordingControlsHelpPopover::titleText() { return QStringLiteral("Session bar"); }

QString RecordingControlsHelpPopover::bodyText() {
  return QStringLiteral(
      "This toolbar is not recorded. Pause, resume, or stop here; drag or resize as you like. The microphone icon "
      "is status only. Change the mic in Settings \u2192 Recording \u2192 Recording Target. Hide it in Settings "
      "\u2192 Appearance \u2192 Interface Theme \u2192 Settings Window & Menu\u2026 \u2192 What Appears in Recordings "
      "\u2192 Session bar.");
}

void RecordingControlsHelpPopover::presentAboveAnchor() {
  const QPoint anchorTop = m_anchor->mapToGlobal(QPoint(m_anchor->width() / 2, 0));
  QPoint origin(anchorTop.x() - width() / 2, anchorTop.y() - height() - 4);
  if (QScreen* screen = QGuiApplication::screenAt(anchorTop)) {
    const QRect v = screen->availableGeometry();
    // No room above: below the button instead.
    if (origin.y() < v.top()) origin.setY(m_anchor->mapToGlobal(QPoint(0, m_anchor->height())).y() + 4);
    origin.setX(qMin(qMax(origin.x(), v.left()), v.right() + 1 - width()));
  }
  move(origin);
  show();
}

void RecordingControlsHelpPopover::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const ThemeContext ctx = ThemeEnvironment::context(this);
  const double radius = cornerRadius(ctx);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  p.fillPath(shape, ctx.k.surface2);
  p.setPen(QPen(ctx.k.border, 1));
  p.drawPath(shape);
}

void RecordingControlsHelpPopover::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (auto closed = std::exchange(m_onClosed, nullptr)) closed();
  deleteLater();
}
