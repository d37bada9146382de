#include "ui/controls/views/professional_section_chrome.h"

#include "ui/theme/theme_card_chrome.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/theme_system_colors.h"
#include "ui/theme/views/themed_root.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

using SectionChromeProfile = QuilloraUIThemeChromeProfile;

namespace {
bool sectionChromeUsesModernGlow(const ThemeContext& ctx) {
  return ctx.d.effects.usesGradients && ctx.profile() == SectionChromeProfile::modernDecorated;
}
QColor sectionChromeAlpha(QColor c, double a) {
  c.setAlphaF(float(c.alphaF() * a));
  return c;
}
}  // namespace

ProfessionalSectionChrome::ProfessionalSectionChrome(QWidget* content, QWidget* parent) : QWidget(parent) {
  auto* stack = new QVBoxLayout(this);
  stack->setSpacing(0);
  updateMargins();
  if (content) setContent(content);
}

void ProfessionalSectionChrome::setContent(QWidget* content) {
  if (m_content) {
    layout()->removeWidget(m_content);
    m_content->deleteLater();
  }
  m_content = content;
  if (content) layout()->addWidget(content);
}

QMarginsF ProfessionalSectionChrome::shadowRoom(const ThemeContext& ctx) {
  if (sectionChromeUsesModernGlow(ctx)) return {3, 2, 3, 4};
  return themeShadowExtent(ctx.d.shadows);
}

void ProfessionalSectionChrome::updateMargins() {
  m_room = shadowRoom(ThemeEnvironment::context(this));
  layout()->setContentsMargins(int(std::ceil(m_room.left())) + 18, int(std::ceil(m_room.top())) + 14,
                               int(std::ceil(m_room.right())) + 18, int(std::ceil(m_room.bottom())) + 14);
}

QRectF ProfessionalSectionChrome::cardRect() const {
  return QRectF(rect()).adjusted(std::ceil(m_room.left()), std::ceil(m_room.top()), -std::ceil(m_room.right()),
                                 -std::ceil(m_room.bottom()));
}

bool ProfessionalSectionChrome::event(QEvent* event) {
  if (event->type() == ThemedRoot::themeChangeEventType() || event->type() == QEvent::Polish) updateMargins();
  return QWidget::event(event);
}

void ProfessionalSectionChrome::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  paintCard(p, cardRect(), ThemeEnvironment::context(this));
}

void ProfessionalSectionChrome::paintCard(QPainter& p, const QRectF& card, const ThemeContext& ctx) {
  const QuilloraUIThemeDefinition& d = ctx.d;
  const bool dark = ctx.dark();
  const QPainterPath shape = ThemePaint::roundedRect(card, kCornerRadius);
  // Shadows first, behind the card.
  if (sectionChromeUsesModernGlow(ctx)) ThemePaint::shadow(p, shape, atPercent(Qt::black, dark ? 4 : 6), 2, 0, 1);
  else applyThemeShadows(p, shape, d.shadows, d.colors.accent);

  switch (ctx.profile()) {
    case SectionChromeProfile::essentialOutline:
      ThemePaint::fill(p, shape, d.colors.windowBackground);
      ThemePaint::innerStroke(p, card, kCornerRadius, d.colors.border, d.borders.cardStrokeWidth);
      return;
    case SectionChromeProfile::folioEditorial:
      ThemePaint::fill(p, shape, sectionChromeAlpha(d.colors.accent, 0.06));
      ThemePaint::innerStroke(p, card, kCornerRadius, d.colors.border, d.borders.insetStrokeWidth);
      return;
    case SectionChromeProfile::terraceLayered:
      ThemePaint::fill(p, shape, dark ? QColor::fromRgbF(0.110f, 0.106f, 0.098f) : QColor::fromRgbF(0.929f, 0.918f, 0.894f));
      ThemePaint::innerStroke(p, card, kCornerRadius,
                              dark ? QColor::fromRgbF(0.227f, 0.220f, 0.208f) : QColor::fromRgbF(0.784f, 0.769f, 0.737f),
                              d.borders.insetStrokeWidth);
      return;
    default: break;
  }
  if (sectionChromeUsesModernGlow(ctx)) {
    const QColor control = ThemeSystemColors::controlBackground(ctx.scheme);
    ThemePaint::fill(p, shape, ThemePaint::diagonalGradient(card, {control, sectionChromeAlpha(control, 0.8)}));
    ThemePaint::stroke(p, shape, sectionChromeAlpha(ThemeSystemColors::separator(ctx.scheme), dark ? 0.5 : 0.65), 1);
    return;
  }
  ThemePaint::fill(p, shape, d.colors.cardBackground);
  ThemePaint::innerStroke(p, card, kCornerRadius, d.colors.border, 1);
}
