#include "settings_window/guide_sections/recording_engine_guide_section.h"

#include "colour_vision/colour_vision_mapping.h"
#include "settings/store/app_settings.h"
#include "settings/store/system_colors.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/theme_symbol.h"
#include "ui/theme/views/return_presses_button.h"
#include "ui/theme/views/themed_root.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace engine_guide_detail {

// The most windows and regions one multiple-windows or multiple-regions recording takes, one
// file each.
constexpr int kMaxMultiWindowFiles = 10;
constexpr int kMaxMultiRegionFiles = 5;

enum class SymbolRole { header, card };

QuilloraSettingsIconMode iconMode(const QWidget* widget) {
  return ThemeEnvironment::context(widget).d.effects.settingsIconMode;
}

double tintOpacity(const QWidget* widget) { return ThemeEnvironment::context(widget).dark() ? 0.22 : 0.14; }

QColor withOpacity(QColor colour, double opacity) {
  colour.setAlphaF(float(colour.alphaF() * opacity));
  return colour;
}

// A symbol drawn by the theme's icon mode: monochrome and secondary under essential, tinted under
// performance, tinted on a small tinted square under decorated.
class GuideSymbolView : public QWidget {
 public:
  GuideSymbolView(QString name, std::function<QColor()> tint, SymbolRole role, QWidget* parent)
      : QWidget(parent), m_name(std::move(name)), m_tint(std::move(tint)), m_role(role) {
    const int side = role == SymbolRole::header ? 32 : 24;
    setFixedSize(side, side);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeContext ctx = ThemeEnvironment::context(this);
    const QuilloraSettingsIconMode mode = ctx.d.effects.settingsIconMode;
    const bool header = m_role == SymbolRole::header;
    const QColor tint = m_tint();
    double pointSize = 0;
    QRectF frame;
    const QPointF centre = QRectF(rect()).center();
    switch (mode) {
      case QuilloraSettingsIconMode::essential:
        pointSize = header ? 18 : 14;
        frame = QRectF(0, 0, header ? 32 : 20, header ? 32 : 20);
        break;
      case QuilloraSettingsIconMode::performance:
        pointSize = header ? 20 : 14;
        frame = QRectF(0, 0, header ? 32 : 20, header ? 32 : 20);
        break;
      case QuilloraSettingsIconMode::decorated:
        pointSize = header ? 16 : 12;
        frame = QRectF(0, 0, header ? 32 : 24, header ? 32 : 24);
        break;
    }
    frame.moveCenter(centre);
    if (mode == QuilloraSettingsIconMode::decorated)
      ThemePaint::fill(p, ThemePaint::roundedRect(frame, header ? 8 : 6), withOpacity(tint, tintOpacity(this)));
    const QColor colour = mode == QuilloraSettingsIconMode::essential ? ctx.k.textSecondary : tint;
    ThemeSymbol::paint(p, frame, m_name, pointSize, colour);
  }

 private:
  QString m_name;
  std::function<QColor()> m_tint;
  SymbolRole m_role;
};

QString colourCss(const QColor& colour) {
  return QStringLiteral("rgba(%1,%2,%3,%4)")
      .arg(colour.red())
      .arg(colour.green())
      .arg(colour.blue())
      .arg(QString::number(colour.alphaF(), 'f', 3));
}

QLabel* styledLabel(const QString& text, double pointSize, QFont::Weight weight, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setPointSizeF(pointSize);
  font.setWeight(weight);
  label->setFont(font);
  label->setTextFormat(Qt::PlainText);
  return label;
}

