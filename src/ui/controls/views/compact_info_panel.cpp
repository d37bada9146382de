#include "ui/controls/views/compact_info_panel.h"

#include "ui/theme/theme_paint.h"
#include "ui/theme/theme_symbol.h"
#include "ui/theme/theme_system_colors.h"
#include "ui/theme/views/themed_root.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

QColor compactPanelAlpha(QColor c, double a) {
  c.setAlphaF(float(c.alphaF() * a));
  return c;
}

bool compactPanelClassic(const QWidget* w) {
  return QuilloraUIThemes::definition(ThemeEnvironment::theme(w), ColorScheme::light).chromeProfile ==
         QuilloraUIThemeChromeProfile::classicDecorated;
}

// The header's symbol: plain under the essential icon mode, else a 26-point badge in the accent.
class CompactInfoPanelIcon : public QWidget {
 public:
  CompactInfoPanelIcon(const QString& name, const QColor& accent, QWidget* parent)
      : QWidget(parent), m_name(name), m_accent(accent) {
    setFixedSize(26, 26);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeContext ctx = ThemeEnvironment::context(this);
    if (ctx.d.effects.settingsIconMode == QuilloraSettingsIconMode::essential) {
      ThemeSymbol::paint(p, rect(), m_name, 12, ThemeSystemColors::secondary(ctx.scheme));
      return;
    }
    const bool classic = compactPanelClassic(this);
    QPainterPath circle;
    circle.addEllipse(QRectF(rect()));
    ThemePaint::fill(p, circle,
                     ThemePaint::diagonalGradient(rect(), {compactPanelAlpha(m_accent, classic ? 0.42 : 0.18),
                                                           compactPanelAlpha(m_accent, classic ? 0.16 : 0.05)}));
    ThemeSymbol::paint(p, rect(), m_name, 13, m_accent);
  }

 private:
  QString m_name;
  QColor m_accent;
};

// The title in the primary colour of the current appearance.
class CompactInfoPanelTitle : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPalette pal = palette();
    const QColor primary = ThemeSystemColors::primary(ThemeEnvironment::colorScheme(this));
    if (pal.color(QPalette::WindowText) != primary) {
      pal.setColor(QPalette::WindowText, primary);
      setPalette(pal);
    }
    QLabel::paintEvent(event);
  }
};

}  // namespace

CompactInfoPanel::CompactInfoPanel(const QString& title, const QString& icon, const QColor& accent, QWidget* content,
                                   QWidget* parent)
    : QWidget(parent), m_icon(icon), m_accent(accent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  m_header = new QWidget(this);
  auto* header = new QHBoxLayout(m_header);
  header->setContentsMargins(14, 11, 14, 10);
  header->setSpacing(10);
  if (!icon.isEmpty()) header->addWidget(new CompactInfoPanelIcon(icon, accent, m_header));
  m_title = new CompactInfoPanelTitle(title, m_header);
  m_title->setTextFormat(Qt::PlainText);
  m_title->setFont(themedFont(font(), 14, QFont::DemiBold));
  header->addWidget(m_title);
  header->addStretch(1);
  stack->addWidget(m_header);
  stack->addSpacing(1);  // the hairline
  m_content = new QVBoxLayout;
  m_content->setContentsMargins(14, 9, 14, 11);
  stack->addLayout(m_content);
  if (content) m_content->addWidget(content);
}

bool CompactInfoPanel::isClassic() const { return compactPanelClassic(this); }

QRectF CompactInfoPanel::hairlineRect() const { return {14, double(m_header->geometry().bottom() + 1), width() - 28.0, 1}; }

QColor CompactInfoPanel::fillColour() const {
  const ColorScheme scheme = ThemeEnvironment::colorScheme(this);
  const bool dark = scheme == ColorScheme::dark;
  if (isClassic()) return compactPanelAlpha(m_accent, dark ? 0.16 : 0.11);
  return compactPanelAlpha(ThemeSystemColors::controlBackground(scheme), dark ? 0.70 : 0.82);
}

QColor CompactInfoPanel::shadowColour() const {
  const bool dark = ThemeEnvironment::colorScheme(this) == ColorScheme::dark;
  return isClassic() ? compactPanelAlpha(m_accent, dark ? 0.18 : 0.12) : atPercent(Qt::black, dark ? 4 : 7);
}

QColor CompactInfoPanel::surface() const {
  const QColor window = palette().color(QPalette::Window);
  const bool dark = ThemeEnvironment::colorScheme(this) == ColorScheme::dark;
  // The shadow lies under the whole panel, not only around it.
  const QColor under = ThemePaint::composited(window, dark ? Qt::black : Qt::white);
  return ThemePaint::composited(fillColour(), ThemePaint::composited(shadowColour(), under));
}

void CompactInfoPanel::keepSecondaryTextReadable() {
  // The content's secondary texts take the window's placeholder colour, made to read on the
  // window and a field; on the classic accent tint it may not: deepened until it reads on the
  // panel's own surface too (4.5:1, 7:1 under High Contrast).
  const ThemeContext ctx = ThemeEnvironment::context(this);
  const double ratio = ctx.profile() == QuilloraUIThemeChromeProfile::highContrast ? 7.0 : 4.5;
  const QColor ground = surface();
  QColor wanted = ThemePaint::composited(themedPalette(ctx).color(QPalette::PlaceholderText), ground);
  if (ThemePaint::contrastRatio(wanted, ground) < ratio) wanted = ThemePaint::readableText(wanted, ground, ratio);
  if (palette().color(QPalette::PlaceholderText) == wanted) return;
  QPalette pal = palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
    pal.setColor(group, QPalette::PlaceholderText, wanted);
  setPalette(pal);
}

void CompactInfoPanel::paintEvent(QPaintEvent*) {
  keepSecondaryTextReadable();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const ColorScheme scheme = ThemeEnvironment::colorScheme(this);
  const bool dark = scheme == ColorScheme::dark;
  const bool classic = isClassic();
  const QRectF panel = QRectF(rect()).adjusted(0, 0, 0, -1);
  const QPainterPath shape = ThemePaint::roundedRect(panel, 12);
  ThemePaint::shadow(p, shape, shadowColour(), classic ? 5 : 3, 0, 1);
  ThemePaint::fill(p, shape, fillColour());
  if (classic) {
    ThemePaint::innerStroke(p, panel, 12, compactPanelAlpha(m_accent, dark ? 0.48 : 0.38), 1);
  } else {
    ThemePaint::innerStroke(p, panel, 12, compactPanelAlpha(ThemeSystemColors::separator(scheme), dark ? 0.42 : 0.55), 1);
  }
  const QColor hairline = classic ? compactPanelAlpha(m_accent, dark ? 0.22 : 0.28)
                                  : compactPanelAlpha(ThemeSystemColors::primary(scheme), dark ? 0.11 : 0.14);
  p.fillRect(hairlineRect(), hairline);
}
