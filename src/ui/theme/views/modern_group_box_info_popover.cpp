#include "ui/theme/views/modern_group_box_info_popover.h"

#include "platform/desktop/x11_application_connection.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/theme_system_colors.h"
#include "ui/theme/views/themed_root.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace {
constexpr int kPopoverPadding = 16;
constexpr double kPopoverRadius = 12;
// The subheadline text style.
constexpr double kSubheadlineSize = 11;
}  // namespace

ModernGroupBoxInfoPopoverContent::ModernGroupBoxInfoPopoverContent(const QString& sectionTitle, const QString& text,
                                                                   QWidget* parent)
    : QWidget(parent), m_title(new QLabel(sectionTitle, this)), m_text(new QLabel(text, this)) {
  // Plain text: an explanation never becomes markup or a link.
  m_title->setTextFormat(Qt::PlainText);
  m_text->setTextFormat(Qt::PlainText);
  m_text->setWordWrap(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kPopoverPadding, kPopoverPadding, kPopoverPadding, kPopoverPadding);
  layout->setSpacing(10);
  layout->addWidget(m_title);
  layout->addWidget(m_text);
  fit();
}

void ModernGroupBoxInfoPopoverContent::fit() {
  const ColorScheme scheme = ThemeEnvironment::colorScheme(this);
  m_title->setFont(themedFont(font(), 13, QFont::DemiBold));
  m_text->setFont(themedFont(font(), kSubheadlineSize, QFont::Normal));
  QPalette titlePalette = m_title->palette(), textPalette = m_text->palette();
  titlePalette.setColor(QPalette::WindowText, ThemeSystemColors::primary(scheme));
  textPalette.setColor(QPalette::WindowText, ThemeSystemColors::secondary(scheme));
  m_title->setPalette(titlePalette);
  m_text->setPalette(textPalette);
  // As wide as the longer line wants, never wider than 300; then as tall as the wrapped text.
  const double natural = std::max(QFontMetricsF(m_title->font()).horizontalAdvance(m_title->text()),
                                  QFontMetricsF(m_text->font()).horizontalAdvance(m_text->text()));
  const int width = std::min(kMaximumWidth, int(std::ceil(natural)) + 2 * kPopoverPadding + 2);
  setFixedWidth(width);
  setFixedHeight(layout()->heightForWidth(width));
}

bool ModernGroupBoxInfoPopoverContent::event(QEvent* event) {
  if (event->type() == ThemedRoot::themeChangeEventType()) fit();
  return QWidget::event(event);
}

void ModernGroupBoxInfoPopoverContent::paintEvent(QPaintEvent*) {
  const ThemeContext ctx = ThemeEnvironment::context(this);
  QPainter p(this);
  const QRectF r = rect();
  if (!window()->testAttribute(Qt::WA_TranslucentBackground)) {
    // A plain card: square and at full strength, every pixel drawn, where nothing shows through.
    p.fillRect(rect(), ctx.d.effects.usesBlur ? ctx.d.colors.windowBackground : ctx.d.colors.cardBackground);
    p.setPen(QPen(ctx.d.colors.border, 1));
    p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
    return;
  }
  p.setRenderHint(QPainter::Antialiasing);
  // No blur behind windows here: the regular material is the window colour, slightly see-through.
  const QColor surface = ctx.d.effects.usesBlur ? atPercent(ctx.d.colors.windowBackground, 92) : ctx.d.colors.cardBackground;
  ThemePaint::fill(p, ThemePaint::roundedRect(r, kPopoverRadius), surface);
  ThemePaint::innerStroke(p, r, kPopoverRadius, ctx.d.colors.border, 1);
}

ModernGroupBoxInfoPopover::ModernGroupBoxInfoPopover(const QString& sectionTitle, const QString& text, QWidget* anchor)
    : QWidget(anchor, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint), m_anchor(anchor) {
  // Without a compositing manager a see-through window shows black where nothing is drawn: the
  // content then draws a plain card instead.
  setAttribute(Qt::WA_TranslucentBackground, QGuiApplication::platformName() != QLatin1String("xcb") ||
                                                 X11ApplicationConnection::compositingManagerRunning());
  setAttribute(Qt::WA_DeleteOnClose);
  // A click on the button that opened it only closes it.
  setAttribute(Qt::WA_NoMouseReplay);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_content = new ModernGroupBoxInfoPopoverContent(sectionTitle, text, this);
  layout->addWidget(m_content);
}

void ModernGroupBoxInfoPopover::showBelowAnchor() {
  m_content->fit();
  adjustSize();
  QPoint at = m_anchor->mapToGlobal(QPoint(m_anchor->width() / 2 - width() / 2, m_anchor->height() + 4));
  if (const QScreen* screen = m_anchor->screen()) {
    const QRect area = screen->availableGeometry();
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
    if (at.y() + height() > area.bottom()) at.setY(m_anchor->mapToGlobal(QPoint(0, 0)).y() - height() - 4);
  }
  move(at);
  show();
}

void ModernGroupBoxInfoPopover::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  emit closed();
}
