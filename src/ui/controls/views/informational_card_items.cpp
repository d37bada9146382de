#include "ui/controls/views/informational_card_items.h"

#include "ui/theme/informational_card_theme_context.h"
#include "ui/theme/theme_context.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/theme_symbol.h"
#include "ui/controls/views/informational_cards.h"
#include "ui/theme/theme_system_colors.h"
#include "ui/theme/views/themed_root.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace informational_items_detail {

InformationalCardThemeContext itemContext(const QWidget* widget) {
  return InformationalCardThemeContext::make(ThemeEnvironment::theme(widget), ThemeEnvironment::colorScheme(widget));
}

// The surface an item's text sits on: its card's (the nearest card it lies in; else one of the
// item's own colour).
QColor cardSurfaceOf(const QWidget* item, const InformationalCardThemeContext& ctx, const QColor& own) {
  for (const QWidget* w = item->parentWidget(); w; w = w->parentWidget())
    if (const auto* card = dynamic_cast<const InformationalCard*>(w)) return ctx.cardSurface(card->borderColor());
  return ctx.cardSurface(own);
}

QColor cardAccentOf(const QWidget* item, const QColor& own) {
  for (const QWidget* w = item->parentWidget(); w; w = w->parentWidget())
    if (const auto* card = dynamic_cast<const InformationalCard*>(w)) return card->borderColor();
  return own;
}

QColor figureGround(const QWidget* item, const InformationalCardThemeContext& ctx, const QColor& own, bool tile) {
  return tile ? ctx.metricSurface(own, cardAccentOf(item, own)) : cardSurfaceOf(item, ctx, own);
}

bool essentialMode(const InformationalCardThemeContext& ctx) {
  return ctx.definition.effects.settingsIconMode == QuilloraSettingsIconMode::essential;
}

QFont itemFont(const QFont& base, double size, QFont::Weight weight, double tracking = 0, bool monospaced = false) {
  QFont font = monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : base;
  font = themedFont(font, size, weight);
  if (tracking != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
  return font;
}

double advance(const InformationalTextRun& run) { return QFontMetricsF(run.font).horizontalAdvance(run.text); }
double lineHeight(const QFont& font) { return QFontMetricsF(font).height(); }

void drawRun(QPainter& p, const InformationalTextRun& run, const QRectF& rect) {
  p.setFont(run.font);
  p.setPen(QPen(run.brush, 1));
  p.drawText(rect, Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, run.text);
}

// What changes an item's measures: its theme's fonts and spacing. Showing too: an item measured
// before it joined its window (a guide page built later) took the measures of no theme, and no
// theme change follows to correct them.
bool remeasures(const QEvent* event) {
  const QEvent::Type type = event->type();
  return type == ThemedRoot::themeChangeEventType() || type == QEvent::FontChange || type == QEvent::Show;
}

constexpr double kTileHorizontalPadding = 8;
constexpr double kTileVerticalPadding = 6;
constexpr double kIconFrame = 20;
constexpr double kIconSpacing = 12;
constexpr double kRunSpacing = 3;

}  // namespace informational_items_detail

using namespace informational_items_detail;

// --- figure items -----------------------------------------------------------------------------

InformationalFigureItem::InformationalFigureItem(Spec spec, const QString& label, const QString& value,
                                                 const QColor& color, QWidget* parent)
    : QWidget(parent), m_spec(std::move(spec)), m_label(label), m_value(value), m_color(color) {
  setAttribute(Qt::WA_NoSystemBackground);
  setSizePolicy(m_spec.fillsWidth ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Fixed);
}

InformationalTextRun InformationalFigureItem::labelRun() const {
  const InformationalCardThemeContext ctx = itemContext(this);
  return {m_spec.labelUpperCase ? m_label.toUpper() : m_label,
          itemFont(font(), m_spec.labelSize, m_spec.labelWeight, m_spec.labelTracking),
          ThemeSystemColors::secondary(ctx.colorScheme)};
}

