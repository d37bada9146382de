#include "settings_window/window/views/settings_window_in_window_tab_strip.h"

#include "settings_window/window/settings_tab_titles.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/theme_system_colors.h"
#include "ui/theme/views/themed_root.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kTrackPadding = 3;
constexpr int kButtonSpacing = 2;
constexpr int kBottomGap = 12;
constexpr double kFontSize = 11;
constexpr double kMinimumScale = 0.78;

QColor withOpacity(QColor color, double opacity) {
  color.setAlphaF(float(color.alphaF() * opacity));
  return color;
}

// One line in `font`, shrunk to at most 0.78 of its size before it is cut with an ellipsis.
void drawShrinkingLabel(QPainter& p, const QRectF& rect, const QString& text, QFont font, const QColor& color) {
  const double base = font.pixelSize() > 0 ? font.pixelSize() : kFontSize;
  double size = base;
  while (size > base * kMinimumScale) {
    font.setPixelSize(qMax(1, qRound(size)));
    if (QFontMetricsF(font).horizontalAdvance(text) <= rect.width()) break;
    size -= 0.5;
  }
  font.setPixelSize(qMax(1, qRound(qMax(size, base * kMinimumScale))));
  p.setFont(font);
  p.setPen(color);
  const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, rect.width());
  p.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, shown);
}

}  // namespace

SettingsWindowInWindowTabStripColors SettingsWindowInWindowTabStripColors::of(const ThemeContext& ctx) {
  SettingsWindowInWindowTabStripColors c;
  const bool light = ctx.scheme == ColorScheme::light;
  c.pillShadow = withOpacity(QColor(Qt::black), light ? 0.06 : 0.22);
  if (ctx.theme == QuilloraUITheme::highContrast) {
    c.trackFill = ctx.k.surface1;
    c.dividerColor = ctx.k.borderSubtle;
    c.selectedForeground = ctx.k.textPrimary;
    c.foreground = ctx.k.textSecondary;
    c.selectedUnderline = ctx.k.accent;
    return c;
  }
  const QColor separator = ThemeSystemColors::separator(ctx.scheme);
  c.trackFill = withOpacity(separator, light ? 0.22 : 0.34);
  c.dividerColor = withOpacity(separator, light ? 0.55 : 0.42);
  c.foreground = ThemeSystemColors::secondary(ctx.scheme);
  if (ctx.theme == QuilloraUITheme::terrace) {
    c.selectedForeground = Qt::white;
    c.selectedPillFill = ctx.k.accent;
  } else {
    c.selectedForeground = ctx.k.accent;
    c.selectedPillFill = ctx.k.selectedFill;
    c.selectedPillBorder = ctx.k.accent;
  }
  return c;
}

// One tab of the strip: its short title centred, the pill or bar when it is the selected one.
class SettingsWindowInWindowTabButton : public QAbstractButton {
 public:
  SettingsWindowInWindowTabButton(SettingsTab tab, SettingsWindowInWindowTabStrip* strip)
      : QAbstractButton(strip), m_tab(tab), m_strip(strip) {
    setObjectName(QStringLiteral("settingsStripTab_") + settingsTabRawValue(tab));
    setText(SettingsTabTitles::stripTitle(tab));
    setAccessibleName(tabAccessibilityTitle(tab));
    // Checkable so that assistive technology reads the selected one as such.
    setCheckable(true);
    setFocusPolicy(Qt::TabFocus);
  }
  SettingsTab tab() const { return m_tab; }
  bool isSelectedTab() const { return m_strip->selection() == m_tab; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeContext ctx = ThemeEnvironment::context(this);
    const auto colors = SettingsWindowInWindowTabStripColors::of(ctx);
    const bool selected = isSelectedTab();
    const QRectF frame = QRectF(rect());
    if (selected && colors.selectedPillFill) {
      const QPainterPath pill = ThemePaint::roundedRect(frame.adjusted(0, 0, 0, -0.5), 6);
      ThemePaint::shadow(p, pill, colors.pillShadow, 0.5, 0, 0.5);
      ThemePaint::fill(p, pill, *colors.selectedPillFill);
      if (colors.selectedPillBorder) ThemePaint::innerStroke(p, frame.adjusted(0, 0, 0, -0.5), 6, *colors.selectedPillBorder, 1);
    }
    QFont font = themedFont(this->font(), kFontSize, selected ? QFont::DemiBold : QFont::Medium);
    drawShrinkingLabel(p, frame.adjusted(4, 0, -4, 0), text(), font, selected ? colors.selectedForeground : colors.foreground);
    if (selected && colors.selectedUnderline) p.fillRect(QRectF(0, frame.height() - 2, frame.width(), 2), *colors.selectedUnderline);
  }

