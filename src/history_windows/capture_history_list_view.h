#pragma once

#include "history/capture_history_list_model.h"
#include "ui/theme/views/keyboard_rows.h"

#include <QListView>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

class CaptureHistoryRowView;
class LogManager;
class WebCaptureHistoryStore;

// Draws every recent-captures row (no widget per record) and asks for the thumbnails of the rows
// it draws. A row's texts and buttons are drawn once into an image and then copied in every frame
// while it stays on screen (scrolling draws only the rows that come in); its tile is drawn live.
class CaptureHistoryRowDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit CaptureHistoryRowDelegate(CaptureHistoryListModel& model, QObject* parent = nullptr);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // The row the live row widget covers: drawn by that widget, not here.
  void setCoveredRow(int row) { m_coveredRow = row; }
  // Forgets the drawn rows (the list changed, or its look).
  void forgetDrawnRows();

  static constexpr int kDrawnRowCapacity = 96;

 private:
  QImage drawnRow(const QStyleOptionViewItem& option, const QRect& rect, int row) const;

  CaptureHistoryListModel& m_model;
  int m_coveredRow = -1;
  mutable QHash<QString, QImage> m_drawnRows;
  mutable QList<QString> m_drawnOrder;  // oldest first
};

// The recent-captures list with its search applied, for the settings card to embed: drawn rows,
// with one live row (real buttons and menu) over the hovered or focused row. From the keyboard
// it is one Tab stop whose arrows move the current row, followed by that row's buttons.
class CaptureHistoryListView : public QWidget {
  Q_OBJECT
 public:
  explicit CaptureHistoryListView(LogManager& logManager, WebCaptureHistoryStore* historyStore = nullptr,
                                  QWidget* parent = nullptr);

  void setQuery(const QString& query) { m_model->setQuery(query); }
  void setIncludesWebCaptures(bool include) { m_model->setIncludesWebCaptures(include); }

  CaptureHistoryListModel* model() const { return m_model; }
  QListView* listView() const { return m_list; }
  // The live row, over the hovered or focused row; hidden when neither.
  CaptureHistoryRowView* liveRow() const { return m_liveRow; }
  // Puts the live row over `row` (what hovering or focusing it does).
  void showLiveRow(int row);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void placeLiveRow();
  void publishOnScreenRows();
  // Return and Space preview the current row, Delete asks to move it to the Trash, the Menu key
  // and Shift+F10 open its menu: what its buttons do, from the keyboard.
  bool currentRowAction(int row, KeyboardRows::Action action);
  void openMenu();

  CaptureHistoryListModel* m_model;
  CaptureHistoryRowDelegate* m_delegate;
  QListView* m_list;
  CaptureHistoryRowView* m_liveRow = nullptr;
  int m_liveRowIndex = -1;
};
