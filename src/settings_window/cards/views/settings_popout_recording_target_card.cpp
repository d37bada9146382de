#include "settings_window/cards/views/settings_popout_recording_target_card.h"

#include "colour_vision/colour_vision_mapping.h"
#include "recording/manager/recording_display_order.h"
#include "recording/manager/recording_target_catalog.h"
#include "settings/store/app_settings.h"
#include "settings/store/settings_keys_displays.h"
#include "settings/store/system_colors.h"
#include "settings/store/unpublished_settings.h"
#include "settings_window/cards/views/all_displays_audio_recording_target_section.h"
#include "settings_window/cards/views/app_core_microphone_toggle_block.h"
#include "settings_window/cards/views/microphone_permission_flow.h"
#include "settings_window/cards/views/settings_card_parts.h"
#include "settings_window/cards/views/settings_popout_ineligible_message.h"
#include "ui/controls/views/settings_text.h"
#include "ui/controls/views/toggle_row.h"
#include "ui/theme/views/modern_group_box.h"
#include "ui/theme/views/settings_card_host.h"
#include "ui/theme/views/themed_buttons.h"
#include "ui/theme/views/option_group_keys.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

using namespace SettingsCardParts;

namespace recording_target_card_detail {

bool recordingTargetCardApplies(const AppSettings& settings) {
  const QString engine = settings.recordingEngine();
  return (engine == QLatin1String("sc") || engine == QLatin1String("appcore")) && !isAppCoreAudioOnlyCapture(settings);
}

}  // namespace recording_target_card_detail

using namespace recording_target_card_detail;

