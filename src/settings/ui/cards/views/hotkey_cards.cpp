#include "settings/ui/cards/views/hotkey_cards.h"

#include "app/colour_vision/colour_vision_mapping.h"
#include "hotkeys/hotkeys_tab_search_index.h"
#include "hotkeys/quick_actions_launcher.h"
#include "settings/ui/cards/views/custom_hotkey_row.h"
#include "ui/theme/views/modern_group_box.h"

#include <QVBoxLayout>

SettingsPopoutHotkeysCard::SettingsPopoutHotkeysCard(const Look& look, HotkeyManager& manager, Scheduler& scheduler,
                                                     QWidget* parent)
    : QWidget(parent) {
  setObjectName(look.cardScrollID);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* content = new QWidget;
  auto* rowsColumn = new QVBoxLayout(content);
  rowsColumn->setContentsMargins(0, 0, 0, 0);
  rowsColumn->setSpacing(8);
  for (const HotkeysTabSearchIndex::RowSpec& spec : HotkeysTabSearchIndex::rows()) {
    if (spec.cardScrollID != look.cardScrollID) continue;
    CustomHotkeyRow::Texts texts;
    texts.title = spec.title;
    texts.description = spec.detail;
    texts.action = spec.action;
    texts.icon = QuickActionsLauncher::symbolName(spec.action, false);
    auto* row = new CustomHotkeyRow(texts, manager, scheduler, content);
    rowsColumn->addWidget(row);
    m_rows << row;
  }
  m_box = new ModernGroupBox(look.title, look.icon, look.color, content, this);
  m_box->setPopoutCardID(SettingsPopoutCardIDs::rawValue(look.cardID));
  column->addWidget(m_box);
}

void SettingsPopoutHotkeysCard::setHighlightedScrollTarget(const std::optional<QString>& target) {
  for (CustomHotkeyRow* row : m_rows) row->setHighlightedScrollTarget(target);
}

SettingsPopoutScreenshotShortcutsCard::SettingsPopoutScreenshotShortcutsCard(HotkeyManager& manager,
                                                                             Scheduler& scheduler, QWidget* parent)
    : SettingsPopoutHotkeysCard({tr("Screenshot Shortcuts"), QStringLiteral("camera.viewfinder"),
                                 colorblindAdjustedColor(QColor(0, 122, 255)),
                                 QStringLiteral("hotkeyCard.screenshotShortcuts"), SettingsPopoutCardID::screenshotShortcuts},
                                manager, scheduler, parent) {}

SettingsPopoutMultiDisplayCaptureHotkeysCard::SettingsPopoutMultiDisplayCaptureHotkeysCard(HotkeyManager& manager,
                                                                                           Scheduler& scheduler,
                                                                                           QWidget* parent)
    : SettingsPopoutHotkeysCard({tr("Multi-Display Capture"), QStringLiteral("display.2"),
                                 colorblindAdjustedColor(QColor(175, 82, 222)),
                                 QStringLiteral("hotkeyCard.multiDisplayCaptureHotkeys"), SettingsPopoutCardID::multiDisplayCaptureHotkeys},
                                manager, scheduler, parent) {}

SettingsPopoutRecordingHotkeysCard::SettingsPopoutRecordingHotkeysCard(HotkeyManager& manager, Scheduler& scheduler,
                                                                       QWidget* parent)
    : SettingsPopoutHotkeysCard({tr("Recording Shortcuts"), QStringLiteral("record.circle"),
                                 colorblindAdjustedColor(QColor(255, 59, 48)),
                                 QStringLiteral("hotkeyCard.recordingHotkeys"), SettingsPopoutCardID::recordingHotkeys},
                                manager, scheduler, parent) {}

SettingsPopoutCameraHotkeysCard::SettingsPopoutCameraHotkeysCard(HotkeyManager& manager, Scheduler& scheduler,
                                                                 QWidget* parent)
    : SettingsPopoutHotkeysCard({tr("Camera Shortcuts"), QStringLiteral("video.fill"),
                                 colorblindAdjustedColor(QColor(52, 199, 89)), QStringLiteral("hotkeyCard.cameraHotkeys"), SettingsPopoutCardID::cameraHotkeys},
                                manager, scheduler, parent) {}

SettingsPopoutGeneralHotkeysCard::SettingsPopoutGeneralHotkeysCard(HotkeyManager& manager, Scheduler& scheduler,
                                                                   QWidget* parent)
    : SettingsPopoutHotkeysCard({tr("General Shortcuts"), QStringLiteral("gearshape.fill"),
                                 colorblindAdjustedColor(QColor(255, 149, 0)), QStringLiteral("hotkeyCard.generalHotkeys"), SettingsPopoutCardID::generalHotkeys},
                                manager, scheduler, parent) {}

SettingsPopoutMagnifierHotkeysCard::SettingsPopoutMagnifierHotkeysCard(HotkeyManager& manager, Scheduler& scheduler,
                                                                       QWidget* parent)
    : SettingsPopoutHotkeysCard({tr("Magnifier Shortcuts"), QStringLiteral("plus.magnifyingglass"),
                                 colorblindAdjustedColor(QColor(48, 176, 199)),
                                 QStringLiteral("hotkeyCard.magnifierHotkeys"), SettingsPopoutCardID::magnifierHotkeys},
                                manager, scheduler, parent) {}
