#include "recording_windows/appcore/views/app_core_per_app_audio_settings_section.h"

#include "recording_windows/appcore/app_core_audio_settings_lock.h"
#include "recording_windows/appcore/app_core_per_app_audio_settings_model.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"
#include "recording_windows/audio/per_app_audio_microphone_tags_binding.h"
#include "recording_windows/audio/views/audio_input_device_section.h"
#include "ui/controls/views/compact_info_panel.h"

#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

AppCorePerAppAudioSettingsSection::AppCorePerAppAudioSettingsSection(AppSettings& settings, const QColor& accent,
                                                                     std::function<bool()> isLocked,
                                                                     AppCorePerAppAudioSettingsModel* model,
                                                                     QWidget* parent)
    : QWidget(parent) {
  const bool observesManager = !isLocked;
  if (observesManager) {
    RecordingManager& manager = RecordingManager::shared();
    isLocked = [&manager] { return isAppCoreAudioSettingsLocked(manager.isRecording(), manager.mobilityCoreState()); };
    connect(&manager, &RecordingManager::stateChanged, this, &AppCorePerAppAudioSettingsSection::refresh);
    connect(&manager, &RecordingManager::isRecordingChanged, this, &AppCorePerAppAudioSettingsSection::refresh);
  }
  m_model = model ? model : new AppCorePerAppAudioSettingsModel(settings, isLocked);
  m_model->setParent(this);

  auto* stack = new QVBoxLayout(this);
  stack->setSpacing(14);
  AudioInputDeviceSection::Actions actions;
  actions.onSelectDevice = [this](const QString& id) { m_model->selectDevice(id); };
  actions.onRefreshDevices = [this] { m_model->refreshDevices(); };
  actions.refreshedDevices = [this] { return m_model->rows(); };
  actions.onFilterTextChanged = [this](const QString& text) { m_model->setSearchQuery(text); };
  m_chooser = new AudioInputDeviceSection(actions, false);
  m_chooser->setMicrophoneTagsBinding(new PerAppAudioMicrophoneTagsBinding(settings, this));
  m_panel = new CompactInfoPanel(QStringLiteral("Audio input device"), QStringLiteral("waveform.and.mic"), accent,
                                 m_chooser, this);
  stack->addWidget(m_panel);
  m_lockLine = new QLabel(QStringLiteral("🔒 Input selection is locked while recording."), this);
  stack->addWidget(m_lockLine);
  connect(m_model, &AppCorePerAppAudioSettingsModel::changed, this, &AppCorePerAppAudioSettingsSection::refresh);
  connect(&settings, &AppSettings::settingChanged, this, [this](SettingId id) {
    if (id == SettingId::appCorePerAppAudioInputDeviceUID) refresh();
  });
  refresh();
}

void AppCorePerAppAudioSettingsSection::refresh() {
  const bool locked = m_model->isLocked();
  m_chooser->setInteractionDisabled(locked);
  m_chooser->setFilterText(m_model->searchQuery());
  m_chooser->setEmptyMessage(m_model->emptyMessage());
  m_chooser->setSelectedDeviceName(m_model->selectedDeviceName());
  m_chooser->setHealthState(m_model->health());
  m_chooser->setDevices(m_model->rows());
  m_chooser->setSelectedDeviceID(m_model->selectedDeviceID());
  m_lockLine->setVisible(locked);
}

void AppCorePerAppAudioSettingsSection::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!event->spontaneous()) m_model->refreshDevices();
}
