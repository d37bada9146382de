#include "ui/controls/views/informational_cards.h"

#include "colour_vision/colour_vision_mapping.h"
#include "settings/store/system_colors.h"
#include "ui/controls/views/informational_card_items.h"
#include "ui/controls/views/settings_text.h"
#include "ui/theme/informational_card_theme_context.h"
#include "ui/theme/theme_context.h"
#include "ui/theme/theme_symbol.h"
#include "ui/theme/theme_system_colors.h"
#include "ui/theme/views/themed_root.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>

namespace informational_cards_detail {

InformationalCardThemeContext cardsContext(const QWidget* widget) {
  return InformationalCardThemeContext::make(ThemeEnvironment::theme(widget), ThemeEnvironment::colorScheme(widget));
}

constexpr double kCardPadding = 20;
constexpr double kNoteSpacing = 4;

// A tinted rounded block behind the figures, padded 12 above and below and 16 at the sides.
class FigureBlock final : public QWidget {
 public:
  FigureBlock(const QColor& color, bool cardTint, QWidget* parent) : QWidget(parent), m_color(color), m_cardTint(cardTint) {
    setAttribute(Qt::WA_NoSystemBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const InformationalCardThemeContext ctx = cardsContext(this);
    if (m_cardTint) ctx.cardBackground(p, QRectF(rect()), m_color, 12);
    else ctx.headerBackground(p, QRectF(rect()), m_color, 12);
  }

 private:
  QColor m_color;
  bool m_cardTint;
};

// A thin themed rule across the card.
class SectionSeparator final : public QWidget {
 public:
  SectionSeparator(const QColor& color, QWidget* parent) : QWidget(parent), m_color(color) {
    setFixedHeight(1);
    setAttribute(Qt::WA_NoSystemBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    cardsContext(this).accentDivider(p, QRectF(rect()), m_color);
  }

 private:
  QColor m_color;
};

// The vertical divider between two figures: 40 high, the tint at 0.2.
class FigureDivider final : public QWidget {
 public:
  FigureDivider(const QColor& color, QWidget* parent) : QWidget(parent), m_color(color) {
    setFixedSize(1, 40);
    m_color.setAlphaF(m_color.alphaF() * 0.2);
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), m_color); }

 private:
  QColor m_color;
};

// The 4K notice: the information symbol and its sentence in colour-vision adjusted orange.
class FourKNotice final : public QWidget {
 public:
  FourKNotice(const QColor& cardAccent, QWidget* parent) : QWidget(parent), m_cardAccent(cardAccent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 8, 4, 8);
    row->setSpacing(8);
    m_symbol = new SettingsSymbol(QStringLiteral("info.circle.fill"), 14, [](const QWidget*) {
      return SettingsSymbol::Look{12, colorblindAdjustedColor(SystemColors::orange())};
    }, this);
    m_text = new SettingsText(AdvancedQualityCard::fourKNoticeText(), SettingsTextStyle::callout, QFont::Medium,
                              SettingsText::Tone::primary, this);
    row->addWidget(m_symbol, 0, Qt::AlignVCenter);
    row->addWidget(m_text, 1, Qt::AlignVCenter);
    applyColour();
  }

 protected:
  bool event(QEvent* e) override {
    if (e->type() == ThemedRoot::themeChangeEventType() || e->type() == QEvent::Polish || e->type() == QEvent::Show)
      applyColour();
    return QWidget::event(e);
  }

 private:
  void applyColour() {
    // The orange as text on the card it sits on: at 2.1:1 on a light card it does not read.
    const InformationalCardThemeContext ctx = cardsContext(this);
    const QColor orange = colorblindAdjustedColor(SystemColors::orange());
    m_text->setFixedColor(ctx.accentText(orange, ctx.cardSurface(m_cardAccent)));
    m_symbol->update();
  }
  QColor m_cardAccent;
  SettingsSymbol* m_symbol;
  SettingsText* m_text;
};

QColor adjusted(const QColor& color) { return colorblindAdjustedColor(color); }

}  // namespace informational_cards_detail

using namespace informational_cards_detail;

// --- the family -------------------------------------------------------------------------------

InformationalCard::InformationalCard(const QColor& borderColor, double spacing, const HeaderSpec& header,
                                     QWidget* parent)
    : InformationalCardContainer(parent), m_borderColor(borderColor) {
  setBorderColor(borderColor);
  setCornerRadius(20);
  m_body = new QWidget(this);
  m_column = new QVBoxLayout(m_body);
  m_column->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
  m_column->setSpacing(int(spacing));
  contentLayout()->addWidget(m_body);
  m_header = new InformationalCardHeader(header, borderColor, m_body);
  m_column->addWidget(m_header);
}

