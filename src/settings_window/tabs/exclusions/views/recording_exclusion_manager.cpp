#include "settings_window/tabs/exclusions/views/recording_exclusion_manager.h"

#include "guide_windows/views/guide_window_controller.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"
#include "ui/controls/views/settings_text.h"
#include "settings_window/tabs/exclusions/exclusion_lists.h"
#include "settings_window/tabs/exclusions/exclusion_model.h"
#include "settings_window/tabs/exclusions/views/exclusion_editor_chrome.h"
#include "settings_window/tabs/exclusions/views/exclusion_list_parts.h"
#include "settings_window/tabs/exclusions/views/exclusion_row_view.h"
#include "ui/theme/theme_system_colors.h"
#include "ui/theme/views/themed_root.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

bool recordingNoticeIsEssential(const QWidget* widget) {
  return ThemeEnvironment::context(widget).d.effects.settingsIconMode == QuilloraSettingsIconMode::essential;
}

// "Recording in progress": symbol and caption on a tinted rounded background; plain under the
// essential icon mode, orange otherwise.
class RecordingExclusionNotice final : public QWidget {
 public:
  explicit RecordingExclusionNotice(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("recordingExclusionNotice"));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(12, 8, 12, 8);
    line->setSpacing(8);
    line->addWidget(new SettingsSymbol(QStringLiteral("info.circle.fill"), 16, [](const QWidget* self) {
      const ColorScheme scheme = ThemeEnvironment::colorScheme(self);
      return SettingsSymbol::Look{12, recordingNoticeIsEssential(self) ? ThemeSystemColors::secondary(scheme)
                                                                       : ExclusionListParts::adjustedOrange()};
    }, this), 0, Qt::AlignVCenter);
    auto* text = new SettingsText(
        tr("Recording in progress: You can add apps but cannot remove them until recording stops"),
        SettingsTextStyle::caption, QFont::Normal, SettingsText::Tone::secondary, this);
    text->setWordWrap(true);
    line->addWidget(text, 1);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill;
    if (recordingNoticeIsEssential(this)) {
      fill = ThemeSystemColors::secondary(ThemeEnvironment::colorScheme(this));
      fill.setAlphaF(0.12f);
    } else {
      fill = ExclusionListParts::adjustedOrange();
      fill.setAlphaF(0.1f);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), 8, 8);
  }
};

}  // namespace

