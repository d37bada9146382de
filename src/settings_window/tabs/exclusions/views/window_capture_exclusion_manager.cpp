#include "settings_window/tabs/exclusions/views/window_capture_exclusion_manager.h"

#include "guide_windows/views/guide_window_controller.h"
#include "settings/store/app_settings.h"
#include "settings_window/tabs/exclusions/exclusion_lists.h"
#include "settings_window/tabs/exclusions/exclusion_model.h"
#include "settings_window/tabs/exclusions/views/exclusion_editor_chrome.h"
#include "settings_window/tabs/exclusions/views/exclusion_list_parts.h"
#include "settings_window/tabs/exclusions/views/exclusion_row_view.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

ExclusionApplicationChooser defaultExclusionApplicationChooser() {
  return [](QWidget* parent, ApplicationChooser::Completion done) {
    ApplicationChooser::present(parent, QObject::tr("Select Application to Exclude"),
                                QObject::tr("Choose an application to add to the exclusion list"), std::move(done));
  };
}

WindowCaptureExclusionManager::WindowCaptureExclusionManager(AppSettings& settings, ExclusionApplicationChooser chooser,
                                                             QWidget* parent)
    : QWidget(parent), m_settings(settings), m_chooser(std::move(chooser)), m_model(new ExclusionModel(this)) {
  setObjectName(QStringLiteral("WindowCaptureExclusionManager"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  ExclusionEditorChrome::addExplanation(column, tr("Apps toggled on won't be captured in Window Mode"), this);
  const ExclusionEditorChrome::ButtonRow buttons = ExclusionEditorChrome::addButtonRow(column, this);
  m_add = buttons.add;
  m_remove = buttons.remove;
  m_remove->setToolTip(tr("Remove Application from Exclusion List"));
  m_listSection = new QVBoxLayout;
  m_listSection->setContentsMargins(0, 0, 0, 0);
  m_listSection->setSpacing(0);
  column->addLayout(m_listSection);
  m_clearAllRow = ExclusionEditorChrome::clearAllRow(this, &m_clearAll);
  m_clearAll->setToolTip(tr("Remove all applications from exclusion list"));
  column->addWidget(m_clearAllRow);

  connect(m_add, &QAbstractButton::clicked, this, &WindowCaptureExclusionManager::chooseApplication);
  connect(m_remove, &QAbstractButton::clicked, this, [this] {
    GuideWindowController::show(GuideWindowID::windowCaptureExclusionRemove,
                                GuideWindowPayload::exclusionList(GuideWindowPayload::Case::windowCaptureExclusionRemove,
                                                                  m_settings.excludedAppsFromWindowCapture()));
  });
  connect(m_clearAll, &QPushButton::clicked, this, &WindowCaptureExclusionManager::showClearAllConfirmation);
  connect(&m_settings, &AppSettings::settingChanged, this, [this](SettingId id) {
    if (id == SettingId::allAddedApps || id == SettingId::excludedAppsFromWindowCapture) scheduleRebuild();
  });
  connect(m_model, &ExclusionModel::availableAppsChanged, this, &WindowCaptureExclusionManager::scheduleRebuild);
  rebuildNow();
}

WindowCaptureExclusionManager::~WindowCaptureExclusionManager() {
  if (m_clearAllAlert) m_clearAllAlert->reject();
  if (m_rowRemovalAlert) m_rowRemovalAlert->reject();
}

void WindowCaptureExclusionManager::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  m_model->loadAvailableApps();
}

void WindowCaptureExclusionManager::chooseApplication() {
  if (!m_chooser) return;
  QPointer<WindowCaptureExclusionManager> self(this);
  m_chooser(this, [self](const std::optional<QString>& bundleID) {
    if (!self || !bundleID || bundleID->isEmpty()) return;
    WindowCaptureExclusions::addApplication(self->m_settings, *bundleID);
    self->m_model->loadAvailableApps();
  });
}

void WindowCaptureExclusionManager::showClearAllConfirmation() {
  if (m_clearAllAlert) {
    m_clearAllAlert->raise();
    return;
  }
  QPointer<WindowCaptureExclusionManager> self(this);
  m_clearAllAlert = ExclusionListParts::openDestructiveAlert(
      this, tr("Clear All Applications"),
      tr("Are you sure you want to remove all applications from the exclusion list? This action cannot be undone."),
      tr("Clear All"), [self] {
        if (!self) return;
        WindowCaptureExclusions::clearAll(self->m_settings);
        self->m_model->loadAvailableApps();
      });
}

QList<ExclusionRowView*> WindowCaptureExclusionManager::rows() const {
  return m_listContent ? m_listContent->findChildren<ExclusionRowView*>() : QList<ExclusionRowView*>{};
}

bool WindowCaptureExclusionManager::isShowingEmptyState() const {
  return m_listContent && m_listContent->objectName() == QLatin1String("exclusionEmptyState");
}

void WindowCaptureExclusionManager::scheduleRebuild() {
  if (m_rebuildQueued) return;
  m_rebuildQueued = true;
  // A switch's own click changes the settings: its row is replaced after the click has returned.
  QMetaObject::invokeMethod(this, [this] { rebuildNow(); }, Qt::QueuedConnection);
}

void WindowCaptureExclusionManager::rebuildNow() {
  m_rebuildQueued = false;
  const bool empty = m_settings.allAddedApps().isEmpty();
  m_remove->setVisible(!empty);
  m_clearAllRow->setVisible(!empty);
  // A switch turned from the keyboard rebuilds the list under it: the keyboard stays on its row.
  const int keptRow = KeyboardRowColumn::focusedRowOf(m_listContent);
  if (m_listContent) {
    m_listContent->hide();
    m_listContent->deleteLater();
  }
  if (empty) {
    m_listContent = ExclusionListParts::emptyState(tr("No applications excluded"), tr("Use the + button to add applications"), this);
  } else {
    QList<QWidget*> rowViews;
    for (const AppInfo& app : WindowCaptureExclusions::addedApps(m_settings, *m_model)) {
      const QString id = app.bundleID;
      rowViews << new ExclusionRowView(app, WindowCaptureExclusions::isExcluded(m_settings, id), [this, id](bool on) {
        WindowCaptureExclusions::setExcluded(m_settings, id, on);
      });
    }
    m_listContent = ExclusionListParts::listSurface(rowViews, this, [this, rowViews](int row, KeyboardRows::Action action) {
      auto* view = static_cast<ExclusionRowView*>(rowViews.at(row));
      if (action == KeyboardRows::Action::open || action == KeyboardRows::Action::preview) {
        view->excludeSwitch()->click();
        return true;
      }
      return action == KeyboardRows::Action::remove && askRowRemoval(view->appInfo());
    });
  }
  m_listSection->addWidget(m_listContent);
  if (keptRow >= 0)
    if (KeyboardRowColumn* column = KeyboardRowColumn::of(m_listContent)) column->focusRow(keptRow);
}

bool WindowCaptureExclusionManager::askRowRemoval(const AppInfo& app) {
  if (m_rowRemovalAlert) m_rowRemovalAlert->reject();
  QPointer<WindowCaptureExclusionManager> self(this);
  const QString id = app.bundleID;
  m_rowRemovalAlert = ExclusionListParts::openDestructiveAlert(
      this, tr("Remove Application"), ExclusionListParts::removalQuestion(app.name), tr("Remove"), [self, id] {
        if (!self) return;
        WindowCaptureExclusions::remove(self->m_settings, id);
        self->m_model->loadAvailableApps();
      });
  return true;
}