QBrush InformationalFigureItem::valueBrush(const QRectF& rect) const {
  const InformationalCardThemeContext ctx = itemContext(this);
  const QColor ground = figureGround(this, ctx, m_color, m_spec.tile);
  return m_spec.diagonalValueStyle ? ctx.accentEmphasisStyle(m_color, rect, ground)
                                   : ctx.accentValueStyle(m_color, rect, ground);
}

QList<InformationalTextRun> InformationalFigureItem::valueRuns() const {
  const QRectF rect = contentRect();
  QList<InformationalTextRun> runs{
      {m_value, itemFont(font(), m_spec.valueSize, m_spec.valueWeight, 0, m_spec.valueMonospaced), valueBrush(rect)}};
  if (m_spec.scoreSuffix) {
    const InformationalCardThemeContext ctx = itemContext(this);
    const QColor ground = figureGround(this, ctx, m_color, m_spec.tile);
    runs.append({tr("/100"), itemFont(font(), 10, QFont::Medium),
                 ctx.accentText(ThemePaint::composited(ThemeSystemColors::secondary(ctx.colorScheme), ground), ground)});
  }
  return runs;
}

InformationalTextRun InformationalFigureItem::fitted(InformationalTextRun run, double width,
                                                     std::optional<double> minimumScale) {
  if (!minimumScale || width <= 0) return run;
  const double full = advance(run);
  if (full > width) {
    const int size = run.font.pixelSize();
    const int smallest = std::max(1, int(std::lround(size * *minimumScale)));
    run.font.setPixelSize(std::max(smallest, int(std::floor(size * width / full))));
    run.text = QFontMetricsF(run.font).elidedText(run.text, Qt::ElideRight, width);
  }
  return run;
}

QSizeF InformationalFigureItem::contentSize(bool minimum) const {
  const InformationalTextRun label = labelRun();
  const QList<InformationalTextRun> values = valueRuns();
  double valueWidth = 0, valueHeight = 0;
  for (const InformationalTextRun& run : values) {
    valueWidth += advance(run) + (valueWidth > 0 ? kRunSpacing : 0);
    valueHeight = std::max(valueHeight, lineHeight(run.font));
  }
  double labelWidth = advance(label);
  // A limited line can give way down to a few characters.
  if (minimum && m_spec.labelMinimumScale) labelWidth = std::min(labelWidth, 24.0);
  if (minimum && m_spec.valueMinimumScale) valueWidth = std::min(valueWidth, 24.0);
  double width = std::max(labelWidth, valueWidth);
  double height = lineHeight(label.font) + m_spec.spacing + valueHeight;
  if (!m_spec.icon.isEmpty()) {
    width += kIconFrame + kIconSpacing;
    height = std::max(height, kIconFrame);
  }
  if (m_spec.tile) {
    width += 2 * kTileHorizontalPadding;
    height += 2 * kTileVerticalPadding;
  }
  return {std::ceil(width), std::ceil(height)};
}

QSize InformationalFigureItem::sizeHint() const { return contentSize(false).toSize(); }
QSize InformationalFigureItem::minimumSizeHint() const { return contentSize(true).toSize(); }

QRectF InformationalFigureItem::contentRect() const {
  QRectF r = rect();
  if (m_spec.tile) r.adjust(kTileHorizontalPadding, kTileVerticalPadding, -kTileHorizontalPadding, -kTileVerticalPadding);
  if (!m_spec.icon.isEmpty()) r.setLeft(r.left() + kIconFrame + kIconSpacing);
  return r;
}