 private:
  SettingsTab m_tab;
  SettingsWindowInWindowTabStrip* m_strip;
};

SettingsWindowInWindowTabStrip::SettingsWindowInWindowTabStrip(SettingsTabBinding selection, QWidget* parent)
    : QWidget(parent), m_selection(std::move(selection)) {
  setObjectName(QStringLiteral("SettingsWindowInWindowTabStrip"));
  setAccessibleName(QStringLiteral("Settings tabs"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  for (SettingsTab tab : SettingsTabTitles::visibleTabs()) {
    auto* button = new SettingsWindowInWindowTabButton(tab, this);
    connect(button, &QAbstractButton::clicked, this, [this, tab] {
      m_selection.assign(tab);
      selectionDidChange();
    });
    m_buttons << button;
  }
  selectionDidChange();
}

QList<QAbstractButton*> SettingsWindowInWindowTabStrip::buttons() const {
  QList<QAbstractButton*> list;
  for (auto* button : m_buttons) list << button;
  return list;
}

QAbstractButton* SettingsWindowInWindowTabStrip::button(SettingsTab tab) const {
  for (auto* button : m_buttons)
    if (button->tab() == tab) return button;
  return nullptr;
}

void SettingsWindowInWindowTabStrip::selectionDidChange() {
  for (auto* button : m_buttons) {
    button->setChecked(button->isSelectedTab());
    button->update();
  }
  update();
}

QSize SettingsWindowInWindowTabStrip::sizeHint() const { return {7 * 90 + 2 * kSideInset, kTrackHeight + kBottomGap + 1}; }
QSize SettingsWindowInWindowTabStrip::minimumSizeHint() const { return {7 * 24 + 2 * kSideInset, kTrackHeight + kBottomGap + 1}; }

void SettingsWindowInWindowTabStrip::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layOutButtons();
}

void SettingsWindowInWindowTabStrip::layOutButtons() {
  const QRectF inner = QRectF(kSideInset, 0, width() - 2 * kSideInset, kTrackHeight)
                           .adjusted(kTrackPadding, kTrackPadding, -kTrackPadding, -kTrackPadding);
  const int count = int(m_buttons.size());
  const double each = (inner.width() - kButtonSpacing * (count - 1)) / count;
  for (int i = 0; i < count; ++i) {
    const double left = inner.left() + i * (each + kButtonSpacing);
    const QRect frame(QPoint(qRound(left), qRound(inner.top())), QPoint(qRound(left + each) - 1, qRound(inner.bottom()) - 1));
    m_buttons[i]->setGeometry(frame);
  }
}

void SettingsWindowInWindowTabStrip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const auto colors = SettingsWindowInWindowTabStripColors::of(ThemeEnvironment::context(this));
  const QRectF track(kSideInset, 0, width() - 2 * kSideInset, kTrackHeight);
  ThemePaint::fill(p, ThemePaint::roundedRect(track, 8), colors.trackFill);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.fillRect(QRectF(0, height() - 1, width(), 1), colors.dividerColor);
}
