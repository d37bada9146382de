#include "web/browser/views/launch_picker_header.h"

#include "colour_vision/colour_vision_mapping.h"
#include "colour_vision/colour_vision_settings.h"
#include "settings/store/app_settings.h"
#include "settings/store/system_colors.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/theme_system_colors.h"
#include "ui/theme/views/themed_root.h"
#include "ui/theme/views/archiver_compact_icon_button.h"
#include "web/browser/views/browser_launch_picker_panel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

void applyLaunchPickerPinButtonState(ArchiverCompactIconButton* button, bool pinned, const AppSettings& settings) {
  button->setSystemImage(pinned ? QStringLiteral("pin.fill") : QStringLiteral("pin"));
  button->setProminent(pinned);
  const QColor base = settings.blueYellowColorblindModeEnabled() ? SystemColors::orange() : SystemColors::blue();
  button->setAccent(colorblindAdjustedColor(base, colorVisionSettingsFrom(settings)));
  button->setToolTip(pinned ? QStringLiteral("Unpin panel — use normal window stacking like other apps.")
                            : QStringLiteral("Pin panel — keep this panel floating above other app windows."));
  button->setAccessibleName(pinned ? QStringLiteral("Unpin panel") : QStringLiteral("Pin panel"));
}

LaunchPickerHeader::LaunchPickerHeader(AppSettings& settings, const QString& title,
                                       const std::optional<QString>& subtitle,
                                       BrowserLaunchPickerPanelPinState& pinState, std::function<void()> onTogglePin,
                                       QWidget* trailing, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_pinState(pinState) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  m_title = new QLabel(title, this);
  m_title->setObjectName(QStringLiteral("launchPickerHeaderTitle"));
  m_title->setTextFormat(Qt::PlainText);
  QFont titleFont = m_title->font();
  titleFont.setPointSizeF(17);
  titleFont.setBold(true);
  m_title->setFont(titleFont);
  m_subtitle = new QLabel(this);
  m_subtitle->setObjectName(QStringLiteral("launchPickerHeaderSubtitle"));
  m_subtitle->setTextFormat(Qt::PlainText);
  m_subtitle->setWordWrap(true);
  refreshSubtitleColor();
  texts->addWidget(m_title);
  texts->addWidget(m_subtitle);
  row->addLayout(texts, 1);
  row->addSpacing(trailing ? 12 : 0);
  if (trailing) row->addWidget(trailing, 0, Qt::AlignTop);
  m_pinButton = new ArchiverCompactIconButton(QStringLiteral("pin"), this);
  m_pinButton->setObjectName(QStringLiteral("launchPickerPinButton"));
  row->addWidget(m_pinButton, 0, Qt::AlignTop);
  setSubtitle(subtitle);

  connect(m_pinButton, &QAbstractButton::clicked, this, [onTogglePin] {
    if (onTogglePin) onTogglePin();
  });
  connect(&pinState, &BrowserLaunchPickerPanelPinState::pinnedChanged, this, &LaunchPickerHeader::refreshPinButton);
  colorVisionChangeObserver(settings, this, [this] { refreshPinButton(); });
  refreshPinButton();
}

void LaunchPickerHeader::setTitle(const QString& title) { m_title->setText(title); }

void LaunchPickerHeader::setSubtitle(const std::optional<QString>& subtitle) {
  m_subtitle->setText(subtitle.value_or(QString()));
  m_subtitle->setVisible(subtitle.has_value());
}

QString LaunchPickerHeader::title() const { return m_title->text(); }
QString LaunchPickerHeader::subtitle() const { return m_subtitle->isVisibleTo(this) ? m_subtitle->text() : QString(); }

void LaunchPickerHeader::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The interface theme arrives as a new palette: the subtitle, which has a colour of its own,
  // follows it (the light theme's grey would all but vanish on High Contrast's black).
  if (event->type() == QEvent::PaletteChange) refreshSubtitleColor();
}

void LaunchPickerHeader::refreshSubtitleColor() {
  // The secondary grey, deepened where it would not read on what a header is drawn on (the
  // window, a card, or a guide's panel in the desktop's window colour): 4.5:1, and 7:1 under
  // High Contrast, whose grey reads at 6.7:1 on the dark panel.
  const ThemeContext ctx = ThemeEnvironment::context(this);
  const double ratio = ctx.profile() == QuilloraUIThemeChromeProfile::highContrast ? 7.0 : 4.5;
  const QColor window = ThemePaint::composited(palette().color(QPalette::Window), ctx.dark() ? Qt::black : Qt::white);
  const QColor card = ThemePaint::composited(ctx.d.colors.cardBackground, window);
  const ColorScheme scheme = ThemeSystemColors::schemeOf(palette());
  const QColor panel = ThemeSystemColors::windowBackground(scheme);
  QColor subtitle = ThemePaint::composited(ThemeSystemColors::secondary(scheme), window);
  for (const QColor& surface : {panel, card, window})
    if (ThemePaint::contrastRatio(subtitle, surface) < ratio) subtitle = ThemePaint::readableText(subtitle, surface, ratio);
  QPalette subtitlePalette = palette();
  subtitlePalette.setColor(QPalette::WindowText, subtitle);
  m_subtitle->setPalette(subtitlePalette);
}

void LaunchPickerHeader::refreshPinButton() {
  applyLaunchPickerPinButtonState(m_pinButton, m_pinState.isPinned(), m_settings);
}
