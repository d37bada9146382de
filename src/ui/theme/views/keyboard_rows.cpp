#include "ui/theme/views/keyboard_rows.h"

#include "ui/theme/theme_paint.h"
#include "ui/theme/views/reading_order_focus_chain.h"
#include "ui/theme/views/themed_focus_ring.h"
#include "ui/theme/views/themed_root.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStyleOptionViewItem>
#include <QWidget>

namespace KeyboardRows {

Action actionOf(const QKeyEvent* key) {
  const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
  if ((key->key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
      (key->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier))
    return Action::menu;
  if (modifiers != Qt::NoModifier) return Action::none;
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return Action::open;
    case Qt::Key_Space:
      return Action::preview;
    case Qt::Key_Delete:
      return Action::remove;
    default:
      return Action::none;
  }
}

void paintCurrentRow(QPainter& painter, const QWidget* themed, const QRect& row) {
  const ThemeContext ctx = ThemeEnvironment::context(themed);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  ThemePaint::innerStroke(painter, QRectF(row).adjusted(1, 1, -1, -1), 6, ThemedFocusRing::ringColour(ctx), 3);
  painter.restore();
}

void showCurrentRowInPage(QAbstractItemView* view) {
  const QModelIndex current = view->currentIndex();
  if (!current.isValid()) return;
  QScrollArea* page = nullptr;
  for (QWidget* w = view->parentWidget(); w && !w->isWindow() && !page; w = w->parentWidget()) page = qobject_cast<QScrollArea*>(w);
  if (!page || !page->widget() || !page->widget()->isAncestorOf(view)) return;
  // With room for the outline of the current row and the view's ring round it.
  const QRect row = view->visualRect(current).intersected(view->viewport()->rect());
  if (row.isEmpty()) return;
  const QPoint at = view->viewport()->mapTo(page->widget(), row.center());
  page->ensureVisible(at.x(), at.y(), row.width() / 2 + 6, row.height() / 2 + 6);
}

bool showsCurrentRow(const QStyleOptionViewItem& option) {
  return (option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_KeyboardFocusChange);
}

namespace {

class ViewKeys final : public QObject {
 public:
  ViewKeys(QAbstractItemView* view, Act act) : QObject(view), m_view(view), m_act(std::move(act)) {
    view->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != m_view) return false;
    if (event->type() == QEvent::KeyPress) {
      // Once the view has moved its current row by the key.
      QMetaObject::invokeMethod(m_view, [view = QPointer<QAbstractItemView>(m_view)] {
        if (view && view->hasFocus()) showCurrentRowInPage(view);
      }, Qt::QueuedConnection);
      const Action action = actionOf(static_cast<QKeyEvent*>(event));
      const QModelIndex current = m_view->currentIndex();
      return action != Action::none && current.isValid() && m_act(current.row(), action);
    }
    if (event->type() == QEvent::ContextMenu) {
      auto* request = static_cast<QContextMenuEvent*>(event);
      const QModelIndex at = request->reason() == QContextMenuEvent::Mouse
                                 ? m_view->indexAt(m_view->viewport()->mapFrom(m_view, request->pos()))
                                 : m_view->currentIndex();
      if (!at.isValid()) return false;
      m_view->setCurrentIndex(at);
      return m_act(at.row(), Action::menu);
    }
    return false;
  }

 private:
  QAbstractItemView* m_view;
  Act m_act;
};

// The current row's outline, over the surface's rows and under nothing the pointer reaches.
class CurrentRowMarker final : public QWidget {
 public:
  explicit CurrentRowMarker(QWidget* surface) : QWidget(surface) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("currentRowMarker"));
    setProperty(ThemedFocusRing::kDrawsProperty, false);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    paintCurrentRow(p, this, rect());
  }
};

}  // namespace

void install(QAbstractItemView* view, Act act) { new ViewKeys(view, std::move(act)); }

}  // namespace KeyboardRows

KeyboardRowColumn::KeyboardRowColumn(QWidget* surface, const QList<QWidget*>& rows, KeyboardRows::Act act)
    : QObject(surface), m_surface(surface), m_marker(new KeyboardRows::CurrentRowMarker(surface)), m_act(std::move(act)) {
  setObjectName(QStringLiteral("keyboardRowColumn"));
  for (QWidget* row : rows) m_rows << row;
  surface->setFocusPolicy(Qt::StrongFocus);
  m_marker->hide();
  surface->installEventFilter(this);
  for (QWidget* row : rows) row->installEventFilter(this);
  // The rows' own buttons right after the list, however the rows came to the surface.
  QWidget* previous = surface;
  for (QWidget* row : rows) {
    for (QWidget* control : ReadingOrderFocusChain::readingOrder(row)) {
      QWidget::setTabOrder(previous, control);
      previous = control;
    }
  }
}

KeyboardRowColumn* KeyboardRowColumn::of(const QWidget* surface) {
  return surface ? surface->findChild<KeyboardRowColumn*>(QStringLiteral("keyboardRowColumn"), Qt::FindDirectChildrenOnly)
                 : nullptr;
}

int KeyboardRowColumn::focusedRowOf(const QWidget* surface) {
  const KeyboardRowColumn* column = of(surface);
  return column && surface->hasFocus() ? column->m_current : -1;
}

void KeyboardRowColumn::focusRow(int row) {
  m_current = row;
  m_surface->setFocus(Qt::TabFocusReason);
  setCurrent(row);
}

void KeyboardRowColumn::setCurrent(int row) {
  if (m_rows.isEmpty()) return;
  m_current = qBound(0, row, int(m_rows.size()) - 1);
  QWidget* current = m_rows.at(m_current);
  if (!current) return;
  if (m_surface->hasFocus() && m_surface->window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
    m_marker->setGeometry(current->geometry());
    m_marker->raise();
    m_marker->show();
  }
  for (QWidget* up = m_surface->parentWidget(); up; up = up->parentWidget()) {
    if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
      scroll->ensureWidgetVisible(current, 0, 4);
      break;
    }
  }
}

bool KeyboardRowColumn::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_surface) {
    // A row that moves or grows takes its outline along.
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && m_marker->isVisible() &&
        m_current < m_rows.size() && watched == m_rows.at(m_current))
      m_marker->setGeometry(static_cast<QWidget*>(watched)->geometry());
    return false;
  }
  switch (event->type()) {
    case QEvent::FocusIn:
      setCurrent(m_current);
      break;
    case QEvent::FocusOut:
      m_marker->hide();
      break;
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
      if (modifiers == Qt::NoModifier) {
        const int last = int(m_rows.size()) - 1;
        const int to = key->key() == Qt::Key_Down ? m_current + 1
                       : key->key() == Qt::Key_Up ? m_current - 1
                       : key->key() == Qt::Key_Home ? 0
                       : key->key() == Qt::Key_End ? last
                                                   : -2;
        if (to != -2) {
          setCurrent(to);
          return true;
        }
      }
      const KeyboardRows::Action action = KeyboardRows::actionOf(key);
      if (action == KeyboardRows::Action::none || m_rows.isEmpty()) return false;
      if (!m_act(m_current, action)) QApplication::beep();
      return true;
    }
    case QEvent::ContextMenu:
      if (static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Mouse || m_rows.isEmpty()) return false;
      if (!m_act(m_current, KeyboardRows::Action::menu)) QApplication::beep();
      return true;
    default:
      break;
  }
  return false;
}
