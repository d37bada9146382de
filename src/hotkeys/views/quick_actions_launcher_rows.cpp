#include "hotkeys/views/quick_actions_launcher_rows.h"

#include "ui/kit/views/tools_kit_style.h"
#include "ui/kit/views/tools_label.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/theme_symbol.h"
#include "ui/theme/views/themed_root.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kPaddingX = 14;
constexpr int kPaddingY = 12;
constexpr int kSpacing = 14;
constexpr double kSymbolPoints = 16;
constexpr double kPlayPoints = 13;  // the body font's size

QColor withAlpha(QColor colour, double alpha) {
  colour.setAlphaF(float(colour.alphaF() * alpha));
  return colour;
}

}  // namespace

QuickActionsSectionHeader::QuickActionsSectionHeader(const QString& title, QWidget* parent)
    : ToolsSectionHeader(title, true, 0.5, parent) {
  makeReadable();
}

void QuickActionsSectionHeader::makeReadable() {
  const ThemeContext context = ThemeEnvironment::context(this);
  setColour(ThemePaint::readableText(context.k.textMuted, context.d.colors.windowBackground));
}

bool QuickActionsSectionHeader::event(QEvent* event) {
  if (event->type() == QEvent::Polish || event->type() == ThemedRoot::themeChangeEventType()) makeReadable();
  return ToolsSectionHeader::event(event);
}

QuickActionsCard::QuickActionsCard(QWidget* parent) : QWidget(parent) {}

void QuickActionsCard::paintEvent(QPaintEvent*) {
  const ThemeContext context = ThemeEnvironment::context(this);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(withAlpha(context.d.colors.cardBackground, 0.6));
  const QRectF area(rect());
  painter.drawRoundedRect(area, 10, 10);
  toolsStrokeInside(painter, area, 10, withAlpha(context.d.colors.primaryText, 0.08), 1);
}

QuickActionsRow::QuickActionsRow(const Content& content, QWidget* parent) : QAbstractButton(parent), m_content(content) {
  setObjectName(content.action);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setEnabled(!content.blocked);
  setAccessibleName(content.title + QStringLiteral(". Shortcut: ") + content.shortcut);
  setAccessibleDescription(content.blocked ? QStringLiteral("Unavailable while recording is active")
                                           : QStringLiteral("Run this action"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

  // The texts sit between the icon and the play symbol, which the row paints itself.
  auto* row = new QHBoxLayout(this);
  // Trailing: the play symbol (with its 2-point frame) after the spacer of at least 4, each set
  // apart by the row's spacing.
  row->setContentsMargins(kPaddingX + kIconDiameter + kSpacing, kPaddingY,
                          kPaddingX + int(kPlayPoints) + 2 + kSpacing + 4 + kSpacing, kPaddingY);
  row->setSpacing(0);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  const auto foreground = content.blocked ? ToolsLabel::Foreground::secondary : ToolsLabel::Foreground::primary;
  m_title = new ToolsLabel(content.title, ToolsTextStyle::body, QFont::Medium, foreground, this);
  m_title->setObjectName(QStringLiteral("quickActionTitle"));
  m_title->setElideMode(Qt::ElideRight);
  m_shortcut = new ToolsLabel(content.shortcut, ToolsTextStyle::caption, QFont::Normal,
                              ToolsLabel::Foreground::secondary, this);
  m_shortcut->setObjectName(QStringLiteral("quickActionShortcut"));
  m_shortcut->setElideMode(Qt::ElideRight);
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPixelSize(m_shortcut->font().pixelSize());
  m_shortcut->setFont(mono);
  for (ToolsLabel* label : {m_title, m_shortcut}) label->setAttribute(Qt::WA_TransparentForMouseEvents);
  texts->addWidget(m_title);
  texts->addWidget(m_shortcut);
  row->addLayout(texts, 1);
}

QSize QuickActionsRow::sizeHint() const {
  const QSize texts = layout() ? layout()->sizeHint() : QSize();
  return {texts.width(), std::max(texts.height(), kIconDiameter + 2 * kPaddingY)};
}

QSize QuickActionsRow::minimumSizeHint() const {
  const QSize texts = layout() ? layout()->minimumSize() : QSize();
  return {texts.width(), std::max(texts.height(), kIconDiameter + 2 * kPaddingY)};
}

bool QuickActionsRow::event(QEvent* event) {
  // The monospaced shortcut keeps its family when the kit restyles the label for a new theme.
  if (event->type() == ThemedRoot::themeChangeEventType()) {
    const bool handled = QAbstractButton::event(event);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(toolsFont(this, ToolsTextStyle::caption).pixelSize());
    m_shortcut->setFont(mono);
    return handled;
  }
  if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) update();
  return QAbstractButton::event(event);
}

void QuickActionsRow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    animateClick();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

void QuickActionsRow::paintEvent(QPaintEvent*) {
  const QuilloraSemanticThemeColors palette = toolsPalette(this);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area(rect());
  if (isEnabled() && (isDown() || underMouse())) painter.fillRect(area, isDown() ? palette.activeSurface : palette.hoverSurface);
  if (hasFocus()) {
    painter.setPen(QPen(palette.focusRing, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(area.adjusted(2, 2, -2, -2), 8, 8);
  }
  // The icon: the symbol on a circle of the section's colour (faint, and the symbol grey, when
  // the row is blocked).
  const QRectF circle(kPaddingX, (area.height() - kIconDiameter) / 2, kIconDiameter, kIconDiameter);
  painter.setPen(Qt::NoPen);
  painter.setBrush(withAlpha(m_content.colour, m_content.blocked ? 0.08 : 0.18));
  painter.drawEllipse(circle);
  const QColor symbolColour = m_content.blocked ? palette.textSecondary : m_content.colour;
  ThemeSymbol::paint(painter, circle, m_content.symbol, kSymbolPoints, symbolColour);
  const QRectF play(area.width() - kPaddingX - kPlayPoints - 2, (area.height() - kPlayPoints - 2) / 2, kPlayPoints + 2,
                    kPlayPoints + 2);
  ThemeSymbol::paint(painter, play, QStringLiteral("play.circle"), kPlayPoints,
                     m_content.blocked ? palette.textMuted : palette.textSecondary);
}
