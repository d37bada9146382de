#pragma once

#include "tools/conversion/batch_capture_history_picker_model.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;

// The sheet inside the guide window `batchCaptureHistoryPicker`: search, list or grid, ticks,
// Cancel and Add. Everything it shows comes from its model, redrawn whenever that changes.
class BatchCaptureHistoryPickerSheet : public QWidget {
  Q_OBJECT
 public:
  BatchCaptureHistoryPickerSheet(BatchCaptureHistoryPickerContext context,
                                 BatchCaptureHistoryPickerModel::Collaborators collaborators, QWidget* parent = nullptr);

  BatchCaptureHistoryPickerModel& model() { return *m_model; }

  // Registers the sheet as the content of the picker's guide window (start-up).
  static void registerContent();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void refresh();
  QListWidgetItem* makeRow(const CaptureHistoryItem& item, bool grid);

  BatchCaptureHistoryPickerModel* m_model;
  QPushButton* m_listButton;
  QPushButton* m_gridButton;
  QPushButton* m_selectAllButton;
  QLineEdit* m_search;
  QStackedWidget* m_content;
  QLabel* m_emptyLabel;
  QListWidget* m_list;
  QListWidget* m_grid;
  QPushButton* m_addButton;
  bool m_refreshing = false;
};