RecordingExclusionManager::RecordingExclusionManager(AppSettings& settings, RecordingManager& recordingManager,
                                                     ExclusionApplicationChooser chooser, QWidget* parent)
    : QWidget(parent),
      m_settings(settings),
      m_recordingManager(recordingManager),
      m_chooser(std::move(chooser)),
      m_model(new ExclusionModel(this)) {
  setObjectName(QStringLiteral("RecordingExclusionManager"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  ExclusionEditorChrome::addExplanation(
      column,
      tr("Apps toggled on are omitted from display-style recordings (main, current, or all displays). For AppCore "
         "window recording, excluded apps are hidden from the window picker; only the window you choose is recorded."),
      this);
  m_notice = new RecordingExclusionNotice(this);
  column->addWidget(m_notice);
  const ExclusionEditorChrome::ButtonRow buttons = ExclusionEditorChrome::addButtonRow(column, this);
  m_add = buttons.add;
  m_remove = buttons.remove;
  m_listSection = new QVBoxLayout;
  m_listSection->setContentsMargins(0, 0, 0, 0);
  m_listSection->setSpacing(0);
  column->addLayout(m_listSection);
  m_clearAllRow = ExclusionEditorChrome::clearAllRow(this, &m_clearAll);
  column->addWidget(m_clearAllRow);

  connect(m_add, &QAbstractButton::clicked, this, &RecordingExclusionManager::chooseApplication);
  connect(m_remove, &QAbstractButton::clicked, this, [this] {
    if (RecordingExclusions::isRecordingActive(m_recordingManager)) return;
    GuideWindowController::show(GuideWindowID::recordingExclusionRemove);
  });
  connect(m_clearAll, &QPushButton::clicked, this, &RecordingExclusionManager::showClearAllConfirmation);
  connect(&m_settings, &AppSettings::settingChanged, this, [this](SettingId id) {
    if (id == SettingId::allAddedAppsForMobilityCoreRecording || id == SettingId::excludedAppsFromMobilityCoreRecording ||
        id == SettingId::recordingEngine)
      scheduleRebuild();
  });
  connect(&m_recordingManager, &RecordingManager::stateChanged, this, &RecordingExclusionManager::applyRecordingState);
  connect(m_model, &ExclusionModel::availableAppsChanged, this, &RecordingExclusionManager::scheduleRebuild);
  rebuildNow();
}

RecordingExclusionManager::~RecordingExclusionManager() {
  if (m_clearAllAlert) m_clearAllAlert->reject();
  if (m_rowRemovalAlert) m_rowRemovalAlert->reject();
}

void RecordingExclusionManager::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  m_model->loadAvailableApps();
}

void RecordingExclusionManager::chooseApplication() {
  if (!m_chooser) return;
  QPointer<RecordingExclusionManager> self(this);
  m_chooser(this, [self](const std::optional<QString>& bundleID) {
    if (!self) return;
    if (bundleID && !bundleID->isEmpty()) RecordingExclusions::addApplication(self->m_settings, *bundleID);
    // The candidates are read again also when the engine let nothing be written.
    if (bundleID) self->m_model->loadAvailableApps();
  });
}

void RecordingExclusionManager::showClearAllConfirmation() {
  if (RecordingExclusions::isRecordingActive(m_recordingManager)) return;
  if (m_clearAllAlert) {
    m_clearAllAlert->raise();
    return;
  }
  QPointer<RecordingExclusionManager> self(this);
  m_clearAllAlert = ExclusionListParts::openDestructiveAlert(
      this, tr("Clear All Applications"),
      tr("Are you sure you want to remove all applications from the exclusion list? This action cannot be undone."),
      tr("Clear All"), [self] {
        if (!self) return;
        if (RecordingExclusions::clearAll(self->m_settings, self->m_recordingManager)) self->m_model->loadAvailableApps();
      });
  applyRecordingState();
}

QList<ExclusionRowView*> RecordingExclusionManager::rows() const {
  return m_listContent ? m_listContent->findChildren<ExclusionRowView*>() : QList<ExclusionRowView*>{};
}

bool RecordingExclusionManager::isShowingEmptyState() const {
  return m_listContent && m_listContent->objectName() == QLatin1String("exclusionEmptyState");
}

void RecordingExclusionManager::scheduleRebuild() {
  if (m_rebuildQueued) return;
  m_rebuildQueued = true;
  QMetaObject::invokeMethod(this, [this] { rebuildNow(); }, Qt::QueuedConnection);
}

void RecordingExclusionManager::applyRecordingState() {
  const bool recording = RecordingExclusions::isRecordingActive(m_recordingManager);
  m_notice->setVisible(recording);
  m_remove->setEnabled(!recording);
  m_remove->setFill(recording ? QColor(Qt::gray) : ExclusionListParts::adjustedRed());
  m_remove->setToolTip(recording ? tr("Cannot remove applications while recording")
                                 : tr("Remove Application from Exclusion List"));
  ExclusionEditorChrome::setHalfTransparent(m_remove, recording);
  m_clearAll->setEnabled(!recording);
  m_clearAll->setToolTip(recording ? tr("Cannot clear exclusions while recording")
                                   : tr("Remove all applications from exclusion list"));
  ExclusionEditorChrome::setHalfTransparent(m_clearAll, recording);
  if (QAbstractButton* clear = ExclusionListParts::destructiveButton(m_clearAllAlert)) clear->setEnabled(!recording);
}

void RecordingExclusionManager::rebuildNow() {
  m_rebuildQueued = false;
  const QList<AppInfo> apps = RecordingExclusions::addedApps(m_settings, *m_model);
  m_remove->setVisible(!apps.isEmpty());
  m_clearAllRow->setVisible(!apps.isEmpty());
  // A switch turned from the keyboard rebuilds the list under it: the keyboard stays on its row.
  const int keptRow = KeyboardRowColumn::focusedRowOf(m_listContent);
  if (m_listContent) {
    m_listContent->hide();
    m_listContent->deleteLater();
  }
  if (apps.isEmpty()) {
    m_listContent = ExclusionListParts::emptyState(tr("No applications excluded"), tr("Use the + button to add applications"), this);
  } else {
    QList<QWidget*> rowViews;
    for (const AppInfo& app : apps) {
      const QString id = app.bundleID;
      rowViews << new ExclusionRowView(app, RecordingExclusions::isExcluded(m_settings, id), [this, id](bool on) {
        RecordingExclusions::setExcluded(m_settings, id, on);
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
  applyRecordingState();
}

bool RecordingExclusionManager::askRowRemoval(const AppInfo& app) {
  if (RecordingExclusions::isRecordingActive(m_recordingManager)) return false;  // nothing leaves while recording
  if (m_rowRemovalAlert) m_rowRemovalAlert->reject();
  QPointer<RecordingExclusionManager> self(this);
  const QString id = app.bundleID;
  m_rowRemovalAlert = ExclusionListParts::openDestructiveAlert(
      this, tr("Remove Application"), ExclusionListParts::removalQuestion(app.name), tr("Remove"), [self, id] {
        if (!self) return;
        RecordingExclusions::confirmRemoval(self->m_settings, self->m_recordingManager, id);
        self->m_model->loadAvailableApps();
      });
  return true;
}
