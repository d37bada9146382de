#include "settings_window/cards/views/settings_popout_display_setup_card.h"

#include "colour_vision/colour_vision_mapping.h"
#include "settings/store/app_settings.h"
#include "settings/store/system_colors.h"
#include "settings_window/cards/settings_popout_card_id.h"
#include "settings_window/cards/views/settings_card_parts.h"
#include "settings_window/cards/views/settings_popout_ineligible_message.h"
#include "ui/controls/views/compact_info_panel.h"
#include "ui/controls/views/settings_text.h"
#include "ui/theme/views/modern_group_box.h"
#include "ui/theme/views/themed_buttons.h"
#include "ui/theme/views/option_group_keys.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace display_setup_card_detail {

constexpr int kMultiWindowFileLimit = 10;
constexpr int kMultiRegionFileLimit = 5;

}  // namespace display_setup_card_detail

using namespace display_setup_card_detail;

SettingsPopoutDisplaySetupCard::SettingsPopoutDisplaySetupCard(AppSettings& settings, QWidget* parent)
    : SettingsPopoutGatedCard(settings, {SettingId::recordingEngine, SettingId::displayMode}, parent) {
  setObjectName(QStringLiteral("SettingsPopoutDisplaySetupCard"));
  reload();
}

SelectableOptionButton* SettingsPopoutDisplaySetupCard::modeButton(const QString& mode) const {
  if (mode == QLatin1String("single")) return m_single;
  if (mode == QLatin1String("multi")) return m_multi;
  return nullptr;
}

QWidget* SettingsPopoutDisplaySetupCard::makeShownView() {
  if (SettingsPopoutCardIDs::isEligibleForPopout(SettingsPopoutCardID::displaySetup, settings())) {
    auto* group = new ModernGroupBox(tr("Display Setup"), QStringLiteral("display.trianglebadge.exclamationmark"),
                                     colorblindAdjustedColor(SystemColors::orange()), buildContent());
    group->setObjectName(QStringLiteral("displaySetupCard"));
    group->setPopoutCardID(QStringLiteral("displaySetup"));
    m_group = group;
    return group;
  }
  if (!hostIsSeparateWindow()) return nullptr;
  return new SettingsPopoutIneligibleMessage(
      tr("Display Setup is not available for the current recording engine. Open All Settings to change the engine."));
}

QWidget* SettingsPopoutDisplaySetupCard::buildContent() {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  const QString mode = settings().displayMode();
  const QColor blue = colorblindAdjustedColor(SystemColors::blue());
  AppSettings* store = &settings();
  auto makeButton = [&](const char* label, const QString& value) {
    // A tap on the mode already chosen writes nothing, so the target is not corrected again and
    // no mode change is announced.
    auto* button = SettingsCardParts::optionButton(settingsSegmentLabel(label), blue, mode == value, [store, value] {
      if (store->displayMode() != value) store->setDisplayMode(value);
    });
    button->setObjectName(QStringLiteral("DisplayModeOption.") + value);
    return button;
  };
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  m_single = makeButton("Single Display Mode", QStringLiteral("single"));
  m_multi = makeButton("Multi-Display Mode", QStringLiteral("multi"));
  row->addWidget(m_single);
  row->addWidget(m_multi);
  OptionGroupKeys::formGroup({m_single, m_multi});
  column->addLayout(row);

  const bool single = mode == QLatin1String("single");
  const QString text =
      single ? tr("Optimized for single display setups. Main display, window, region, multiple windows (up to %1 "
                  "files), and multiple regions (up to %2 files) are available in MobilityCore. AppCore uses the "
                  "main display.")
                   .arg(kMultiWindowFileLimit)
                   .arg(kMultiRegionFileLimit)
             : tr("Full multi-display support. Focus Display lets you pick a display at capture time; Active Display "
                  "follows your cursor during recording. All Displays, multiple windows (up to %1 files), and "
                  "multiple regions (up to %2 files) are available in MobilityCore.")
                   .arg(kMultiWindowFileLimit)
                   .arg(kMultiRegionFileLimit);
  auto* body = new SettingsText(text, SettingsTextStyle::subheadline, QFont::Normal, SettingsText::Tone::primary);
  body->setObjectName(QStringLiteral("DisplayModeInfoText"));
  body->setWordWrap(true);
  m_panel = new CompactInfoPanel(single ? tr("Single Display Mode") : tr("Multi-Display Mode"),
                                 single ? QStringLiteral("display") : QStringLiteral("display.2"),
                                 colorblindAdjustedColor(single ? SystemColors::blue() : SystemColors::green()), body);
  m_panel->setObjectName(QStringLiteral("DisplayModeInfoPanel"));
  column->addWidget(m_panel);
  return content;
}
