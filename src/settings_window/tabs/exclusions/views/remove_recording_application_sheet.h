#pragma once

#include "capture_targets/app_info.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

class AppSettings;
class ExclusionModel;
class QMessageBox;
class QVBoxLayout;
class RecordingManager;
class RemoveApplicationRowView;

// The recording removal list: the switched-on applications (none under an engine other than
// MobilityCore and AppCore), each removable behind a confirmation, and nothing removable while a
// recording runs: the rows are disabled, an open confirmation says why and its "Remove" is off,
// and the removal itself checks again.
class RemoveRecordingApplicationSheet : public QWidget {
  Q_OBJECT
 public:
  RemoveRecordingApplicationSheet(ExclusionModel& model, AppSettings& settings, RecordingManager& recordingManager,
                                  QWidget* parent = nullptr);
  ~RemoveRecordingApplicationSheet() override;

  QList<RemoveApplicationRowView*> rows() const;
  bool isShowingEmptyState() const;
  QMessageBox* confirmation() const { return m_confirmation; }
  std::optional<AppInfo> appToRemove() const { return m_appToRemove; }
  void requestRemoval(const AppInfo& app);
  void confirmRemoval();
  void rebuildNow();

 private:
  void scheduleRebuild();
  void applyRecordingStateToConfirmation();

  ExclusionModel& m_model;
  AppSettings& m_settings;
  RecordingManager& m_recordingManager;
  QVBoxLayout* m_column = nullptr;
  QWidget* m_content = nullptr;
  QPointer<QMessageBox> m_confirmation;
  std::optional<AppInfo> m_appToRemove;
  bool m_rebuildQueued = false;
};

// The content of the recording removal guide window: the list over a model of its own, reloaded
// each time it comes on screen, padded by the window.
class RecordingExclusionRemoveGuideWindowContent : public QWidget {
  Q_OBJECT
 public:
  RecordingExclusionRemoveGuideWindowContent(AppSettings& settings, RecordingManager& recordingManager,
                                             QWidget* parent = nullptr);
  ExclusionModel& exclusionModel() const { return *m_model; }
  RemoveRecordingApplicationSheet* sheet() const { return m_sheet; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  ExclusionModel* m_model;
  RemoveRecordingApplicationSheet* m_sheet;
};