void InformationalFigureItem::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const InformationalCardThemeContext ctx = itemContext(this);
  if (m_spec.tile) ctx.metricBackground(p, QRectF(rect()), m_color, 8);
  const QRectF content = contentRect();

  // The whole column is centred vertically in what the item is given.
  const InformationalTextRun label = fitted(labelRun(), content.width(), m_spec.labelMinimumScale);
  QList<InformationalTextRun> values = valueRuns();
  if (values.size() == 1) values[0] = fitted(values[0], content.width(), m_spec.valueMinimumScale);
  double valueHeight = 0;
  for (const InformationalTextRun& run : values) valueHeight = std::max(valueHeight, lineHeight(run.font));
  const double labelHeight = lineHeight(label.font);
  const double columnHeight = labelHeight + m_spec.spacing + valueHeight;
  const double top = content.top() + std::max(0.0, (content.height() - columnHeight) / 2);

  if (!m_spec.icon.isEmpty()) {
    const QuilloraSettingsIconMode mode = ctx.definition.effects.settingsIconMode;
    const double size = mode == QuilloraSettingsIconMode::essential ? 14 : mode == QuilloraSettingsIconMode::performance ? 15 : 16;
    QColor tint = m_color;
    if (mode == QuilloraSettingsIconMode::essential) tint = ThemeSystemColors::secondary(ctx.colorScheme);
    else tint.setAlphaF(tint.alphaF() * (mode == QuilloraSettingsIconMode::performance ? 0.9 : 0.8));
    const double frameLeft = content.left() - kIconSpacing - kIconFrame;
    const QRectF frame(frameLeft, top + (columnHeight - kIconFrame) / 2, kIconFrame, kIconFrame);
    // Leading in the plainer modes: the symbol's own box starts at the frame's edge.
    const QRectF box = mode == QuilloraSettingsIconMode::decorated
                           ? frame
                           : QRectF(frame.left(), frame.top() + (kIconFrame - size) / 2, size, size);
    ThemeSymbol::paint(p, box, m_spec.icon, size, tint);
  }

  drawRun(p, label, QRectF(content.left(), top, content.width(), labelHeight));
  double x = content.left();
  const double valueTop = top + labelHeight + m_spec.spacing;
  for (InformationalTextRun run : values) {
    const double width = std::min(advance(run), content.right() - x);
    const QRectF runRect(x, valueTop, std::max(0.0, width), valueHeight);
    drawRun(p, run, runRect);
    x += width + kRunSpacing;
  }
}

bool InformationalFigureItem::event(QEvent* event) {
  if (remeasures(event)) updateGeometry();
  return QWidget::event(event);
}

StatItem::StatItem(const QString& label, const QString& value, const QColor& color, QWidget* parent)
    : InformationalFigureItem(
          [] {
            Spec s;
            s.spacing = 6;
            s.labelSize = 11;
            s.labelWeight = QFont::DemiBold;
            s.labelUpperCase = true;
            s.labelTracking = 0.5;
            s.labelMinimumScale = 0.9;
            s.valueSize = 16;
            s.valueMinimumScale = 0.9;
            return s;
          }(),
          label, value, color, parent) {}

TechnicalSpecItem::TechnicalSpecItem(const QString& label, const QString& value, const QColor& color, QWidget* parent)
    : InformationalFigureItem(
          [] {
            Spec s;
            s.valueMonospaced = true;
            s.valueMinimumScale = 0.8;
            return s;
          }(),
          label, value, color, parent) {}

QualityPerformanceMetric::QualityPerformanceMetric(const QString& label, const QString& value, const QColor& color,
                                                   bool isScore, QWidget* parent)
    : InformationalFigureItem(
          [isScore] {
            Spec s;
            s.valueSize = isScore ? 14 : 12;
            s.scoreSuffix = isScore;
            s.tile = true;
            return s;
          }(),
          label, value, color, parent) {}

EnhancedStatItemWithIcon::EnhancedStatItemWithIcon(const QString& label, const QString& value, const QString& icon,
                                                   const QColor& color, QWidget* parent)
    : InformationalFigureItem(
          [icon] {
            Spec s;
            s.spacing = 2;
            s.labelSize = 11;
            s.labelWeight = QFont::Medium;
            s.labelUpperCase = true;
            s.labelTracking = 0.5;
            s.valueSize = 18;
            s.fillsWidth = false;
            s.diagonalValueStyle = true;
            s.icon = icon;
            return s;
          }(),
          label, value, color, parent) {}

