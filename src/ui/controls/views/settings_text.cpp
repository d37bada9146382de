#include "ui/controls/views/settings_text.h"

#include "ui/theme/theme_paint.h"
#include "ui/theme/theme_symbol.h"
#include "ui/theme/theme_system_colors.h"
#include "ui/theme/views/themed_root.h"

#include <QEvent>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

QFont settingsFont(const QFont& base, SettingsTextStyle style, QFont::Weight weight) {
  double size = 13;
  switch (style) {
    case SettingsTextStyle::title3: size = 15; break;
    case SettingsTextStyle::headerTitle: size = 17; break;
    case SettingsTextStyle::body: size = 13; break;
    case SettingsTextStyle::callout: size = 12; break;
    case SettingsTextStyle::subheadline: size = 11; break;
    case SettingsTextStyle::caption: size = 10; break;
  }
  return themedFont(base, size, weight);
}

SettingsText::SettingsText(const QString& text, SettingsTextStyle style, QFont::Weight weight, Tone tone,
                           QWidget* parent)
    : QLabel(parent), m_tone(tone) {
  setTextFormat(Qt::PlainText);
  setText(text);
  setWordWrap(true);
  setFont(settingsFont(font(), style, weight));
  // A new policy drops the height-for-width flag word wrapping set: without it layouts give the
  // label the height of its unwrapped line and cut the rest.
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  applyColor();
}

void SettingsText::setFixedColor(const QColor& color) {
  m_fixed = color;
  applyColor();
}

QColor SettingsText::textColor() const {
  if (m_fixed) return *m_fixed;
  const ColorScheme scheme = ThemeEnvironment::colorScheme(this);
  switch (m_tone) {
    case Tone::primary: return ThemeSystemColors::primary(scheme);
    case Tone::secondary: {
      const QColor secondary = ThemeSystemColors::secondary(scheme);
      if (ThemeEnvironment::theme(this) != QuilloraUITheme::highContrast) return secondary;
      // High Contrast asks 7:1 of every text; the desktop's secondary grey gives 6.6:1 on the
      // lighter of its dark surfaces (a panel, a card): lightened until it reads on each of them.
      const ThemeContext ctx = ThemeEnvironment::context(this);
      const QColor window = ThemePaint::composited(ctx.d.colors.windowBackground, Qt::black);
      const QColor card = ThemePaint::composited(ctx.d.colors.cardBackground, window);
      QColor readable = ThemePaint::composited(secondary, window);
      for (const QColor& surface : {ThemeSystemColors::windowBackground(scheme), card, window})
        if (ThemePaint::contrastRatio(readable, surface) < 7.0) readable = ThemePaint::readableText(readable, surface, 7.0);
      return readable;
    }
    case Tone::tertiary: {
      QColor c = ThemeSystemColors::primary(scheme);
      c.setAlphaF(0.26f);
      return c;
    }
  }
  return ThemeSystemColors::primary(scheme);
}

void SettingsText::applyColor() {
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, textColor());
  setPalette(pal);
}

int SettingsText::heightForWidth(int width) const {
  if (text() != m_measuredText || contentsMargins() != m_measuredMargins) {
    for (MeasuredHeight& measured : m_measured) measured = {};
    m_measuredText = text();
    m_measuredMargins = contentsMargins();
  }
  for (const MeasuredHeight& measured : m_measured)
    if (measured.width == width) return measured.height;
  const int height = QLabel::heightForWidth(width);
  m_measured[m_nextMeasured] = {width, height};
  m_nextMeasured = (m_nextMeasured + 1) % kMeasuredWidths;
  return height;
}

bool SettingsText::event(QEvent* event) {
  // What the text's height depends on besides its words.
  switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::ContentsRectChange:
    case QEvent::LayoutDirectionChange:
      for (MeasuredHeight& measured : m_measured) measured = {};
      break;
    default: break;
  }
  // Also on every showing: a label measured (and so polished) before it was placed in its
  // window took the colour of no theme.
  if (event->type() == ThemedRoot::themeChangeEventType() || event->type() == QEvent::Polish ||
      event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
    applyColor();
  return QLabel::event(event);
}

SettingsSymbol::SettingsSymbol(const QString& name, double frameWidth, LookProvider look, QWidget* parent)
    : QWidget(parent), m_name(name), m_frameWidth(frameWidth), m_look(std::move(look)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SettingsSymbol::setSymbolName(const QString& name) {
  if (name == m_name) return;
  m_name = name;
  update();
}

QSize SettingsSymbol::sizeHint() const {
  const Look l = look();
  return {int(std::ceil(m_frameWidth)), int(std::ceil(std::max(l.pointSize * 1.3, 16.0)))};
}

void SettingsSymbol::paintEvent(QPaintEvent*) {
  const Look l = look();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (ThemeSymbol::paint(p, QRectF(rect()), m_name, l.pointSize, l.color)) return;
  // The few symbols the rows cannot do without are drawn by hand where the icon theme lacks them.
  const QPointF c = QRectF(rect()).center();
  const double s = l.pointSize * 0.32;
  QPen pen(l.color, std::max(1.2, l.pointSize / 8), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  if (m_name == QLatin1String("chevron.down")) {
    p.drawPolyline(QPolygonF({c + QPointF(-s, -s / 2), c + QPointF(0, s / 2), c + QPointF(s, -s / 2)}));
  } else if (m_name == QLatin1String("chevron.right")) {
    p.drawPolyline(QPolygonF({c + QPointF(-s / 2, -s), c + QPointF(s / 2, 0), c + QPointF(-s / 2, s)}));
  } else if (m_name == QLatin1String("questionmark.circle")) {
    const double r = l.pointSize * 0.5;
    p.drawEllipse(c, r, r);
    QFont f = font();
    f.setPixelSize(std::max(1, int(l.pointSize * 0.7)));
    f.setWeight(QFont::DemiBold);
    p.setFont(f);
    p.drawText(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), Qt::AlignCenter, QStringLiteral("?"));
  }
}
