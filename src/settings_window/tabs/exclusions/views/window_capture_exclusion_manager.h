#pragma once

#include "capture_targets/views/application_chooser.h"

#include "capture_targets/app_info.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class AppSettings;
class ExclusionCircleButton;
class ExclusionModel;
class ExclusionRowView;
class QMessageBox;
class QPushButton;
class QVBoxLayout;

// How an editor asks the user for an application: opens a chooser without blocking and calls
// back exactly once with the chosen identifier or none.
using ExclusionApplicationChooser = std::function<void(QWidget* parent, ApplicationChooser::Completion done)>;
// The application chooser with the editors' title and message.
ExclusionApplicationChooser defaultExclusionApplicationChooser();

// The editor of the applications whose windows Window Mode never offers or captures: every added
// application with its switch, add (the application chooser), the removal window and Clear All.
// It works the same whether or not a recording runs.
class WindowCaptureExclusionManager : public QWidget {
  Q_OBJECT
 public:
  explicit WindowCaptureExclusionManager(AppSettings& settings,
                                         ExclusionApplicationChooser chooser = defaultExclusionApplicationChooser(),
                                         QWidget* parent = nullptr);
  ~WindowCaptureExclusionManager() override;

  ExclusionModel& exclusionModel() const { return *m_model; }
  ExclusionCircleButton* addButton() const { return m_add; }
  ExclusionCircleButton* removeButton() const { return m_remove; }
  QPushButton* clearAllButton() const { return m_clearAll; }
  QList<ExclusionRowView*> rows() const;
  bool isShowingEmptyState() const;
  QMessageBox* clearAllAlert() const { return m_clearAllAlert; }
  QMessageBox* rowRemovalAlert() const { return m_rowRemovalAlert; }

  void chooseApplication();
  void showClearAllConfirmation();
  // Builds the rows now rather than on the next turn of the event loop.
  void rebuildNow();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Delete on the keyboard's current row: the removal question (false when nothing can be removed).
  bool askRowRemoval(const AppInfo& app);
  void scheduleRebuild();

  AppSettings& m_settings;
  ExclusionApplicationChooser m_chooser;
  ExclusionModel* m_model;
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
