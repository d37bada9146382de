#include "guide/contents/views/web_capture_browser_theme_picker_guide.h"

#include "guide/contents/views/guide_content_parts.h"
#include "guide/views/guide_view_parts.h"
#include "settings/store/app_settings.h"
#include "settings/store/system_colors.h"
#include "ui/theme/theme_symbol.h"
#include "web/capture/views/web_capture_scenic_background.h"

#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace browser_theme_picker_detail {

constexpr int pictureHeight = 160;
constexpr double cardRadius = 10;

QFont themeNameFont(const QFont& base) { return settingsFont(base, SettingsTextStyle::subheadline, QFont::DemiBold); }

// The selected card's mark: a filled circle with a check, the size of a title-2 symbol.
void paintCheckmark(QPainter& p, const QRectF& rect, const QColor& colour) {
  if (ThemeSymbol::exists(QStringLiteral("checkmark.circle.fill")) &&
      ThemeSymbol::paint(p, rect, QStringLiteral("checkmark.circle.fill"), rect.height(), colour))
    return;
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawEllipse(rect);
  QPainterPath tick;
  tick.moveTo(rect.left() + rect.width() * 0.28, rect.top() + rect.height() * 0.52);
  tick.lineTo(rect.left() + rect.width() * 0.44, rect.top() + rect.height() * 0.68);
  tick.lineTo(rect.left() + rect.width() * 0.72, rect.top() + rect.height() * 0.34);
  p.setPen(QPen(Qt::white, rect.width() * 0.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(tick);
}

}  // namespace browser_theme_picker_detail

using namespace browser_theme_picker_detail;

WebCaptureBrowserThemeCard::WebCaptureBrowserThemeCard(const WebCaptureBrowserTheme& theme, QWidget* parent)
    : QAbstractButton(parent), m_theme(theme), m_picture(WebCaptureScenicBackground::picture(theme)) {
  // Marked selectable before anything can ask assistive technology about it.
  GuideContentParts::setAccessibleSelected(this, false);
  setObjectName(QStringLiteral("browserThemeCard_") + theme.id);
  // The card paints its own name; "&&" keeps a name's "&" ("Sushi & Wasabi") from making a
  // mnemonic that a key press would click.
  setText(QString(theme.displayName).replace(QLatin1Char('&'), QStringLiteral("&&")));
  setAccessibleName(theme.displayName + QStringLiteral(" browser theme"));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void WebCaptureBrowserThemeCard::setSelected(bool selected) {
  GuideContentParts::setAccessibleSelected(this, selected);
  if (m_selected == selected) return;
  m_selected = selected;
  update();
}

int WebCaptureBrowserThemeCard::nameBarHeight() const {
  return 8 + QFontMetrics(themeNameFont(font())).height() + 8;
}

QSize WebCaptureBrowserThemeCard::sizeHint() const { return {280, pictureHeight + nameBarHeight()}; }
QSize WebCaptureBrowserThemeCard::minimumSizeHint() const { return {280, pictureHeight + nameBarHeight()}; }

void WebCaptureBrowserThemeCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF bounds = rect();
  QPainterPath shape;
  shape.addRoundedRect(bounds, cardRadius, cardRadius);
  p.save();
  p.setClipPath(shape);

  // The picture, filling its area; till a theme has its picture, its own chrome colours.
  const QRectF pictureArea(0, 0, bounds.width(), pictureHeight);
  if (!m_picture.isNull()) {
    p.save();
    p.setClipRect(pictureArea, Qt::IntersectClip);
    p.drawImage(WebCaptureScenicBackground::aspectFillRect(m_picture.size(), pictureArea), m_picture);
    p.restore();
  } else {
    QLinearGradient fill(pictureArea.topLeft(), pictureArea.bottomRight());
    fill.setColorAt(0, m_theme.chrome.navigationBarBackground.toColor());
    fill.setColorAt(1, m_theme.chrome.accent.toColor());
    p.fillRect(pictureArea, fill);
  }

  // The name bar in the theme's colours, as stored (no colour-vision mapping).
  const QRectF bar(0, pictureHeight, bounds.width(), bounds.height() - pictureHeight);
  p.fillRect(bar, m_theme.chrome.navigationBarBackground.toColor());
  const QRectF swatch(10, bar.center().y() - 5, 10, 10);
  p.setPen(Qt::NoPen);
  p.setBrush(m_theme.chrome.accent.toColor());
  p.drawRoundedRect(swatch, 2, 2);
  p.setFont(themeNameFont(font()));
  p.setPen(m_theme.chrome.primaryText.toColor());
  const QRectF nameRect(swatch.right() + 6, bar.top(), bar.width() - swatch.right() - 6 - 10, bar.height());
  p.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetrics(p.font()).elidedText(m_theme.displayName, Qt::ElideRight, int(nameRect.width())));

  const QColor teal = GuideViewParts::adjusted(SystemColors::teal());
  if (m_selected) {
    QColor shadow(0, 0, 0);
    shadow.setAlphaF(0.33f);
    const double side = 22;
    const QRectF mark(bounds.width() - 8 - side, 8, side, side);
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawEllipse(mark.adjusted(-1, -1, 1, 1));
    paintCheckmark(p, mark, teal);
  }
  p.restore();

  // The border, inside the card's shape.
  const double width = m_selected ? 2.5 : 1;
  const QColor border = m_selected ? teal : GuideViewParts::primaryAt(this, 0.12);
  p.setPen(QPen(border, width));
  p.setBrush(Qt::NoBrush);
  const QRectF inner = bounds.adjusted(width / 2, width / 2, -width / 2, -width / 2);
  p.drawRoundedRect(inner, cardRadius - width / 2, cardRadius - width / 2);
  if (hasFocus()) {
    p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
    p.drawRoundedRect(bounds.adjusted(3, 3, -3, -3), cardRadius - 3, cardRadius - 3);
  }
}

