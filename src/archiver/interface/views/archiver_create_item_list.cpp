#include "archiver/interface/views/archiver_create_item_list.h"

#include "archiver/interface/create_session.h"
#include "ui/kit/views/tools_kit_style.h"
#include "ui/theme/theme_symbol.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHelpEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {
constexpr int kRemoveSymbolSide = 16;
}

ArchiverCreateItemListModel::ArchiverCreateItemListModel(CreateSession& session, QObject* parent)
    : QAbstractListModel(parent), m_session(session) {
  reload();
  connect(&session, &CreateSession::itemsChanged, this, &ArchiverCreateItemListModel::reload);
  connect(&session, &CreateSession::sortByChanged, this, &ArchiverCreateItemListModel::reload);
}

void ArchiverCreateItemListModel::reload() {
  beginResetModel();
  m_items = m_session.sortedItems();
  endResetModel();
}

int ArchiverCreateItemListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(m_items.size());
}

QString ArchiverCreateItemListModel::detailText(const ArchiverCreateItem& item) {
  if (item.byteSize <= 0) return item.kind;
  return item.kind + QStringLiteral(" — ") + QLocale().formattedDataSize(item.byteSize, 1, QLocale::DataSizeSIFormat);
}

QVariant ArchiverCreateItemListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= m_items.size()) return {};
  const ArchiverCreateItem& item = m_items.at(index.row());
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return item.name;
    case Qt::ToolTipRole: return QStringLiteral("Remove ") + item.name;
    case idRole: return item.id;
    case detailRole: return detailText(item);
    default: return {};
  }
}

ArchiverCreateItemDelegate::ArchiverCreateItemDelegate(Metrics metrics, std::function<void(const QUuid&)> onRemove,
                                                       QObject* parent)
    : QStyledItemDelegate(parent), m_metrics(metrics), m_onRemove(std::move(onRemove)) {}

QRect ArchiverCreateItemDelegate::removeRect(const QRect& row) const {
  return {row.right() - m_metrics.horizontalPadding - kRemoveSymbolSide + 1, row.center().y() - kRemoveSymbolSide / 2,
          kRemoveSymbolSide, kRemoveSymbolSide};
}

QString ArchiverCreateItemDelegate::shownName(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QWidget* widget = option.widget;
  const QFont font = toolsFont(widget, ToolsTextStyle::callout);
  const int width = removeRect(option.rect).left() - 8 - (option.rect.left() + m_metrics.horizontalPadding);
  return QFontMetrics(font).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle, qMax(0, width));
}

QSize ArchiverCreateItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  const QFontMetrics name(toolsFont(option.widget, ToolsTextStyle::callout));
  int height = name.height();
  if (m_metrics.showsDetail) height += 2 + QFontMetrics(toolsFont(option.widget, ToolsTextStyle::caption)).height();
  return {200, qMax(height, kRemoveSymbolSide) + 2 * m_metrics.verticalPadding + 1};
}

void ArchiverCreateItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
  const QWidget* widget = option.widget;
  const QuilloraSemanticThemeColors palette = toolsPalette(widget);
  painter->save();
  const QRect row = option.rect;
  const QFont nameFont = toolsFont(widget, ToolsTextStyle::callout);
  const QFont detailFont = toolsFont(widget, ToolsTextStyle::caption);
  const int left = row.left() + m_metrics.horizontalPadding;
  const int textWidth = removeRect(row).left() - 8 - left;
  const int nameHeight = QFontMetrics(nameFont).height();
  const int detailHeight = m_metrics.showsDetail ? 2 + QFontMetrics(detailFont).height() : 0;
  int top = row.top() + (row.height() - 1 - nameHeight - detailHeight) / 2;
  painter->setFont(nameFont);
  painter->setPen(palette.textPrimary);
  painter->drawText(QRect(left, top, textWidth, nameHeight), Qt::AlignLeft | Qt::AlignVCenter, shownName(option, index));
  if (m_metrics.showsDetail) {
    top += nameHeight + 2;
    painter->setFont(detailFont);
    painter->setPen(palette.textSecondary);
    const QString detail = index.data(ArchiverCreateItemListModel::detailRole).toString();
    painter->drawText(QRect(left, top, textWidth, detailHeight - 2), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(detailFont).elidedText(detail, Qt::ElideRight, textWidth));
  }
  painter->setRenderHint(QPainter::Antialiasing);
  ThemeSymbol::paint(*painter, QRectF(removeRect(row)), QStringLiteral("xmark.circle.fill"), 14, palette.textSecondary);
  // The divider under the row.
  painter->fillRect(QRect(row.left(), row.bottom(), row.width(), 1), palette.border);
  painter->restore();
}

bool ArchiverCreateItemDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) {
  if (event->type() != QEvent::MouseButtonRelease) return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  if (mouse->button() != Qt::LeftButton || !removeRect(option.rect).adjusted(-4, -4, 4, 4).contains(mouse->position().toPoint()))
    return false;
  const QUuid id = index.data(ArchiverCreateItemListModel::idRole).toUuid();
  // The row goes away with the item: the removal runs once this event is done with the index.
  if (m_onRemove) QMetaObject::invokeMethod(this, [this, id] { m_onRemove(id); }, Qt::QueuedConnection);
  return true;
}

bool ArchiverCreateItemDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) {
  if (event->type() == QEvent::ToolTip && removeRect(option.rect).contains(event->pos())) {
    QToolTip::showText(event->globalPos(), index.data(Qt::ToolTipRole).toString(), view);
    return true;
  }
  QToolTip::hideText();
  return true;
}

ArchiverCreateItemListView::ArchiverCreateItemListView(CreateSession& session, ArchiverCreateItemDelegate::Metrics metrics,
                                                       QWidget* parent)
    : QListView(parent) {
  m_model = new ArchiverCreateItemListModel(session, this);
  CreateSession* target = &session;
  m_delegate = new ArchiverCreateItemDelegate(metrics, [target](const QUuid& id) { target->removeItem(id); }, this);
  setModel(m_model);
  setItemDelegate(m_delegate);
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::NoSelection);
  setFocusPolicy(Qt::NoFocus);
  setFrameShape(QFrame::NoFrame);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setMouseTracking(true);
  viewport()->setAutoFillBackground(false);
}
