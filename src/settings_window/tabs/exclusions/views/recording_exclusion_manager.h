#pragma once

#include "settings_window/tabs/exclusions/views/window_capture_exclusion_manager.h"

#include "capture_targets/app_info.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class AppSettings;
class ExclusionCircleButton;
class ExclusionModel;
class ExclusionRowView;
class QMessageBox;
class QPushButton;
class QVBoxLayout;
class RecordingManager;

// The editor of the applications MobilityCore and AppCore recordings leave out. Under another
// engine it shows its empty state and writes nothing. While a recording runs it says so, and its
// remove and clear controls are disabled; adding and the switches keep working.
class RecordingExclusionManager : public QWidget {
  Q_OBJECT
 public:
  RecordingExclusionManager(AppSettings& settings, RecordingManager& recordingManager,
                            ExclusionApplicationChooser chooser = defaultExclusionApplicationChooser(),
                            QWidget* parent = nullptr);
  ~RecordingExclusionManager() override;

  ExclusionModel& exclusionModel() const { return *m_model; }
  ExclusionCircleButton* addButton() const { return m_add; }
  ExclusionCircleButton* removeButton() const { return m_remove; }
  QPushButton* clearAllButton() const { return m_clearAll; }
  QWidget* recordingNotice() const { return m_notice; }
  QList<ExclusionRowView*> rows() const;
  bool isShowingEmptyState() const;
  QMessageBox* clearAllAlert() const { return m_clearAllAlert; }
  QMessageBox* rowRemovalAlert() const { return m_rowRemovalAlert; }

  void chooseApplication();
  void showClearAllConfirmation();
  void rebuildNow();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Delete on the keyboard's current row: the removal question (false when nothing can be removed).
  bool askRowRemoval(const AppInfo& app);
  void scheduleRebuild();
  void applyRecordingState();

  AppSettings& m_settings;
  RecordingManager& m_recordingManager;
  ExclusionApplicationChooser m_chooser;
  ExclusionModel* m_model;
  QWidget* m_notice = nullptr;
  ExclusionCircleButton* m_add = nullptr;
  ExclusionCircleButton* m_remove = nullptr;
  QPushButton* m_clearAll = nullptr;
  QWidget* m_clearAllRow = nullptr;
  QVBoxLayout* m_listSection = nullptr;
  QWidget* m_listContent = nullptr;
  QPointer<QMessageBox> m_clearAllAlert;
  QPointer<QMessageBox> m_rowRemovalAlert;
  bool m_rebuildQueued = false;
};