// The header: icon, title over subtitle, a spacer and the chevron that points right while
// collapsed. One hit area for the whole row.
class GuideHeaderButton : public QAbstractButton {
 public:
  explicit GuideHeaderButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    ReturnPressesButton::pressOnReturn(this);
    setAccessibleName(QObject::tr("About Screen Recording"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new GuideSymbolView(QStringLiteral("info.circle.fill"),
                                       [] { return colorblindAdjustedColor(SystemColors::red()); }, SymbolRole::header,
                                       this));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_title = styledLabel(QObject::tr("About Screen Recording"), 15, QFont::DemiBold, this);
    m_subtitle = styledLabel(QObject::tr("Choose an engine"), 12, QFont::Normal, this);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    row->addLayout(titles);
    row->addStretch(1);
    row->addSpacing(8);
    m_chevron = new QWidget(this);
    m_chevron->setFixedSize(16, 16);
    m_chevron->installEventFilter(this);
    row->addWidget(m_chevron);
    for (QWidget* child : findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  void setExpanded(bool expanded) {
    m_expanded = expanded;
    setToolTip(expanded ? QObject::tr("Hide engine guide") : QObject::tr("Show engine guide"));
    setAccessibleDescription(expanded ? QObject::tr("Expanded") : QObject::tr("Collapsed"));
    m_chevron->update();
  }
  void applyColours(const ThemeContext& ctx) {
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(colourCss(ctx.k.textPrimary)));
    m_subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(colourCss(ctx.k.textSecondary)));
  }
  QSize sizeHint() const override { return layout()->sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == m_chevron && event->type() == QEvent::Paint) {
      QPainter p(m_chevron);
      p.setRenderHint(QPainter::Antialiasing);
      const QRectF box(0, 0, 16, 16);
      p.translate(box.center());
      p.rotate(m_expanded ? 0 : -90);
      p.translate(-box.center());
      ThemeSymbol::paint(p, box, QStringLiteral("chevron.down"), 12, ThemeEnvironment::context(this).k.textSecondary);
      return true;
    }
    return QAbstractButton::eventFilter(watched, event);
  }

 private:
  QLabel* m_title;
  QLabel* m_subtitle;
  QWidget* m_chevron;
  bool m_expanded = true;
};

}  // namespace engine_guide_detail

using namespace engine_guide_detail;

QList<RecordingEngineGuideSection::EngineInfo> RecordingEngineGuideSection::engines() {
  const QString multiple = QObject::tr("Multiple windows (up to ") + QString::number(kMaxMultiWindowFiles) +
                           QObject::tr(" files) and regions (up to ") + QString::number(kMaxMultiRegionFiles) +
                           QObject::tr(" files)");
  return {
      {QStringLiteral("sc"), QStringLiteral("MobilityCore"), QStringLiteral("display.2"),
       colorblindAdjustedColor(SystemColors::red()), QObject::tr("Full-featured screen recording"),
       {QObject::tr("All Displays, multi-display, and Active Display that follows the cursor"), multiple,
        QObject::tr("Web recording via the Recording Browser"), QObject::tr("Direct .mov output")}},
      {QStringLiteral("cameracore"), QStringLiteral("CameraCore"), QStringLiteral("web.camera.fill"),
       colorblindAdjustedColor(SystemColors::purple()), QObject::tr("Camera-only recording"),
       {QObject::tr("Dedicated camera engine, isolated from screen recording"), QObject::tr("USB camera support"),
        QObject::tr("Runs standalone")}},
      // Teal stays teal under every colour-vision mode.
      {QStringLiteral("appcore"), QStringLiteral("AppCore"), QStringLiteral("waveform"), SystemColors::teal(),
       QObject::tr("Screen + app audio capture"),
       {QObject::tr("Audio from all running apps, with optional mic and camera picture-in-picture"),
        QObject::tr("Main Display and Focus Display (All Displays is MobilityCore-only)"),
        QObject::tr("Single-window capture with Per-App Audio (a virtual sink or an audio interface)"),
        QObject::tr("Audio-only recording through a waveform capture window with Per-App Audio")}},
  };
}

