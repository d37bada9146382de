#include "settings_window/tabs/exclusions/views/remove_application_sheet.h"

#include "settings/store/app_settings.h"
#include "settings_window/tabs/exclusions/exclusion_lists.h"
#include "settings_window/tabs/exclusions/exclusion_model.h"
#include "settings_window/tabs/exclusions/views/exclusion_list_parts.h"
#include "settings_window/tabs/exclusions/views/exclusion_row_view.h"

#include <QMessageBox>
#include <QScrollArea>
#include <QVBoxLayout>

RemoveApplicationSheet::RemoveApplicationSheet(ExclusionModel& model, AppSettings& settings, QWidget* parent)
    : QWidget(parent), m_model(model), m_settings(settings) {
  setObjectName(QStringLiteral("RemoveApplicationSheet"));
  m_column = new QVBoxLayout(this);
  m_column->setContentsMargins(24, 24, 24, 24);
  m_column->setSpacing(20);
  connect(&m_settings, &AppSettings::settingChanged, this, [this](SettingId id) {
    if (id == SettingId::allAddedApps || id == SettingId::excludedAppsFromWindowCapture) scheduleRebuild();
  });
  connect(&m_model, &ExclusionModel::availableAppsChanged, this, &RemoveApplicationSheet::scheduleRebuild);
  rebuildNow();
}

RemoveApplicationSheet::~RemoveApplicationSheet() {
  if (m_confirmation) m_confirmation->reject();
}

QList<RemoveApplicationRowView*> RemoveApplicationSheet::rows() const {
  return m_content ? m_content->findChildren<RemoveApplicationRowView*>() : QList<RemoveApplicationRowView*>{};
}

bool RemoveApplicationSheet::isShowingEmptyState() const {
  return m_content && m_content->objectName() == QLatin1String("exclusionEmptyState");
}

void RemoveApplicationSheet::requestRemoval(const AppInfo& app) {
  if (m_confirmation) m_confirmation->reject();
  m_appToRemove = app;
  QPointer<RemoveApplicationSheet> self(this);
  m_confirmation = ExclusionListParts::openDestructiveAlert(
      this, tr("Remove Application"), ExclusionListParts::removalQuestion(app.name), tr("Remove"),
      [self] {
        if (!self || !self->m_appToRemove) return;
        WindowCaptureExclusions::remove(self->m_settings, self->m_appToRemove->bundleID);
        self->m_model.loadAvailableApps();
        self->m_appToRemove.reset();
      },
      [self] {
        if (self) self->m_appToRemove.reset();
      });
}

void RemoveApplicationSheet::scheduleRebuild() {
  if (m_rebuildQueued) return;
  m_rebuildQueued = true;
  QMetaObject::invokeMethod(this, [this] { rebuildNow(); }, Qt::QueuedConnection);
}

void RemoveApplicationSheet::rebuildNow() {
  m_rebuildQueued = false;
  if (m_content) {
    m_content->hide();
    m_content->deleteLater();
  }
  const QList<AppInfo> apps = WindowCaptureExclusions::excludedApps(m_settings, m_model);
  m_content = makeRemovalListContent(apps, false, [this](const AppInfo& app) { requestRemoval(app); }, this);
  m_column->addWidget(m_content, 1);
}

WindowCaptureExclusionRemoveGuideContent::WindowCaptureExclusionRemoveGuideContent(AppSettings& settings, QWidget* parent)
    : QWidget(parent), m_model(new ExclusionModel(this)), m_sheet(new RemoveApplicationSheet(*m_model, settings, this)) {
  setObjectName(QStringLiteral("WindowCaptureExclusionRemoveGuideContent"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(m_sheet);
}

void WindowCaptureExclusionRemoveGuideContent::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  m_model->loadAvailableApps();
}