// --- section lists ----------------------------------------------------------------------------

namespace informational_items_detail {

constexpr double kTitleSpacing = 8;
constexpr double kLineSpacing = 4;
constexpr double kIconMarkerWidth = 14;
constexpr double kDotMarkerWidth = 5;
constexpr double kBulletSide = 4;
constexpr double kBulletTopPadding = 4;

}  // namespace informational_items_detail

InformationalSectionList::InformationalSectionList(bool professional, const QString& title, const QStringList& items,
                                                   const QColor& color, QList<Row> rows, QWidget* parent)
    : QWidget(parent), m_professional(professional), m_title(title), m_items(items), m_color(color),
      m_rows(std::move(rows)) {
  setAttribute(Qt::WA_NoSystemBackground);
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

bool InformationalSectionList::essential() const { return essentialMode(itemContext(this)); }

InformationalTextRun InformationalSectionList::titleRun() const {
  const InformationalCardThemeContext ctx = itemContext(this);
  const QFont titleFont = itemFont(font(), 11, QFont::Bold, m_professional ? 0.6 : 0.5);
  if (m_professional) {
    const QRectF line(0, 0, QFontMetricsF(titleFont).horizontalAdvance(m_title), lineHeight(titleFont));
    return {m_title, titleFont, ctx.accentValueStyle(m_color, line, cardSurfaceOf(this, ctx, m_color))};
  }
  return {m_title.toUpper(), titleFont,
          essential() ? ThemeSystemColors::secondary(ctx.colorScheme) : ctx.accentText(m_color, cardSurfaceOf(this, ctx, m_color))};
}

QColor InformationalSectionList::markerColor(const Row&) const {
  return essential() ? ThemeSystemColors::secondary(itemContext(this).colorScheme) : m_color;
}

QColor InformationalSectionList::textColor() const {
  const InformationalCardThemeContext ctx = itemContext(this);
  return m_professional ? ctx.definition.colors.primaryText : ThemeSystemColors::primary(ctx.colorScheme);
}

QFont InformationalSectionList::lineFont() const { return itemFont(font(), 12, QFont::Normal); }
double InformationalSectionList::rowSpacing() const { return m_professional ? 8 : 6; }

double InformationalSectionList::markerWidth() const { return m_professional ? kBulletSide : kDotMarkerWidth; }

QStringList InformationalSectionList::wrappedLines(const QString& text, double width) const {
  const QFont font = lineFont();
  if (text.isEmpty()) return {QString()};
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  QStringList lines;
  int secondStart = -1;
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(std::max(1.0, width));
    if (lines.size() == 1) {
      secondStart = line.textStart();
      break;
    }
    lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
  }
  layout.endLayout();
  if (secondStart >= 0)
    lines.append(QFontMetricsF(font).elidedText(text.mid(secondStart).trimmed(), Qt::ElideRight, std::max(1.0, width)));
  return lines;
}

int InformationalSectionList::heightForWidth(int width) const {
  const InformationalTextRun title = titleRun();
  double height = lineHeight(title.font);
  const double lh = lineHeight(lineFont());
  for (qsizetype i = 0; i < m_rows.size(); ++i) {
    const Row& row = m_rows[i];
    const double marker = row.icon ? kIconMarkerWidth : markerWidth();
    const double lines = wrappedLines(row.text, width - marker - rowSpacing()).size();
    height += (i == 0 ? kTitleSpacing : kLineSpacing) + lines * lh;
  }
  return int(std::ceil(height));
}

