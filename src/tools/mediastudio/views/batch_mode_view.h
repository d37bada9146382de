#pragma once

#include "tools/mediastudio/batch_mode_model.h"

#include <QWidget>

class QComboBox;
class QVBoxLayout;
class ToolsActionBar;
class ToolsProgressBlock;
class ToolsQueuePanel;

// The Media Studio's batch mode: the queue, the output format, the run's progress with Cancel,
// the action bar and the last run's banner, all drawn from a BatchModeModel.
class BatchModeView : public QWidget {
  Q_OBJECT
 public:
  explicit BatchModeView(BatchModeModel::Collaborators collaborators = defaultCollaborators(), QWidget* parent = nullptr);

  BatchModeModel& model() { return *m_model; }
  ToolsActionBar* actionBar() const { return m_actionBar; }
  ToolsProgressBlock* progressBlock() const { return m_progress; }
  QWidget* banner() const { return m_banner; }

  // The shared stores, and the history picker in its guide window.
  static BatchModeModel::Collaborators defaultCollaborators();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void refreshQueue();
  void refreshState();

  BatchModeModel* m_model;
  QVBoxLayout* m_layout;
  ToolsQueuePanel* m_queue;
  QComboBox* m_format;
  ToolsProgressBlock* m_progress;
  ToolsActionBar* m_actionBar;
  QWidget* m_banner = nullptr;
};
