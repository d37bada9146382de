#pragma once

#include <QObject>
#include <QPointer>
#include <QList>
#include <QModelIndex>
#include <functional>

class QAbstractItemView;
class QKeyEvent;
class QPainter;
class QRect;
class QStyleOptionViewItem;
class QWidget;

// What the keyboard asks of a list's current row, in every list of rows the same way: Return
// opens it, Space previews or plays it, Delete asks to remove it (to the Trash, or out of a
// list), the Menu key and Shift+F10 open its menu.
namespace KeyboardRows {

enum class Action { none, open, preview, remove, menu };

Action actionOf(const QKeyEvent* key);

// The current row outlined along its own margins (within 4 pixels of `row`'s edge), in the
// theme's focus colour: where a row's tile, texts and buttons never lie.
void paintCurrentRow(QPainter& painter, const QWidget* themed, const QRect& row);
// Whether a delegate outlines the row it paints: the view's current row while the view has the
// focus and the keyboard has moved the focus in its window (as the platform shows its focus).
bool showsCurrentRow(const QStyleOptionViewItem& option);

// Scrolls the page `view` lies in (its nearest scroll area) until the view's current row shows
// whole: a list taller than what the page shows moves its current row out of sight otherwise.
void showCurrentRowInPage(QAbstractItemView* view);

// A row action; false when the row offers none (the key then does what it would have done).
using Act = std::function<bool(int row, Action action)>;

// Gives an item view the row keys: a key press of one of them, and a context-menu request (a
// right click on a row, the Menu key or Shift+F10 the desktop sent as one), act on the current
// row (the clicked one made current first). The page follows the current row as it moves.
void install(QAbstractItemView* view, Act act);

}  // namespace KeyboardRows

// A column of row widgets as one Tab stop: while `surface` has the keyboard the arrows, Home and
// End move a current row that shows, scrolled into view, and the row keys act on it; the rows'
// own buttons follow it in the Tab order.
class KeyboardRowColumn final : public QObject {
  Q_OBJECT
 public:
  KeyboardRowColumn(QWidget* surface, const QList<QWidget*>& rows, KeyboardRows::Act act);
  int currentRow() const { return m_current; }
  QWidget* surface() const { return m_surface; }
  static KeyboardRowColumn* of(const QWidget* surface);
  // The current row of `surface` while it has the keyboard, else -1: for a list built again to
  // give the keyboard back to the same row (focusRow) of the new one.
  static int focusedRowOf(const QWidget* surface);
  void focusRow(int row);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setCurrent(int row);
  QWidget* m_surface;
  QWidget* m_marker;
  QList<QPointer<QWidget>> m_rows;
  KeyboardRows::Act m_act;
  int m_current = 0;
};
