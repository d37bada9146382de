#include "settings_window/tabs/exclusions/views/exclusion_cards.h"

#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"
#include "settings_window/cards/views/settings_popout_ineligible_message.h"
#include "ui/controls/views/settings_text.h"
#include "settings_window/tabs/exclusions/exclusion_lists.h"
#include "settings_window/tabs/exclusions/views/exclusion_list_parts.h"
#include "settings_window/tabs/exclusions/views/recording_exclusion_manager.h"
#include "settings_window/tabs/exclusions/views/window_capture_exclusion_manager.h"
#include "ui/theme/views/modern_group_box.h"
#include "ui/theme/views/settings_card_host.h"

#include <QVBoxLayout>

SettingsPopoutApplicationExclusionsCard::SettingsPopoutApplicationExclusionsCard(AppSettings& settings, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("SettingsPopoutApplicationExclusionsCard"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  m_editor = new WindowCaptureExclusionManager(settings);
  m_box = new ModernGroupBox(tr("Application Exclusions"), QStringLiteral("minus.circle.fill"),
                             ExclusionListParts::adjustedOrange(), m_editor, this);
  m_box->setPopoutCardID(QStringLiteral("applicationExclusions"));
  column->addWidget(m_box);
}

SettingsPopoutRecordingExclusionsCard::SettingsPopoutRecordingExclusionsCard(AppSettings& settings,
                                                                             RecordingManager& recordingManager,
                                                                             QWidget* parent)
    : QWidget(parent), m_settings(settings), m_recordingManager(recordingManager) {
  setObjectName(QStringLiteral("SettingsPopoutRecordingExclusionsCard"));
  m_column = new QVBoxLayout(this);
  m_column->setContentsMargins(0, 0, 0, 0);
  connect(&m_settings, &AppSettings::settingChanged, this, [this](SettingId id) {
    if (id == SettingId::recordingEngine || id == SettingId::appCoreCaptureShape) rebuild();
  });
  rebuild();
}

bool SettingsPopoutRecordingExclusionsCard::showsEditor() const {
  return RecordingExclusions::engineSupportsExclusions(m_settings) &&
         m_settings.appCoreCaptureShape() != QLatin1String("audioOnly");
}

void SettingsPopoutRecordingExclusionsCard::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The host mode is known once the card sits in its window.
  if (!showsEditor()) rebuild();
}

void SettingsPopoutRecordingExclusionsCard::rebuild() {
  const bool editor = showsEditor();
  if (m_built && editor && m_builtForEditor) return;
  m_built = true;
  m_builtForEditor = editor;
  if (m_current) {
    m_current->hide();
    m_current->deleteLater();
  }
  m_current = nullptr;
  m_editor = nullptr;
  m_note = nullptr;
  if (editor) {
    m_editor = new RecordingExclusionManager(m_settings, m_recordingManager);
    auto* box = new ModernGroupBox(tr("Recording Exclusions"), QStringLiteral("minus.circle.fill"),
                                   ExclusionListParts::adjustedBlue(), m_editor, this);
    box->setPopoutCardID(QStringLiteral("recordingExclusions"));
    m_current = box;
  } else if (SettingsCardHost::hostMode(this) != SettingsCardPopoutHostMode::fullSettings) {
    auto* note = new SettingsPopoutIneligibleMessage(
        tr("Recording Exclusions apply to MobilityCore and AppCore. Switch engine in All Settings."), this);
    m_note = note;
    m_current = note;
  }
  if (m_current) m_column->addWidget(m_current);
}
