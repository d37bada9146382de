#include "settings_window/tabs/exclusions/views/remove_recording_application_sheet.h"

#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"
#include "ui/controls/views/settings_text.h"
#include "settings_window/tabs/exclusions/exclusion_lists.h"
#include "settings_window/tabs/exclusions/exclusion_model.h"
#include "settings_window/tabs/exclusions/views/exclusion_list_parts.h"
#include "settings_window/tabs/exclusions/views/exclusion_row_view.h"

#include <QMessageBox>
#include <QScrollArea>
#include <QVBoxLayout>

RemoveRecordingApplicationSheet::RemoveRecordingApplicationSheet(ExclusionModel& model, AppSettings& settings,
                                                                 RecordingManager& recordingManager, QWidget* parent)
    : QWidget(parent), m_model(model), m_settings(settings), m_recordingManager(recordingManager) {
  setObjectName(QStringLiteral("RemoveRecordingApplicationSheet"));
  m_column = new QVBoxLayout(this);
  m_column->setContentsMargins(0, 0, 0, 0);
  m_column->setSpacing(20);
  auto* title = new SettingsText(tr("Remove Applications from Exclusion List"), SettingsTextStyle::title3, QFont::DemiBold,
                                 SettingsText::Tone::primary, this);
  QFont titleFont = title->font();
  titleFont.setPixelSize(22);
  title->setFont(titleFont);
  m_column->addWidget(title);
  connect(&m_settings, &AppSettings::settingChanged, this, [this](SettingId id) {
    if (id == SettingId::allAddedAppsForMobilityCoreRecording || id == SettingId::excludedAppsFromMobilityCoreRecording ||
        id == SettingId::recordingEngine)
      scheduleRebuild();
  });
  connect(&m_recordingManager, &RecordingManager::stateChanged, this, [this] {
    scheduleRebuild();
    applyRecordingStateToConfirmation();
  });
  connect(&m_model, &ExclusionModel::availableAppsChanged, this, &RemoveRecordingApplicationSheet::scheduleRebuild);
  rebuildNow();
}

RemoveRecordingApplicationSheet::~RemoveRecordingApplicationSheet() {
  if (m_confirmation) m_confirmation->reject();
}

QList<RemoveApplicationRowView*> RemoveRecordingApplicationSheet::rows() const {
  return m_content ? m_content->findChildren<RemoveApplicationRowView*>() : QList<RemoveApplicationRowView*>{};
}

bool RemoveRecordingApplicationSheet::isShowingEmptyState() const {
  return m_content && m_content->objectName() == QLatin1String("exclusionEmptyState");
}

void RemoveRecordingApplicationSheet::requestRemoval(const AppInfo& app) {
  if (RecordingExclusions::isRecordingActive(m_recordingManager)) return;
  if (m_confirmation) m_confirmation->reject();
  m_appToRemove = app;
  QPointer<RemoveRecordingApplicationSheet> self(this);
  m_confirmation = ExclusionListParts::openDestructiveAlert(
      this, tr("Remove Application"), ExclusionListParts::removalQuestion(app.name), tr("Remove"),
      [self] {
        if (self) self->confirmRemoval();
      },
      [self] {
        if (self) self->m_appToRemove.reset();
      });
  applyRecordingStateToConfirmation();
}

void RemoveRecordingApplicationSheet::confirmRemoval() {
  if (m_appToRemove && RecordingExclusions::confirmRemoval(m_settings, m_recordingManager, m_appToRemove->bundleID))
    m_model.loadAvailableApps();
  m_appToRemove.reset();
}

void RemoveRecordingApplicationSheet::applyRecordingStateToConfirmation() {
  if (!m_confirmation || !m_appToRemove) return;
  const bool recording = RecordingExclusions::isRecordingActive(m_recordingManager);
  m_confirmation->setInformativeText(
      recording ? tr("Cannot remove applications while recording is in progress. Please stop recording first.")
                : ExclusionListParts::removalQuestion(m_appToRemove->name));
  if (QAbstractButton* remove = ExclusionListParts::destructiveButton(m_confirmation)) remove->setEnabled(!recording);
}

void RemoveRecordingApplicationSheet::scheduleRebuild() {
  if (m_rebuildQueued) return;
  m_rebuildQueued = true;
  QMetaObject::invokeMethod(this, [this] { rebuildNow(); }, Qt::QueuedConnection);
}

void RemoveRecordingApplicationSheet::rebuildNow() {
  m_rebuildQueued = false;
  if (m_content) {
    m_content->hide();
    m_content->deleteLater();
  }
  const QList<AppInfo> apps = RecordingExclusions::excludedApps(m_settings, m_model);
  m_content = makeRemovalListContent(apps, RecordingExclusions::isRecordingActive(m_recordingManager), [this](const AppInfo& app) { requestRemoval(app); }, this);
  m_column->addWidget(m_content, 1);
}

RecordingExclusionRemoveGuideWindowContent::RecordingExclusionRemoveGuideWindowContent(AppSettings& settings,
                                                                                       RecordingManager& recordingManager,
                                                                                       QWidget* parent)
    : QWidget(parent),
      m_model(new ExclusionModel(this)),
      m_sheet(new RemoveRecordingApplicationSheet(*m_model, settings, recordingManager, this)) {
  setObjectName(QStringLiteral("RecordingExclusionRemoveGuideWindowContent"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 24);
  column->addWidget(m_sheet);
}

void RecordingExclusionRemoveGuideWindowContent::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  m_model->loadAvailableApps();
}