QWidget* InformationalCard::addFigureBlock(QLayout* content, bool cardTint) {
  auto* block = new FigureBlock(m_borderColor, cardTint, m_body);
  content->setContentsMargins(16, 12, 16, 12);
  block->setLayout(content);
  m_column->addWidget(block);
  return block;
}

QVBoxLayout* InformationalCard::addSections(double spacing) {
  auto* sections = new QVBoxLayout;
  sections->setContentsMargins(0, 0, 0, 0);
  sections->setSpacing(int(spacing));
  m_column->addLayout(sections);
  return sections;
}

InformationalCardHeader::InformationalCardHeader(const InformationalCard::HeaderSpec& spec, const QColor& color,
                                                 QWidget* parent)
    : QWidget(parent), m_spec(spec), m_color(color) {
  setAttribute(Qt::WA_NoSystemBackground);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QFont InformationalCardHeader::titleFont() const { return themedFont(font(), m_spec.titleSize, QFont::Bold); }
QFont InformationalCardHeader::pillFont() const { return themedFont(font(), m_spec.pillFontSize, QFont::DemiBold); }
QFont InformationalCardHeader::noteFont() const { return settingsFont(font(), SettingsTextStyle::caption, QFont::DemiBold); }

QSizeF InformationalCardHeader::pillSize() const {
  return cardsContext(this).tagPillSize(m_spec.subtitle, pillFont(), m_spec.pillHorizontal, m_spec.pillVertical);
}

QSize InformationalCardHeader::sizeHint() const {
  const InformationalCardThemeContext ctx = cardsContext(this);
  const QFont title = ctx.titleText(titleFont(), {}).font.value_or(titleFont());
  const QSizeF pill = pillSize();
  double columnWidth = std::max(QFontMetricsF(title).horizontalAdvance(m_spec.title), pill.width());
  double columnHeight = QFontMetricsF(title).height() + m_spec.titleSpacing + pill.height();
  if (showsNote()) {
    columnWidth = std::max(columnWidth, QFontMetricsF(noteFont()).horizontalAdvance(*m_spec.note));
    columnHeight += kNoteSpacing + QFontMetricsF(noteFont()).height();
  }
  return {int(std::ceil(m_spec.badgeSize + m_spec.rowSpacing + columnWidth)),
          int(std::ceil(std::max(m_spec.badgeSize, columnHeight)))};
}

QSize InformationalCardHeader::minimumSizeHint() const {
  return {int(m_spec.badgeSize + m_spec.rowSpacing + 60), sizeHint().height()};
}

void InformationalCardHeader::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const InformationalCardThemeContext ctx = cardsContext(this);
  const double h = height();
  ctx.iconBadge(p, QRectF(0, (h - m_spec.badgeSize) / 2, m_spec.badgeSize, m_spec.badgeSize), m_spec.icon, m_color,
                m_spec.symbolSize, m_spec.badgeSize);

  const double left = m_spec.badgeSize + m_spec.rowSpacing;
  const double available = std::max(0.0, width() - left);
  const QFont base = titleFont();
  const QFont title = ctx.titleText(base, {}).font.value_or(base);
  const double titleHeight = QFontMetricsF(title).height();
  const QSizeF pill = pillSize();
  double columnHeight = titleHeight + m_spec.titleSpacing + pill.height();
  if (showsNote()) columnHeight += kNoteSpacing + QFontMetricsF(noteFont()).height();
  double y = (h - columnHeight) / 2;
  // One line: a title too long for the card is cut.
  const QString shownTitle = QFontMetricsF(title).elidedText(m_spec.title, Qt::ElideRight, available);
  ctx.paintTitle(p, QRectF(left, y, available, titleHeight), shownTitle, base);
  y += titleHeight + m_spec.titleSpacing;
  ctx.tagPill(p, QRectF(left, y, std::min(pill.width(), available), pill.height()), m_spec.subtitle, m_color, pillFont());
  y += pill.height();
  if (showsNote()) {
    y += kNoteSpacing;
    p.setFont(noteFont());
    p.setPen(ThemeSystemColors::secondary(ctx.colorScheme));
    const QString note = QFontMetricsF(noteFont()).elidedText(*m_spec.note, Qt::ElideRight, available);
    p.drawText(QRectF(left, y, available, QFontMetricsF(noteFont()).height()), Qt::AlignLeading | Qt::AlignVCenter, note);
  }
}

bool InformationalCardHeader::event(QEvent* event) {
  // Showing too: see remeasures() of the card items.
  if (event->type() == ThemedRoot::themeChangeEventType() || event->type() == QEvent::FontChange ||
      event->type() == QEvent::Show)
    updateGeometry();
  return QWidget::event(event);
}

// --- quality preset ---------------------------------------------------------------------------

QColor AdvancedQualityCard::qualityScoreColor(int score) {
  if (score >= 90 && score <= 100) return adjusted(SystemColors::green());
  if (score >= 80 && score <= 89) return adjusted(SystemColors::orange());
  return adjusted(SystemColors::red());
}

