#include "settings/ui/cards/views/settings_popout_display_setup_card.h"

#include "app/colour_vision/colour_vision_mapping.h"
#include "settings/store/app_settings.h"
#include "settings/store/system_colors.h"
#include "settings/ui/cards/views/settings_card_parts.h"
#include "settings/ui/cards/views/settings_popout_ineligible_message.h"
#include "settings/ui/controls/views/compact_info_panel.h"
#include "settings/ui/controls/views/settings_text.h"
#include "ui/theme/views/modern_group_box.h"
#include "ui/theme/views/settings_card_host.h"
#include "ui/theme/views/themed_buttons.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace display_setup_card_detail {

// The most windows and regions one multiple-windows or multiple-regions recording takes.
constexpr int kDisplaySetupMaxWindows = 10;
constexpr int kDisplaySetupMaxRegions = 5;

QWidget* buildDisplaySetupContent(AppSettings& settings) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  const QString mode = settings.displayMode();
  const QColor blue = colorblindAdjustedColor(SystemColors::blue());
  AppSettings* s = &settings;
  auto* row = new QHBoxLayout;
  row->setSpacing(10);
  auto* single = SettingsCardParts::optionButton(QObject::tr("Single Display Mode"), blue,
                                                 mode == QLatin1String("single"), [s] {
                                                   if (s->displayMode() != QLatin1String("single"))
                                                     s->setDisplayMode(QStringLiteral("single"));
                                                 });
  single->setObjectName(QStringLiteral("DisplayModeOption.single"));
  auto* multi = SettingsCardParts::optionButton(QObject::tr("Multi-Display Mode"), blue,
                                                mode == QLatin1String("multi"), [s] {
                                                  if (s->displayMode() != QLatin1String("multi"))
                                                    s->setDisplayMode(QStringLiteral("multi"));
                                                });
  multi->setObjectName(QStringLiteral("DisplayModeOption.multi"));
  row->addWidget(single);
  row->addWidget(multi);
  column->addLayout(row);

  const bool isSingle = mode == QLatin1String("single");
  const QString text =
      isSingle ? QObject::tr("Optimized for single display setups. Main display, window, region, multiple windows (up "
                             "to %1 files), and multiple regions (up to %2 files) are available in MobilityCore. "
                             "AppCore uses the main display.")
                     .arg(kDisplaySetupMaxWindows)
                     .arg(kDisplaySetupMaxRegions)
               : QObject::tr("Full multi-display support. Focus Display lets you pick a display at capture time; "
                             "Active Display follows your cursor during recording. All Displays, multiple windows (up "
                             "to %1 files), and multiple regions (up to %2 files) are available in MobilityCore.")
                     .arg(kDisplaySetupMaxWindows)
                     .arg(kDisplaySetupMaxRegions);
  auto* panel = new CompactInfoPanel(
      isSingle ? QObject::tr("Single Display Mode") : QObject::tr("Multi-Display Mode"),
      isSingle ? QStringLiteral("display") : QStringLiteral("display.2"),
      colorblindAdjustedColor(isSingle ? SystemColors::blue() : SystemColors::green()));
  panel->setObjectName(QStringLiteral("DisplaySetupInfoPanel"));
  auto* body = new SettingsText(text, SettingsTextStyle::subheadline, QFont::Normal, SettingsText::Tone::primary);
  body->setWordWrap(true);
  panel->contentLayout()->addWidget(body);
  column->addWidget(panel);
  return content;
}

}  // namespace display_setup_card_detail

SettingsPopoutDisplaySetupCard::SettingsPopoutDisplaySetupCard(AppSettings& settings, QWidget* parent)
    : QWidget(parent), m_settings(settings) {
  setObjectName(QStringLiteral("SettingsPopoutDisplaySetupCard"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  reload();
  connect(&settings, &AppSettings::settingChanged, this, [this](SettingId id) {
    if (id == SettingId::displayMode || id == SettingId::recordingEngine) scheduleReload();
  });
  connect(&settings, &AppSettings::objectWillChange, this, &SettingsPopoutDisplaySetupCard::scheduleReload);
}

bool SettingsPopoutDisplaySetupCard::event(QEvent* event) {
  // The host (settings window or a window of its own) is known once the card is placed.
  if (event->type() == QEvent::ParentChange) scheduleReload();
  return QWidget::event(event);
}

void SettingsPopoutDisplaySetupCard::scheduleReload() {
  if (m_reloadPending) return;
  m_reloadPending = true;
  QTimer::singleShot(0, this, &SettingsPopoutDisplaySetupCard::reload);
}

void SettingsPopoutDisplaySetupCard::reload() {
  m_reloadPending = false;
  delete m_shown.data();
  m_group = nullptr;
  if (m_settings.recordingEngine() != QLatin1String("cameracore")) {
    auto* group = new ModernGroupBox(tr("Display Setup"), QStringLiteral("display.trianglebadge.exclamationmark"),
                                     colorblindAdjustedColor(SystemColors::orange()),
                                     display_setup_card_detail::buildDisplaySetupContent(m_settings), this);
    group->setObjectName(QStringLiteral("displaySetupCardGroup"));
    group->setPopoutCardID(QStringLiteral("displaySetup"));
    m_group = group;
    m_shown = group;
  } else if (SettingsCardHost::hostMode(this) != SettingsCardPopoutHostMode::fullSettings) {
    m_shown = new SettingsPopoutIneligibleMessage(
        tr("Display Setup is not available for the current recording engine. Open All Settings to change the engine."),
        this);
  } else {
    m_shown = nullptr;
  }
  if (m_shown) layout()->addWidget(m_shown);
}
