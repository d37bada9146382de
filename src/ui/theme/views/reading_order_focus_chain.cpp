#include "ui/theme/views/reading_order_focus_chain.h"

#include "ui/theme/views/option_group_keys.h"
#include "ui/theme/views/themed_root.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QTabBar>
#include <QWidget>
#include <algorithm>

namespace {

// Compound controls of the platform keep the chain of their own parts.
bool keepsItsParts(const QWidget* w) {
  return qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
         qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTabBar*>(w) ||
         (qobject_cast<const QAbstractScrollArea*>(w) && !qobject_cast<const QScrollArea*>(w));
}

// The layout's widgets in the order they are laid out on screen.
void layoutWidgets(QLayout* layout, QList<QWidget*>& widgets) {
  struct Placed {
    QLayoutItem* item;
    int row, column;
  };
  QList<Placed> items;
  for (int i = 0; i < layout->count(); ++i) {
    Placed placed{layout->itemAt(i), 0, i};
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
      int rowSpan = 0, columnSpan = 0;
      grid->getItemPosition(i, &placed.row, &placed.column, &rowSpan, &columnSpan);
    } else if (auto* form = qobject_cast<QFormLayout*>(layout)) {
      QFormLayout::ItemRole role{};
      form->getItemPosition(i, &placed.row, &role);
      placed.column = int(role);
    }
    items << placed;
  }
  std::stable_sort(items.begin(), items.end(), [](const Placed& a, const Placed& b) {
    return a.row != b.row ? a.row < b.row : a.column < b.column;
  });
  if (auto* box = qobject_cast<QBoxLayout*>(layout);
      box && (box->direction() == QBoxLayout::RightToLeft || box->direction() == QBoxLayout::BottomToTop))
    std::reverse(items.begin(), items.end());
  for (const Placed& placed : std::as_const(items)) {
    if (QWidget* w = placed.item->widget()) widgets << w;
    else if (QLayout* inner = placed.item->layout()) layoutWidgets(inner, widgets);
  }
}

void collect(QWidget* widget, QWidget* root, QList<QWidget*>& out) {
  if (widget != root && (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy()) out << widget;
  // A list's row buttons (its index widgets) follow the list, row after row: left out, the window's
  // order would push them past everything after the list.
  if (auto* view = qobject_cast<QAbstractItemView*>(widget); view && widget != root) {
    QList<QWidget*> rowButtons;
    for (QObject* child : view->viewport()->children())
      if (auto* w = qobject_cast<QWidget*>(child); w && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
        rowButtons << w;
    std::stable_sort(rowButtons.begin(), rowButtons.end(), [](const QWidget* a, const QWidget* b) {
      const QRect ra = a->geometry(), rb = b->geometry();
      return ra.top() != rb.top() ? ra.top() < rb.top() : ra.left() < rb.left();
    });
    out << rowButtons;
  }
  if (widget != root && keepsItsParts(widget)) return;
  QList<QWidget*> laidOut;
  if (QLayout* layout = widget->layout()) layoutWidgets(layout, laidOut);
  // Children placed by hand (a strip's buttons, a row's trailing buttons, a scroll area's page)
  // follow, by where they stand.
  QList<QWidget*> placed;
  for (QObject* child : widget->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (!w || w->isWindow() || laidOut.contains(w)) continue;
    placed << w;
  }
  std::stable_sort(placed.begin(), placed.end(), [](const QWidget* a, const QWidget* b) {
    const QRect ra = a->geometry(), rb = b->geometry();
    const bool sameLine = ra.top() < rb.bottom() && rb.top() < ra.bottom();
    return sameLine ? ra.left() < rb.left() : ra.top() < rb.top();
  });
  for (QWidget* w : std::as_const(laidOut))
    if (w->parentWidget() == widget && !w->isWindow()) collect(w, root, out);
  for (QWidget* w : std::as_const(placed)) collect(w, root, out);
}

// The policy a scroll area had before it left the Tab order.
constexpr const char* kScrollAreaOwnPolicy = "quilloraScrollAreaOwnFocusPolicy";

bool holdsATabStop(const QWidget* page) {
  for (const QWidget* w : page->findChildren<QWidget*>())
    if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(page) && w->isEnabled()) return true;
  return false;
}

// A scroll area is a Tab stop of its own only while its page has none: where the page's controls
// take the focus, the area scrolls each into view, and a stop on the area itself would be a press
// that seems to do nothing.
void applyScrollAreaStops(QWidget* window) {
  for (QScrollArea* area : window->findChildren<QScrollArea*>()) {
    const QVariant own = area->property(kScrollAreaOwnPolicy);
    const bool pageTakesTab = area->widget() && holdsATabStop(area->widget());
    if (!pageTakesTab && own.isValid()) {
      area->setFocusPolicy(Qt::FocusPolicy(own.toInt()));
      area->setProperty(kScrollAreaOwnPolicy, QVariant());
    } else if (pageTakesTab && !own.isValid() && (area->focusPolicy() & Qt::TabFocus)) {
      area->setProperty(kScrollAreaOwnPolicy, int(area->focusPolicy()));
      area->setFocusPolicy(Qt::ClickFocus);
    }
  }
}

}  // namespace

void ReadingOrderFocusChain::install() {
  static QPointer<ReadingOrderFocusChain> filter;
  if (filter || !qApp) return;
  filter = new ReadingOrderFocusChain(qApp);
  qApp->installEventFilter(filter);
}

QList<QWidget*> ReadingOrderFocusChain::readingOrder(QWidget* root) {
  QList<QWidget*> out;
  if (root) collect(root, root, out);
  return out;
}

void ReadingOrderFocusChain::apply(QWidget* window) {
  const QList<QWidget*> order = readingOrder(window);
  if (order.size() < 2) return;
  // The chain as it stands, restricted to these widgets: untouched when it already reads right.
  const QSet<QWidget*> wanted(order.cbegin(), order.cend());
  QList<QWidget*> current;
  for (QWidget* w = window->nextInFocusChain(); w && w != window && current.size() < order.size(); w = w->nextInFocusChain())
    if (wanted.contains(w)) current << w;
  if (current == order) return;
  for (qsizetype i = 1; i < order.size(); ++i) QWidget::setTabOrder(order.at(i - 1), order.at(i));
  // A compound widget whose focus goes to a part of it (a dialog's button box to its button) is
  // left where it stood, past the parts moved above: Tab would come to it, and so to its part,
  // again, round a few controls. Set again, its proxy puts it back right before that part.
  for (QWidget* compound : window->findChildren<QWidget*>()) {
    QWidget* part = compound->focusProxy();
    if (!part || !compound->isAncestorOf(part) || !wanted.contains(part)) continue;
    compound->setFocusProxy(nullptr);
    compound->setFocusProxy(part);
  }
}

bool ReadingOrderFocusChain::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) return false;
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  auto* widget = static_cast<QWidget*>(watched);
  QWidget* window = widget->window();
  if (qobject_cast<QMenu*>(window) || !ThemedRoot::of(window)) return false;
  // Which controls are stops is settled here, before their order, rather than by a filter of its
  // own: filters on the application run in the reverse of the order they were installed in, and an
  // order put together from the stops of the press before misses what has just become one.
  OptionGroupKeys::applyTabStops(window);
  applyScrollAreaStops(window);
  apply(window);
  return false;
}