QColor AdvancedQualityCard::cpuUsageColor(const QString& cpuUsage) {
  if (cpuUsage == QLatin1String("High")) return adjusted(SystemColors::red());
  if (cpuUsage == QLatin1String("Medium")) return adjusted(SystemColors::orange());
  return adjusted(SystemColors::green());
}

bool AdvancedQualityCard::isFourKDisplayConnected(const QList<ScreenSample>& screens) {
  for (const ScreenSample& screen : screens) {
    // Twice the size for any ratio above 1, not the ratio itself.
    const double factor = screen.devicePixelRatio > 1 ? 2 : 1;
    if (screen.size.width() * factor >= 3840 && screen.size.height() * factor >= 2160) return true;
  }
  return false;
}

bool AdvancedQualityCard::isFourKDisplayConnected() {
  QList<ScreenSample> samples;
  for (const QScreen* screen : QGuiApplication::screens())
    samples.append({QSizeF(screen->geometry().size()), screen->devicePixelRatio()});
  return isFourKDisplayConnected(samples);
}

QString AdvancedQualityCard::fourKNoticeText() {
  return tr("Ultra quality (4K) is available when a 4K monitor is connected.");
}

AdvancedQualityCard::AdvancedQualityCard(const Content& c, QWidget* parent)
    : InformationalCard(c.borderColor, 20, HeaderSpec{c.icon, c.preset, c.subtitle}, parent), m_content(c) {
  if (c.preset == QLatin1String("Ultra")) {
    m_notice = new FourKNotice(c.borderColor, body());
    column()->addWidget(m_notice);
    connect(qApp, &QGuiApplication::screenAdded, this, &AdvancedQualityCard::refreshNotice);
    connect(qApp, &QGuiApplication::screenRemoved, this, &AdvancedQualityCard::refreshNotice);
    refreshNotice();
  }

  auto* figures = new QVBoxLayout;
  figures->setSpacing(12);
  auto* first = new QHBoxLayout;
  first->addWidget(new TechnicalSpecItem(QStringLiteral("RESOLUTION"), c.resolution, c.borderColor), 1);
  first->addStretch(0);
  first->addWidget(new TechnicalSpecItem(QStringLiteral("BITRATE"), c.bitrate, c.borderColor), 1);
  first->addStretch(0);
  first->addWidget(new TechnicalSpecItem(QStringLiteral("FRAMERATE"), c.framerate, c.borderColor), 1);
  auto* second = new QHBoxLayout;
  second->addWidget(new TechnicalSpecItem(QStringLiteral("COMPRESSION"), c.compressionRatio, c.borderColor), 1);
  second->addStretch(0);
  second->addWidget(new TechnicalSpecItem(QStringLiteral("FILE SIZE"), c.fileSize, c.borderColor), 1);
  auto* third = new QHBoxLayout;
  third->setSpacing(12);
  m_score = new QualityPerformanceMetric(QStringLiteral("QUALITY SCORE"), QString::number(c.qualityScore),
                                         qualityScoreColor(c.qualityScore), true);
  m_cpu = new QualityPerformanceMetric(QStringLiteral("CPU USAGE"), c.cpuUsage, cpuUsageColor(c.cpuUsage), false);
  third->addWidget(m_score);
  third->addWidget(m_cpu);
  third->addWidget(new QualityPerformanceMetric(QStringLiteral("STORAGE"), c.storageImpact, c.borderColor, false));
  figures->addLayout(first);
  figures->addLayout(second);
  figures->addLayout(third);
  addFigureBlock(figures);

  QVBoxLayout* sections = addSections();
  sections->addWidget(new ProfessionalSectionView(QStringLiteral("BEST FOR"), c.bestFor, c.borderColor));
  m_specs = new ProfessionalSectionView(QStringLiteral("TECHNICAL SPECS"), c.technicalSpecs, adjusted(SystemColors::blue()));
  sections->addWidget(m_specs);
  // The one colour of the card that is not adjusted for colour vision.
  sections->addWidget(
      new ProfessionalSectionView(QStringLiteral("PERFORMANCE IMPACT"), c.performanceImpact, SystemColors::orange()));
}

bool AdvancedQualityCard::isFourKNoticeShown() const { return m_notice && !m_notice->isHidden(); }

void AdvancedQualityCard::refreshNotice() {
  if (m_notice) m_notice->setVisible(!isFourKDisplayConnected());
}

void AdvancedQualityCard::refreshColours() {
  // Mapped for colour vision (which the theme takes part in) as things stand now, not as they
  // stood when the card was built.
  if (m_score) m_score->setColor(qualityScoreColor(m_content.qualityScore));
  if (m_cpu) m_cpu->setColor(cpuUsageColor(m_content.cpuUsage));
  if (m_specs) m_specs->setColor(adjusted(SystemColors::blue()));
}

