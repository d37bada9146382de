#pragma once

#include "archiver/engine/archive_format.h"

#include <QWidget>

class ArchiverStore;
class ArchiverCreateItemListView;
class QComboBox;
class QStackedWidget;
class ToolsLabel;

// The second create step: what the archive will be (format, compression, extension), how many
// items are staged, "Add Files…", the sort menu and the staged items with their remove buttons;
// with nothing staged, an invitation to drop or choose files.
class ArchiverCreateReviewStepView : public QWidget {
  Q_OBJECT
 public:
  explicit ArchiverCreateReviewStepView(ArchiverStore& store, QWidget* parent = nullptr);

  // "ZIP · Medium compression · .zip".
  static QString summaryText(ArchiveFormat format, ArchiveCompressionLevel level);
  // "1 item — drop more to add", "3 items — drop more to add".
  static QString itemCountText(int count);

  ArchiverCreateItemListView* list() const { return m_list; }
  bool showsEmptyState() const;

 private:
  void refresh();
  ArchiverStore& m_store;
  ToolsLabel* m_summary;
  ToolsLabel* m_count;
  QComboBox* m_sort;
  QStackedWidget* m_content;
  ArchiverCreateItemListView* m_list;
};
