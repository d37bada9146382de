#include "ui/kit/views/tools_queue_panel.h"

#include "ui/kit/views/tools_empty_state.h"
#include "ui/kit/views/tools_kit_style.h"
#include "ui/theme/theme_symbol.h"
#include "ui/theme/views/keyboard_rows.h"
#include "ui/theme/views/themed_focus_ring.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

class ToolsQueuePanel::Model : public QAbstractListModel {
 public:
  explicit Model(QObject* parent) : QAbstractListModel(parent) {}
  void setItems(const QList<ToolsQueueItem>& items) {
    beginResetModel();
    m_items = items;
    endResetModel();
  }
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_items.size()); }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= m_items.size()) return {};
    const ToolsQueueItem& item = m_items.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return item.title;
    if (role == Qt::UserRole) return item.subtitle.value_or(QString());
    if (role == Qt::ToolTipRole) return QStringLiteral("Remove ") + item.title;
    return {};
  }
  const ToolsQueueItem& item(int row) const { return m_items.at(row); }

 private:
  QList<ToolsQueueItem> m_items;
};

namespace {

constexpr int kQueueRemoveSide = 16;
constexpr int kQueueRemoveMargin = 4;

// The queue's list edits nothing: a row becoming current leaves the keyboard on the list, where
// a view would hand it to the row's remove control as to an editor.
class QueueListView final : public QListView {
 public:
  using QListView::QListView;

 protected:
  bool edit(const QModelIndex&, EditTrigger, QEvent*) override { return false; }
};

// A row's remove symbol as a control of its own: a Tab stop after the list, pressed by Space or
// Return, the ring drawn round it like any control's.
class QueueRemoveButton final : public QAbstractButton {
 public:
  explicit QueueRemoveButton(const QString& title, QWidget* parent = nullptr) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("queueRemoveButton"));
    setAccessibleName(QStringLiteral("Remove ") + title);
    setToolTip(QStringLiteral("Remove ") + title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // The symbol and a margin round it that a click may land in.
    setFixedSize(kQueueRemoveSide + 2 * kQueueRemoveMargin, kQueueRemoveSide + 2 * kQueueRemoveMargin);
    ThemedFocusRing::setRadius(this, ThemedFocusRing::kRound);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    ThemeSymbol::paint(p, QRectF(rect()).adjusted(kQueueRemoveMargin, kQueueRemoveMargin, -kQueueRemoveMargin, -kQueueRemoveMargin),
                       QStringLiteral("xmark.circle.fill"), 14, toolsPalette(this).textSecondary);
  }
  void keyPressEvent(QKeyEvent* event) override {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
      click();
      return;
    }
    QAbstractButton::keyPressEvent(event);
  }
};

class ToolsQueueRowDelegate : public QStyledItemDelegate {
 public:
  ToolsQueueRowDelegate(ToolsQueuePanel::Thumbnail thumbnail, std::function<void(int)> onRemove, QObject* parent)
      : QStyledItemDelegate(parent), m_thumbnail(std::move(thumbnail)), m_onRemove(std::move(onRemove)) {}

  static QRect removeRect(const QRect& row) {
    return {row.right() - 12 - kQueueRemoveSide + 1, row.center().y() - kQueueRemoveSide / 2, kQueueRemoveSide,
            kQueueRemoveSide};
  }

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return {200, ToolsQueuePanel::kRowHeight};
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QuilloraSemanticThemeColors palette = toolsPalette(option.widget);
    const QRect row = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The rule above every row but the first, 12 points in.
    if (index.row() > 0) painter->fillRect(QRect(row.left() + 12, row.top(), row.width() - 12, 1), palette.borderSubtle);
    const QRect thumb(row.left() + 12, row.center().y() - 16, 32, 32);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(thumb), 6, 6);
    painter->save();
    painter->setClipPath(clip);
    const ToolsQueueItem* item = m_itemAt ? m_itemAt(index.row()) : nullptr;
    const QPixmap picture = m_thumbnail && item ? m_thumbnail(*item) : QPixmap();
    if (!picture.isNull()) painter->drawPixmap(thumb, picture.scaled(thumb.size() * painter->device()->devicePixelRatioF(),
                                                                      Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    else painter->fillRect(thumb, palette.surface3);
    painter->restore();
    const int left = thumb.right() + 1 + 12;
    const int width = removeRect(row).left() - 4 - left;
    const QFont titleFont = toolsFont(option.widget, ToolsTextStyle::body);
    const QFont subtitleFont = toolsFont(option.widget, ToolsTextStyle::caption);
    const QString subtitle = index.data(Qt::UserRole).toString();
    const int titleHeight = QFontMetrics(titleFont).height();
    const int subtitleHeight = subtitle.isEmpty() ? 0 : 2 + QFontMetrics(subtitleFont).height();
    const int top = row.top() + (row.height() - titleHeight - subtitleHeight) / 2;
    painter->setFont(titleFont);
    painter->setPen(palette.textPrimary);
    painter->drawText(QRect(left, top, width, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(titleFont).elidedText(index.data().toString(), Qt::ElideMiddle, width));
    if (!subtitle.isEmpty()) {
      painter->setFont(subtitleFont);
      painter->setPen(palette.textSecondary);
      painter->drawText(QRect(left, top + titleHeight + 2, width, subtitleHeight - 2), Qt::AlignLeft | Qt::AlignVCenter,
                        QFontMetrics(subtitleFont).elidedText(subtitle, Qt::ElideMiddle, width));
    }
    painter->restore();
    if (KeyboardRows::showsCurrentRow(option)) KeyboardRows::paintCurrentRow(*painter, option.widget, row);
  }

  // The remove control of the row sits where the row leaves room for its symbol.
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override {
    editor->setGeometry(removeRect(option.rect).adjusted(-kQueueRemoveMargin, -kQueueRemoveMargin, kQueueRemoveMargin,
                                                         kQueueRemoveMargin));
  }

  void remove(int row) {
    QMetaObject::invokeMethod(this, [this, row] { m_onRemove(row); }, Qt::QueuedConnection);
  }

  std::function<const ToolsQueueItem*(int)> m_itemAt;

 private:
  ToolsQueuePanel::Thumbnail m_thumbnail;
  std::function<void(int)> m_onRemove;
};

}  // namespace

