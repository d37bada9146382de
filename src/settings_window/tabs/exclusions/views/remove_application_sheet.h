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
class RemoveApplicationRowView;

// The window-capture removal list: the switched-on applications, each with a remove button
// behind a confirmation. Its rows are never disabled.
class RemoveApplicationSheet : public QWidget {
  Q_OBJECT
 public:
  RemoveApplicationSheet(ExclusionModel& model, AppSettings& settings, QWidget* parent = nullptr);
  ~RemoveApplicationSheet() override;

  QList<RemoveApplicationRowView*> rows() const;
  bool isShowingEmptyState() const;
  QMessageBox* confirmation() const { return m_confirmation; }
  std::optional<AppInfo> appToRemove() const { return m_appToRemove; }
  void requestRemoval(const AppInfo& app);
  void rebuildNow();

 private:
  void scheduleRebuild();

  ExclusionModel& m_model;
  AppSettings& m_settings;
  QVBoxLayout* m_column = nullptr;
  QWidget* m_content = nullptr;
  QPointer<QMessageBox> m_confirmation;
  std::optional<AppInfo> m_appToRemove;
  bool m_rebuildQueued = false;
};

// The content of the "Remove Window" guide window: a removal list over a model of its own,
// reloaded each time it comes on screen. The payload's identifiers are not read: the list
// follows the settings.
class WindowCaptureExclusionRemoveGuideContent : public QWidget {
  Q_OBJECT
 public:
  explicit WindowCaptureExclusionRemoveGuideContent(AppSettings& settings, QWidget* parent = nullptr);
  ExclusionModel& exclusionModel() const { return *m_model; }
  RemoveApplicationSheet* sheet() const { return m_sheet; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  ExclusionModel* m_model;
  RemoveApplicationSheet* m_sheet;
};