bool AdvancedQualityCard::event(QEvent* event) {
  if (event->type() == QEvent::Show || event->type() == QEvent::Polish) refreshNotice();
  if (event->type() == ThemedRoot::themeChangeEventType() || event->type() == QEvent::Show) refreshColours();
  return InformationalCard::event(event);
}

// --- recording method -------------------------------------------------------------------------

namespace informational_cards_detail {

QLayout* statFigureRow(const QString& performance, const QString& complexity, const QColor& color, int spacing) {
  auto* row = new QHBoxLayout;
  row->setSpacing(spacing);
  row->addWidget(new StatItem(QStringLiteral("Performance"), performance, color), 1, Qt::AlignVCenter);
  row->addWidget(new StatItem(QStringLiteral("Complexity"), complexity, color), 1, Qt::AlignVCenter);
  return row;
}

}  // namespace informational_cards_detail

RecordingMethodCard::RecordingMethodCard(const Content& c, QWidget* parent)
    : InformationalCard(c.borderColor, 20,
                        [&c] {
                          HeaderSpec h{c.icon, c.method, c.subtitle};
                          h.note = c.availabilityNote;
                          return h;
                        }(),
                        parent),
      m_content(c) {
  addFigureBlock(statFigureRow(c.performance, c.complexity, c.borderColor, 20));
  QVBoxLayout* sections = addSections();
  sections->addWidget(new SectionView(QStringLiteral("Best For"), c.bestFor, c.borderColor));
  sections->addWidget(new SectionView(QStringLiteral("Use Cases"), c.useCases, c.borderColor));
  sections->addWidget(new SectionView(QStringLiteral("Considerations"), c.considerations, SystemColors::orange()));
}

// --- engine -----------------------------------------------------------------------------------

EngineComparisonCard::EngineComparisonCard(const Content& c, QWidget* parent)
    : InformationalCard(c.borderColor, 16,
                        [&c] {
                          HeaderSpec h{c.icon, c.engine, c.subtitle};
                          h.rowSpacing = 12;
                          h.titleSpacing = 4;
                          h.pillHorizontal = 12;
                          h.pillVertical = 5;
                          return h;
                        }(),
                        parent),
      m_content(c) {
  addFigureBlock(statFigureRow(c.performance, c.complexity, c.borderColor, 16));
  QVBoxLayout* sections = addSections();
  sections->addWidget(new SectionView(QStringLiteral("Features"), c.features, c.borderColor));
  sections->addWidget(new SectionView(QStringLiteral("Benefits"), c.benefits, c.borderColor));
  sections->addWidget(new SectionView(QStringLiteral("Downsides"), c.downsides, SystemColors::orange()));
}

// --- screenshot format ------------------------------------------------------------------------

FormatCard::FormatCard(const Content& c, QWidget* parent)
    : InformationalCard(c.borderColor, 20,
                        [&c] {
                          HeaderSpec h{c.icon, c.format, c.subtitle};
                          h.symbolSize = 26;
                          h.badgeSize = 64;
                          h.titleSize = 28;
                          h.pillFontSize = 17;
                          return h;
                        }(),
                        parent),
      m_content(c) {
  auto* figures = new QHBoxLayout;
  figures->setSpacing(20);
  figures->addStretch(1);
  figures->addWidget(
      new EnhancedStatItemWithIcon(QStringLiteral("File Size"), c.fileSize, QStringLiteral("doc.badge.gearshape"), c.borderColor),
      0, Qt::AlignVCenter);
  figures->addWidget(new FigureDivider(c.borderColor, nullptr), 0, Qt::AlignVCenter);
  figures->addWidget(
      new EnhancedStatItemWithIcon(QStringLiteral("Visual quality"), c.quality, QStringLiteral("star.fill"), c.borderColor),
      0, Qt::AlignVCenter);
  figures->addStretch(1);
  addFigureBlock(figures, true);
  column()->addWidget(new SectionSeparator(c.borderColor, body()));

  QVBoxLayout* sections = addSections();
  sections->addWidget(new ProfessionalSectionView(QStringLiteral("Best For"), c.bestFor, c.borderColor));
  sections->addWidget(new ProfessionalSectionView(QStringLiteral("Use Cases"), c.useCases, c.borderColor));
  sections->addWidget(new ProfessionalSectionView(QStringLiteral("Considerations"), c.downsides, SystemColors::orange()));
  if (c.footerNote && !c.footerNote->isEmpty()) {
    m_footer = new SettingsText(*c.footerNote, SettingsTextStyle::subheadline, QFont::Normal,
                                SettingsText::Tone::secondary, body());
    column()->addWidget(m_footer);
  }
}