ToolsQueuePanel::ToolsQueuePanel(const QString& emptyTitle, const QString& emptyBody,
                                 std::function<void(const ToolsQueueItem&)> onRemove, Thumbnail thumbnail, QWidget* parent)
    : QWidget(parent) {
  setAccessibleName(QStringLiteral("File queue"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  m_model = new Model(this);
  m_list = new QueueListView(this);
  m_list->setObjectName(QStringLiteral("queueList"));
  m_list->setModel(m_model);
  auto* delegate = new ToolsQueueRowDelegate(
      std::move(thumbnail),
      [this, onRemove = std::move(onRemove)](int row) {
        if (row >= 0 && row < m_items.size() && onRemove) onRemove(m_items.at(row));
      },
      m_list);
  delegate->m_itemAt = [this](int row) -> const ToolsQueueItem* {
    return row >= 0 && row < m_items.size() ? &m_items.at(row) : nullptr;
  };
  m_list->setItemDelegate(delegate);
  m_remove = [this, delegate](int row) { delegate->remove(row); };
  // Delete takes the current row out of the queue, as its remove symbol does.
  KeyboardRows::install(m_list, [delegate](int row, KeyboardRows::Action action) {
    if (action != KeyboardRows::Action::remove) return false;
    delegate->remove(row);
    return true;
  });
  m_list->setUniformItemSizes(true);
  m_list->setSelectionMode(QAbstractItemView::NoSelection);
  m_list->setFrameShape(QFrame::NoFrame);
  m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  m_list->viewport()->setAutoFillBackground(false);
  ToolsGroupedPanelStyle::apply(m_list, 10);
  column->addWidget(m_list);
  m_empty = new ToolsEmptyState(QStringLiteral("tray"), emptyTitle, emptyBody, std::nullopt, {}, this);
  m_empty->setMinimumHeight(120);
  ToolsGroupedPanelStyle::apply(m_empty, 10);
  column->addWidget(m_empty);
  setItems({});
}

void ToolsQueuePanel::setItems(const QList<ToolsQueueItem>& items) {
  const int current = m_list->currentIndex().row();
  // A remove control with the keyboard hands it to the one of the row that takes its place.
  int focusedRemove = -1;
  for (int row = 0; row < m_removeButtons.size(); ++row)
    if (m_removeButtons.at(row) && m_removeButtons.at(row)->hasFocus()) focusedRemove = row;
  if (focusedRemove >= 0) m_list->setFocus(Qt::OtherFocusReason);
  m_items = items;
  m_model->setItems(items);
  m_removeButtons.clear();
  QWidget* previous = m_list;
  for (int row = 0; row < items.size(); ++row) {
    auto* button = new QueueRemoveButton(items.at(row).title, m_list->viewport());
    QObject::connect(button, &QAbstractButton::clicked, this, [this, row] { m_remove(row); });
    m_list->setIndexWidget(m_model->index(row), button);
    // In the Tab order right after the list, row after row.
    QWidget::setTabOrder(previous, button);
    previous = button;
    m_removeButtons << button;
  }
  if (focusedRemove >= 0 && !m_removeButtons.isEmpty())
    m_removeButtons.at(qMin(focusedRemove, int(m_removeButtons.size()) - 1))->setFocus(Qt::TabFocusReason);
  // The keyboard stays where it was: on the row that took the removed one's place.
  if (m_list->hasFocus() && current >= 0 && !items.isEmpty())
    m_list->setCurrentIndex(m_model->index(qMin(current, int(items.size()) - 1)));
  const bool empty = items.isEmpty();
  m_list->setHidden(empty);
  m_empty->setHidden(!empty);
  // As tall as its rows, up to 240 points; beyond that it scrolls.
  m_list->setFixedHeight(qMin(kMaximumListHeight, int(items.size()) * kRowHeight + 2));
  setAccessibleDescription(QString::number(items.size()) + QStringLiteral(" items"));
}