SettingsPopoutRecordingTargetCard::SettingsPopoutRecordingTargetCard(AppSettings& settings, QWidget* parent)
    : QWidget(parent), m_settings(settings) {
  setObjectName(QStringLiteral("SettingsPopoutRecordingTargetCard"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  MicrophonePermissionFlow::retain(settings, SettingId::recordMicrophone,
                                   tr("Enable microphone access for Quillora in this computer's privacy settings to "
                                      "include audio in recordings."));
  reload();
  connect(&settings, &AppSettings::settingChanged, this, &SettingsPopoutRecordingTargetCard::scheduleReload);
  connect(&settings, &AppSettings::objectWillChange, this, &SettingsPopoutRecordingTargetCard::scheduleReload);
}

SettingsPopoutRecordingTargetCard::~SettingsPopoutRecordingTargetCard() {
  MicrophonePermissionFlow::release(m_settings, SettingId::recordMicrophone);
}

bool SettingsPopoutRecordingTargetCard::event(QEvent* event) {
  // The host (settings window or a window of its own) is known once the card is placed.
  if (event->type() == QEvent::ParentChange) scheduleReload();
  return QWidget::event(event);
}

void SettingsPopoutRecordingTargetCard::scheduleReload() {
  if (m_reloadPending) return;
  m_reloadPending = true;
  QTimer::singleShot(0, this, &SettingsPopoutRecordingTargetCard::reload);
}

void SettingsPopoutRecordingTargetCard::reload() {
  m_reloadPending = false;
  // Runs from the deferred redraw, never inside a click on the widgets it replaces. The
  // all-displays section is kept: its display list outlives the redraw.
  if (m_allDisplays) {
    m_allDisplays->hide();
    m_allDisplays->setParent(this);
  }
  delete m_shown.data();
  m_group = nullptr;
  if (recordingTargetCardApplies(m_settings)) {
    const QString icon = m_settings.recordingEngine() == QLatin1String("appcore") ? QStringLiteral("display")
                                                                                  : QStringLiteral("display.2");
    auto* group = new ModernGroupBox(tr("Recording Target"), icon, colorblindAdjustedColor(SystemColors::green()),
                                     buildGroupContent(), this);
    group->setObjectName(QStringLiteral("recordingTargetCardGroup"));
    group->setPopoutCardID(QStringLiteral("recordingTarget"));
    m_group = group;
    m_shown = group;
  } else if (SettingsCardHost::hostMode(this) != SettingsCardPopoutHostMode::fullSettings) {
    m_shown = new SettingsPopoutIneligibleMessage(
        tr("Recording Target is available for MobilityCore and AppCore. Switch engine in All Settings."), this);
  } else {
    m_shown = nullptr;
  }
  if (m_shown) layout()->addWidget(m_shown);
}

QWidget* SettingsPopoutRecordingTargetCard::buildGroupContent() {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(24);
  AppSettings* settings = &m_settings;

  // Targets: displays first, then the window and region targets, then web recording.
  const QString current = m_settings.recordingTarget();
  const QString displayMode = m_settings.displayMode();
  const bool allDisplaysSingleFile = m_settings.isAllDisplaysRecordingMode() &&
                                     !m_settings.allDisplaysDuplicateAudioToAllFiles();
  const QStringList pickTargets{QStringLiteral("window"), QStringLiteral("multiWindow"), QStringLiteral("region"),
                                QStringLiteral("multiRegion")};
  QList<QHBoxLayout*> rows{optionRow(), optionRow(), optionRow()};
  QList<SelectableOptionButton*> targetButtons;
  const auto entries = RecordingTargetCatalog::allowedTargetSet(m_settings.allowedTargetsForSettings());
  for (const auto& entry : entries) {
    const QString key = entry.first;
    const int rowIndex = key == QLatin1String("webRecording") ? 2 : pickTargets.contains(key) ? 1 : 0;
    auto* button = optionButton(RecordingTargetCatalog::targetLabel(key, displayMode, allDisplaysSingleFile),
                                colorblindAdjustedColor(SystemColors::green()), current == key,
                                [settings, key] { settings->setRecordingTarget(key); });
    button->setObjectName(QStringLiteral("RecordingTargetOption.") + key);
    if (key == QLatin1String("all") && m_settings.isAllDisplaysRecordingMode() &&
        !m_settings.allDisplaysDuplicateAudioToAllFiles() && m_settings.showMenuTooltips())
      button->setToolTip(recordingAudioTargetDescription(m_settings.allDisplaysAudioDisplayID()));
    rows[rowIndex]->addWidget(button);
    targetButtons << button;
  }
  OptionGroupKeys::formGroup(targetButtons);
  auto* targets = new QVBoxLayout;
  targets->setSpacing(8);
  for (QHBoxLayout* row : rows) {
    if (row->count() > 0) targets->addLayout(row);
    else delete row;
  }
  column->addLayout(targets);

  const QString engine = m_settings.recordingEngine();
  if (engine == QLatin1String("sc")) {
    auto* microphone = new QVBoxLayout;
    microphone->setSpacing(16);
    auto* toggle = new ToggleRow(tr("Record Microphone"), tr("Include audio from system default input"),
                                 QStringLiteral("mic"),
                                 BoolBinding{[settings] { return settings->recordMicrophone(); },
                                             [settings](bool on) { settings->setRecordMicrophone(on); }});
    toggle->setObjectName(QStringLiteral("RecordMicrophoneToggle"));
    microphone->addWidget(toggle);
    microphone->addWidget(new SettingsText(
        tr("Microphone uses the system default input device. Manage it in the sound settings of this computer."),
        SettingsTextStyle::subheadline, QFont::Normal, SettingsText::Tone::secondary));
    column->addLayout(microphone);
  } else if (engine == QLatin1String("appcore")) {
    column->addWidget(new AppCoreMicrophoneToggleBlock(m_settings));
  }
  if (!m_allDisplays) m_allDisplays = new AllDisplaysAudioRecordingTargetSection(m_settings, this);
  column->addWidget(m_allDisplays);
  m_allDisplays->refresh();
  auto* cursor = new ToggleRow(tr("Show Cursor"), tr("Include mouse cursor movements in recordings"),
                               QStringLiteral("cursorarrow"),
                               BoolBinding{[settings] { return settings->showCursorInRecording(); },
                                           [settings](bool on) { settings->setShowCursorInRecording(on); }});
  cursor->setObjectName(QStringLiteral("ShowCursorToggle"));
  column->addWidget(cursor);
  auto* hide = new ToggleRow(
      tr("Hide popped-out Settings slices"),
      tr("Keeps popped-out Settings slices and parked cards out of screen recordings and display screenshots. Off by "
         "default."),
      QStringLiteral("eye.slash"),
      BoolBinding{[settings] { return hidePoppedOutSettingsSlicesFromCaptures(*settings); },
                  [settings](bool on) { setHidePoppedOutSettingsSlicesFromCaptures(*settings, on); }});
  hide->setObjectName(QStringLiteral("HidePoppedOutSlicesToggle"));
  column->addWidget(hide);
  return content;
}