WebCaptureBrowserThemePickerGuide::WebCaptureBrowserThemePickerGuide(AppSettings& settings, QWidget* parent)
    : QWidget(parent), m_settings(settings) {
  setObjectName(QStringLiteral("WebCaptureBrowserThemePickerGuide"));
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(20, 20, 20, 20);
  stack->setSpacing(20);
  stack->addWidget(GuideViewParts::text(
      QStringLiteral("Choose a cartoon theme for Web Capture and Recording Browser chrome and home screens."),
      SettingsTextStyle::subheadline, QFont::Normal, SettingsText::Tone::secondary));

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(16);
  grid->setVerticalSpacing(16);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  grid->setColumnMinimumWidth(0, 280);
  grid->setColumnMinimumWidth(1, 280);
  int index = 0;
  for (const WebCaptureBrowserTheme& theme : WebCaptureBrowserTheme::all()) {
    auto* card = new WebCaptureBrowserThemeCard(theme);
    const QString id = theme.id;
    // Stored on every press, the selected card's too: the browsers pick the theme up from the
    // settings' notice.
    connect(card, &QAbstractButton::clicked, this, [this, id] { m_settings.setWebCaptureBrowserThemeID(id); });
    grid->addWidget(card, index / 2, index % 2, Qt::AlignVCenter);
    m_cards << card;
    ++index;
  }
  stack->addLayout(grid);
  stack->addWidget(GuideViewParts::text(
      QStringLiteral("Themes style the browser chrome and home screen only. Captured pages are not recolored."),
      SettingsTextStyle::caption, QFont::Normal, SettingsText::Tone::secondary));

  GuideContentParts::measureWrappedTextsByWidth(this);
  connect(&m_settings, &AppSettings::settingChanged, this, [this](SettingId id) {
    if (id == SettingId::webCaptureBrowserThemeID) refresh();
  });
  refresh();
}

void WebCaptureBrowserThemePickerGuide::refresh() {
  const QString stored = m_settings.webCaptureBrowserThemeID();
  for (WebCaptureBrowserThemeCard* card : m_cards) card->setSelected(card->theme().id == stored);
}