RecordingEngineGuideSection::RecordingEngineGuideSection(AppSettings& settings, QWidget* parent)
    : QWidget(parent), m_settings(settings) {
  setObjectName(QStringLiteral("RecordingEngineGuideSection"));
  // As tall as its wrapped text needs at the width it is given (its layout answers that).
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(16);
  auto* header = new GuideHeaderButton(this);
  header->setObjectName(QStringLiteral("RecordingEngineGuideHeader"));
  m_header = header;
  column->addWidget(header);
  m_row = new QWidget(this);
  m_row->setObjectName(QStringLiteral("RecordingEngineGuideRow"));
  auto* row = new QHBoxLayout(m_row);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  column->addWidget(m_row);
  connect(header, &QAbstractButton::clicked, this,
          [this] { m_settings.setRecordingEngineGuideExpanded(!m_settings.recordingEngineGuideExpanded()); });
  connect(&settings, &AppSettings::settingChanged, this, [this](SettingId id) {
    if (id == SettingId::recordingEngineGuideExpanded) refresh();
    else rebuildCards();  // the engine, or a colour-vision setting that moves the accents
  });
  rebuildCards();
  refresh();
}

bool RecordingEngineGuideSection::isExpanded() const { return m_settings.recordingEngineGuideExpanded(); }

void RecordingEngineGuideSection::rebuildCards() {
  const QString engine = m_settings.recordingEngine();
  QList<EngineInfo> infos = engines();
  bool same = infos.size() == m_cards.size();
  for (qsizetype i = 0; same && i < infos.size(); ++i)
    same = m_cards.at(i)->info().color == infos.at(i).color && m_cards.at(i)->isActive() == (infos.at(i).id == engine);
  if (same) return;
  for (EngineCard* card : m_cards) {
    card->hide();
    card->deleteLater();
  }
  m_cards.clear();
  for (const EngineInfo& info : infos) {
    auto* card = new EngineCard(info, info.id == engine, m_row);
    m_row->layout()->addWidget(card);
    m_cards << card;
  }
}

void RecordingEngineGuideSection::refresh() {
  const bool expanded = isExpanded();
  static_cast<GuideHeaderButton*>(m_header)->setExpanded(expanded);
  static_cast<GuideHeaderButton*>(m_header)->applyColours(ThemeEnvironment::context(this));
  m_row->setVisible(expanded);
  update();
}

bool RecordingEngineGuideSection::event(QEvent* event) {
  if (event->type() == ThemedRoot::themeChangeEventType()) {
    rebuildCards();  // a colour-vision change moves the adjusted accents
    refresh();
  } else if (event->type() == QEvent::PaletteChange) {
    refresh();
  }
  return QWidget::event(event);
}

void RecordingEngineGuideSection::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const ThemeContext ctx = ThemeEnvironment::context(this);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  // The desktop has no window material: a blurring theme gets its translucent surface instead.
  const QColor fill = ctx.d.effects.usesBlur ? ctx.k.surface1 : ctx.d.colors.cardBackground;
  ThemePaint::fill(p, ThemePaint::roundedRect(box, 16), fill);
  ThemePaint::innerStroke(p, box, 16, ctx.d.colors.border, 1);
}

RecordingEngineGuideSection::EngineCard::EngineCard(const EngineInfo& info, bool active, QWidget* parent)
    : QWidget(parent), m_info(info), m_active(active) {
  setObjectName(QStringLiteral("RecordingEngineGuideCard.") + info.id);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(10);
  auto* title = new QHBoxLayout;
  title->setSpacing(8);
  const QColor colour = info.color;
  title->addWidget(new GuideSymbolView(info.systemImage, [colour] { return colour; }, SymbolRole::card, this));
  m_name = styledLabel(info.name, 13, QFont::DemiBold, this);
  title->addWidget(m_name);
  title->addStretch(1);
  title->addSpacing(4);
  m_badge = styledLabel(tr("Active"), 10, QFont::DemiBold, this);
  m_badge->setObjectName(QStringLiteral("RecordingEngineGuideActiveBadge"));
  m_badge->setVisible(active);
  title->addWidget(m_badge);
  column->addLayout(title);
  m_tagline = styledLabel(info.tagline, 12, QFont::Medium, this);
  m_tagline->setWordWrap(true);
  column->addWidget(m_tagline);
  auto* bullets = new QVBoxLayout;
  bullets->setSpacing(6);
  for (const QString& text : info.bullets) {
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    QLabel* dot = styledLabel(QStringLiteral("•"), 11.5, QFont::Normal, this);
    QLabel* bullet = styledLabel(text, 11.5, QFont::Normal, this);
    bullet->setWordWrap(true);
    row->addWidget(dot, 0, Qt::AlignTop);
    row->addWidget(bullet, 1);
    bullets->addLayout(row);
    m_dots << dot;
    m_bullets << bullet;
  }
  column->addLayout(bullets);
  column->addStretch(1);
  setAccessibleName(info.name);
  setAccessibleDescription(active ? tr("Selected") : QString());
  applyColours();
}