QSize InformationalSectionList::sizeHint() const {
  double width = QFontMetricsF(titleRun().font).horizontalAdvance(titleRun().text);
  for (const Row& row : m_rows)
    width = std::max(width, (row.icon ? kIconMarkerWidth : markerWidth()) + rowSpacing() +
                                QFontMetricsF(lineFont()).horizontalAdvance(row.text));
  const int w = int(std::ceil(std::min(width, 320.0)));
  return {w, heightForWidth(w)};
}

void InformationalSectionList::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const InformationalTextRun title = titleRun();
  const double titleHeight = lineHeight(title.font);
  drawRun(p, title, QRectF(0, 0, width(), titleHeight));

  const QFont font = lineFont();
  const double lh = lineHeight(font);
  double y = titleHeight;
  for (qsizetype i = 0; i < m_rows.size(); ++i) {
    const Row& row = m_rows[i];
    y += i == 0 ? kTitleSpacing : kLineSpacing;
    const double marker = row.icon ? kIconMarkerWidth : markerWidth();
    const QStringList lines = wrappedLines(row.text, width() - marker - rowSpacing());
    const QColor markerTint = markerColor(row);
    if (m_professional) {
      const QRectF outer(0, y + kBulletTopPadding, kBulletSide, kBulletSide);
      QColor halo = markerTint;
      halo.setAlphaF(halo.alphaF() * 0.3);
      p.setPen(Qt::NoPen);
      p.setBrush(halo);
      p.drawEllipse(outer);
      p.setBrush(markerTint);
      p.drawEllipse(QRectF(outer.center() - QPointF(1.5, 1.5), QSizeF(3, 3)));
    } else if (row.icon) {
      ThemeSymbol::paint(p, QRectF(0, y, kIconMarkerWidth, lh), *row.icon, 12, markerTint);
    } else {
      p.setPen(Qt::NoPen);
      p.setBrush(markerTint);
      p.drawEllipse(QRectF(0, y + lh / 2 - kDotMarkerWidth / 2, kDotMarkerWidth, kDotMarkerWidth));
    }
    const double textLeft = marker + rowSpacing();
    for (const QString& line : lines) {
      drawRun(p, {line, font, textColor()}, QRectF(textLeft, y, width() - textLeft, lh));
      y += lh;
    }
  }
}

bool InformationalSectionList::event(QEvent* event) {
  if (remeasures(event)) updateGeometry();
  return QWidget::event(event);
}

namespace informational_items_detail {

QList<InformationalSectionList::Row> verbatimRows(const QStringList& items) {
  QList<InformationalSectionList::Row> rows;
  for (const QString& item : items) rows.append({item, std::nullopt});
  return rows;
}

QList<InformationalSectionList::Row> richRows(const QStringList& items) {
  QList<InformationalSectionList::Row> rows;
  for (const SectionView::RichItem& item : SectionView::richItems(items)) rows.append({item.text, item.icon});
  return rows;
}

}  // namespace informational_items_detail

ProfessionalSectionView::ProfessionalSectionView(const QString& title, const QStringList& items, const QColor& color,
                                                 QWidget* parent)
    : InformationalSectionList(true, title, items, color, verbatimRows(items), parent) {}

SectionView::SectionView(const QString& title, const QStringList& items, const QColor& color, QWidget* parent)
    : InformationalSectionList(false, title, items, color, richRows(items), parent) {}

QList<SectionView::RichItem> SectionView::richItems(const QStringList& items) {
  QList<RichItem> result;
  for (const QString& entry : items) {
    const qsizetype first = entry.indexOf(QLatin1Char('|'));
    const qsizetype second = first < 0 ? -1 : entry.indexOf(QLatin1Char('|'), first + 1);
    if (second >= 0) {
      const QString icon = entry.mid(first + 1, second - first - 1);
      const QString description = entry.mid(second + 1);
      if (!icon.isEmpty() && !description.isEmpty()) {
        result.append({entry.left(first), icon, description});
        continue;
      }
    }
    result.append({entry, std::nullopt, std::nullopt});
  }
  return result;
}
