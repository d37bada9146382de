#include "settings_window/cards/views/settings_popout_engine_and_quality_card.h"

#include "colour_vision/colour_vision_mapping.h"
#include "recording/engine/mobility_core_state.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"
#include "settings/store/recording_presets_store.h"
#include "settings/store/settings_keys_displays.h"
#include "settings/store/system_colors.h"
#include "settings_window/guide_sections/views/recording_tab_guide_chips.h"
#include "guide_windows/guide_panel_doors.h"
#include "settings_window/cards/views/settings_card_parts.h"
#include "settings_window/cards/views/settings_popout_ineligible_message.h"
#include "ui/controls/views/settings_row_divider.h"
#include "ui/controls/views/settings_text.h"
#include "ui/controls/views/settings_toggle_row.h"
#include "recording/presets/recording_preset_catalog.h"
#include "ui/theme/theme_symbol.h"
#include "ui/theme/views/themed_buttons.h"
#include "ui/theme/views/option_group_keys.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

using namespace SettingsCardParts;

namespace {

bool isScreenEngineName(const QString& engine) {
  return engine == QLatin1String("sc") || engine == QLatin1String("appcore");
}

}  // namespace

SettingsPopoutEngineAndQualityCard::SettingsPopoutEngineAndQualityCard(AppSettings& settings,
                                                                       RecordingManager& recordingManager,
                                                                       std::function<bool()> isAtLeast4K,
                                                                       QWidget* parent)
    : ModernGroupBox(tr("Engine & Quality"), QStringLiteral("cpu"), colorblindAdjustedColor(SystemColors::red()),
                     new QWidget, parent),
      m_settings(settings),
      m_manager(recordingManager),
      m_isAtLeast4K(isAtLeast4K ? std::move(isAtLeast4K) : std::function<bool()>([] {
        return connectedDisplayIsAtLeast4K();
      })),
      m_body(content()) {
  setObjectName(QStringLiteral("SettingsPopoutEngineAndQualityCard"));
  setPopoutCardID(QStringLiteral("engineAndQuality"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* column = new QVBoxLayout(m_body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(24);
  build();
  connect(&settings, &AppSettings::settingChanged, this, &SettingsPopoutEngineAndQualityCard::scheduleReload);
  connect(&settings, &AppSettings::objectWillChange, this, &SettingsPopoutEngineAndQualityCard::scheduleReload);
  connect(&recordingManager, &RecordingManager::stateChanged, this, &SettingsPopoutEngineAndQualityCard::scheduleReload);
  connect(&recordingManager, &RecordingManager::isRecordingChanged, this,
          &SettingsPopoutEngineAndQualityCard::scheduleReload);
}

bool SettingsPopoutEngineAndQualityCard::canChangeEngineAndQuality() const {
  const MobilityCoreState state = m_manager.mobilityCoreState();
  return state != MobilityCoreState::recording && state != MobilityCoreState::paused && !m_manager.isRecording();
}

void SettingsPopoutEngineAndQualityCard::scheduleReload() {
  if (m_reloadPending) return;
  m_reloadPending = true;
  // Later, so a click that changed a setting has returned before its button goes.
  QTimer::singleShot(0, this, &SettingsPopoutEngineAndQualityCard::reload);
}

void SettingsPopoutEngineAndQualityCard::reload() {
  m_reloadPending = false;
  QLayout* column = m_body->layout();
  while (QLayoutItem* item = column->takeAt(0)) {
    // Runs from the deferred redraw, never inside a click on one of these widgets.
    delete item->widget();
    delete item;
  }
  build();
}

void SettingsPopoutEngineAndQualityCard::build() {
  auto* column = static_cast<QVBoxLayout*>(m_body->layout());
  const bool canChange = canChangeEngineAndQuality();
  const QString engine = m_settings.recordingEngine();
  if (!canChange) {
    auto* notice = new SettingsPopoutIneligibleMessage(
        tr("Engine and quality cannot be changed while a recording is active or paused."), m_body);
    notice->setObjectName(QStringLiteral("EngineAndQualityLockNotice"));
    column->addWidget(notice);
  }
  QWidget* engines = engineSection();
  setLocked(engines, !canChange);
  column->addWidget(engines);
  column->addWidget(new RecordingTabGuidesSection(m_settings, canChange, m_body));
  if (!isAppCoreAudioOnlyCapture(m_settings)) {
    addSpacedDivider(column);
    QWidget* quality = qualitySection();
    setLocked(quality, !canChange);
    column->addWidget(quality);
    if (engine != QLatin1String("cameracore")) {
      addSpacedDivider(column);
      column->addWidget(formatSection());
    }
  }
  if (isScreenEngineName(engine) || engine == QLatin1String("cameracore")) {
    addSpacedDivider(column);
    column->addWidget(startBehaviorSection());
  }
}

QWidget* SettingsPopoutEngineAndQualityCard::engineSection() {
  auto* section = new QWidget(m_body);
  section->setObjectName(QStringLiteral("EngineAndQualityEngineSection"));
  auto* column = new QVBoxLayout(section);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(sectionHeader(tr("Recording Engine"), section));
  QHBoxLayout* row = optionRow();
  const QString engine = m_settings.recordingEngine();
  AppSettings* settings = &m_settings;
  auto* mobility = optionButton(settingsSegmentLabel("MobilityCore"), colorblindAdjustedColor(SystemColors::red()),
                                engine == QLatin1String("sc"), [settings] {
                                  // Every tap writes, so each one turns the microphone back on.
                                  settings->setRecordingEngine(QStringLiteral("sc"));
                                  settings->setRecordMicrophone(true);
                                });
  mobility->setToolTip(tr("Select MobilityCore recording engine"));
  auto* appCore = optionButton(settingsSegmentLabel("AppCore"), SystemColors::teal(), engine == QLatin1String("appcore"),
                               [settings] { settings->setRecordingEngine(QStringLiteral("appcore")); });
  appCore->setToolTip(tr("Select AppCore recording engine (lightweight screen + app audio)"));
  auto* cameraCore = optionButton(settingsSegmentLabel("CameraCore"), colorblindAdjustedColor(SystemColors::purple()),
                                  engine == QLatin1String("cameracore"),
                                  [settings] { settings->setRecordingEngine(QStringLiteral("cameracore")); });
  for (QWidget* button : {static_cast<QWidget*>(mobility), static_cast<QWidget*>(appCore),
                          static_cast<QWidget*>(cameraCore)})
    row->addWidget(button);
  OptionGroupKeys::formGroup({mobility, appCore, cameraCore});
  mobility->setObjectName(QStringLiteral("EngineOption.sc"));
  appCore->setObjectName(QStringLiteral("EngineOption.appcore"));
  cameraCore->setObjectName(QStringLiteral("EngineOption.cameracore"));
  column->addLayout(row);
  return section;
}

QWidget* SettingsPopoutEngineAndQualityCard::qualitySection() {
  auto* section = new QWidget(m_body);
  section->setObjectName(QStringLiteral("EngineAndQualityQualitySection"));
  auto* column = new QVBoxLayout(section);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(sectionHeader(tr("Recording Quality"), section));
  QHBoxLayout* row = optionRow();
  QList<SelectableOptionButton*> buttons;
  QStringList options{QStringLiteral("High"), QStringLiteral("Medium"), QStringLiteral("Low")};
  if (m_isAtLeast4K()) options.prepend(QStringLiteral("Ultra"));
  const QString current = effectiveRecordingQuality(m_settings);
  AppSettings* settings = &m_settings;
  for (const QString& option : options) {
    auto* button = optionButton(option, colorblindAdjustedColor(SystemColors::green()), option == current,
                                [settings, option] { setEffectiveRecordingQuality(*settings, option); });
    button->setObjectName(QStringLiteral("QualityOption.") + option);
    row->addWidget(button);
    buttons << button;
  }
  OptionGroupKeys::formGroup(buttons);
  column->addLayout(row);
  return section;
}

QWidget* SettingsPopoutEngineAndQualityCard::formatSection() {
  auto* section = new QWidget(m_body);
  section->setObjectName(QStringLiteral("EngineAndQualityFormatSection"));
  auto* column = new QVBoxLayout(section);
  column->setContentsMargins(0, 0, 0, 0);
  auto* header = new QHBoxLayout;
  header->setSpacing(6);
  header->addWidget(sectionHeader(tr("Recording Format"), section));
  header->addWidget(guideButton(tr("What Recording Format does."), tr("What Recording Format does"),
                                [] { GuidePanelDoors::present(GuidePanelDoor::recordingFormat); }, section));
  header->addStretch(1);
  column->addLayout(header);

  const QString format = m_settings.recordingFormat();
  const bool isMP4 = format.startsWith(QLatin1String("mp4"));
  const bool webTarget = m_settings.recordingTarget() == QLatin1String("webRecording");
  const bool showsCodecChoice = isScreenEngineName(m_settings.recordingEngine()) && isMP4 && !webTarget;
  const QColor accent = colorblindAdjustedColor(SystemColors::blue());
  AppSettings* settings = &m_settings;

  auto* options = new QWidget(section);
  options->setObjectName(QStringLiteral("EngineAndQualityFormatOptions"));
  auto* optionsColumn = new QVBoxLayout(options);
  optionsColumn->setContentsMargins(0, 0, 0, 0);
  optionsColumn->setSpacing(8);
  QHBoxLayout* containers = optionRow();
  auto* mov = optionButton(QStringLiteral("MOV"), accent, format == QLatin1String("mov_h264"),
                           [settings] { settings->setRecordingFormat(QStringLiteral("mov_h264")); });
  mov->setObjectName(QStringLiteral("FormatOption.MOV"));
  auto* mp4 = optionButton(QStringLiteral("MP4"), accent, isMP4, [settings] {
    // MP4 keeps its codec: only a move from MOV picks H.264.
    if (settings->recordingFormat() != QLatin1String("mp4_h265")) settings->setRecordingFormat(QStringLiteral("mp4_h264"));
  });
  mp4->setObjectName(QStringLiteral("FormatOption.MP4"));
  containers->addWidget(mov);
  containers->addWidget(mp4);
  OptionGroupKeys::formGroup({mov, mp4});
  optionsColumn->addLayout(containers);
  if (showsCodecChoice) {
    QHBoxLayout* codecs = optionRow();
    auto* h264 = optionButton(QStringLiteral("H.264"), accent, format == QLatin1String("mp4_h264"),
                              [settings] { settings->setRecordingFormat(QStringLiteral("mp4_h264")); });
    h264->setObjectName(QStringLiteral("FormatOption.H264"));
    auto* h265 = optionButton(QStringLiteral("H.265"), accent, format == QLatin1String("mp4_h265"),
                              [settings] { settings->setRecordingFormat(QStringLiteral("mp4_h265")); });
    h265->setObjectName(QStringLiteral("FormatOption.H265"));
    codecs->addWidget(h264);
    codecs->addWidget(h265);
    OptionGroupKeys::formGroup({h264, h265});
    optionsColumn->addLayout(codecs);
  }
  setLocked(options, !canChangeEngineAndQuality());
  column->addWidget(options);
  if (webTarget && isMP4) {
    column->addSpacing(16);
    auto* note = new SettingsText(tr("Web Recording uses H.264."), SettingsTextStyle::caption, QFont::Normal,
                                  SettingsText::Tone::secondary, section);
    note->setObjectName(QStringLiteral("WebRecordingCodecNote"));
    column->addWidget(note);
  }
  return section;
}

QWidget* SettingsPopoutEngineAndQualityCard::startBehaviorSection() {
  auto* section = new QWidget(m_body);
  // The scroll anchor of the start behaviour settings.
  section->setObjectName(QStringLiteral("howCaptureStarts"));
  auto* column = new QVBoxLayout(section);
  column->setContentsMargins(0, 0, 0, 0);
  auto* header = new QHBoxLayout;
  header->setSpacing(6);
  header->addWidget(sectionHeader(tr("Start behavior"), section));
  const QString engine = m_settings.recordingEngine();
  header->addWidget(guideButton(tr("What Start behavior does."), tr("What Start behavior does"),
                                [engine] { GuidePanelDoors::present(GuidePanelDoor::startBehavior, engine); }, section));
  header->addStretch(1);
  column->addLayout(header);
  auto* rows = new QVBoxLayout;
  rows->setSpacing(0);
  AppSettings* settings = &m_settings;
  if (isScreenEngineName(engine)) {
    auto* quickSetup = new SettingsToggleRow(
        tr("Quick Setup: open chooser after Apply"),
        tr("Opens the window or region chooser as soon as you Apply a Quick Setup preset."),
        BoolBinding{[settings] { return settings->quickSetupAutoOpenWindowRegionPicker(); },
                    [settings](bool on) { settings->setQuickSetupAutoOpenWindowRegionPicker(on); }});
    quickSetup->setObjectName(QStringLiteral("QuickSetupAutoOpenToggle"));
    rows->addWidget(quickSetup);
    rows->addWidget(new SettingsRowDivider(section));
    auto* focus = new SettingsToggleRow(
        tr("Focus Display: start when you click a display"),
        tr("Starts the screenshot or recording as soon as you click a display in the picker."),
        BoolBinding{[settings] { return settings->autoStartRecordingAfterDisplaySelection(); },
                    [settings](bool on) { settings->setAutoStartRecordingAfterDisplaySelection(on); }});
    focus->setObjectName(QStringLiteral("FocusDisplayAutoStartToggle"));
    rows->addWidget(focus);
  } else if (engine == QLatin1String("cameracore")) {
    auto* toolkit = new SettingsToggleRow(
        tr("Toolkit Record starts CameraCore immediately"),
        tr("ON: opens CameraCore and starts recording. OFF: only opens the window."),
        BoolBinding{[settings] { return settings->cameraCoreAutoStartFromFloatingToolkit(); },
                    [settings](bool on) { settings->setCameraCoreAutoStartFromFloatingToolkit(on); }});
    toolkit->setObjectName(QStringLiteral("CameraCoreToolkitAutoStartToggle"));
    rows->addWidget(toolkit);
  }
  column->addLayout(rows);
  return section;
}