QColor RecordingEngineGuideSection::EngineCard::accent() const {
  if (iconMode(this) == QuilloraSettingsIconMode::essential) return ThemeEnvironment::context(this).k.textPrimary;
  return m_info.color;
}

QStringList RecordingEngineGuideSection::EngineCard::bulletTexts() const {
  QStringList texts;
  for (const QLabel* bullet : m_bullets) texts << bullet->text();
  return texts;
}

void RecordingEngineGuideSection::EngineCard::applyColours() {
  const ThemeContext ctx = ThemeEnvironment::context(this);
  const QString primary = colourCss(ctx.k.textPrimary);
  const QString secondary = colourCss(ctx.k.textSecondary);
  m_name->setStyleSheet(QStringLiteral("color: %1;").arg(primary));
  m_tagline->setStyleSheet(QStringLiteral("color: %1;").arg(secondary));
  for (QLabel* dot : m_dots) dot->setStyleSheet(QStringLiteral("color: %1;").arg(secondary));
  for (QLabel* bullet : m_bullets)
    bullet->setStyleSheet(QStringLiteral("color: %1;").arg(colourCss(withOpacity(ctx.k.textPrimary, 0.85))));
  const QColor accentColour = accent();
  const QColor tint = withOpacity(accentColour, tintOpacity(this));
  // The accent as text on its own tint: deepened (or lightened) until it reads at 4.5:1 (5:1, for
  // a margin), 7:1 under High Contrast, on the tint over the card and over the engine card's own
  // wash, as painted.
  const double ratio = ctx.profile() == QuilloraUIThemeChromeProfile::highContrast ? 7.0 : 5.0;
  const QColor window = ThemePaint::composited(ctx.d.colors.windowBackground, ctx.dark() ? Qt::black : Qt::white);
  const QColor card = ThemePaint::composited(ctx.d.colors.cardBackground, window);
  const QColor wash = ThemePaint::composited(withOpacity(ctx.k.textPrimary, ctx.dark() ? 0.06 : 0.035), card);
  QColor text = accentColour;
  for (const QColor& surface : {ThemePaint::composited(tint, card), ThemePaint::composited(tint, wash)})
    if (ThemePaint::contrastRatio(text, surface) < ratio) text = ThemePaint::readableText(text, surface, ratio);
  m_badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 2px 7px;")
                             .arg(colourCss(text), colourCss(tint)));
}

bool RecordingEngineGuideSection::EngineCard::event(QEvent* event) {
  if (event->type() == ThemedRoot::themeChangeEventType() || event->type() == QEvent::PaletteChange) applyColours();
  return QWidget::event(event);
}

void RecordingEngineGuideSection::EngineCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const ThemeContext ctx = ThemeEnvironment::context(this);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  ThemePaint::fill(p, ThemePaint::roundedRect(box, 12), withOpacity(ctx.k.textPrimary, ctx.dark() ? 0.06 : 0.035));
  if (m_active)
    ThemePaint::innerStroke(p, box, 12, withOpacity(accent(), 0.85), 2);
  else
    ThemePaint::innerStroke(p, box, 12, ctx.d.colors.border, 1);
}
