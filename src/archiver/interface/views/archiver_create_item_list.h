#pragma once

#include "archiver/interface/archiver_create_item.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <functional>

class CreateSession;

// The staged items in the session's sort order, rebuilt when the items or the order change.
class ArchiverCreateItemListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { idRole = Qt::UserRole + 1, detailRole };
  explicit ArchiverCreateItemListModel(CreateSession& session, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  const ArchiverCreateItem& item(int row) const { return m_items.at(row); }

  // "PNG image — 2.1 MB"; the kind alone for a folder or an empty file.
  static QString detailText(const ArchiverCreateItem& item);

 private:
  void reload();
  CreateSession& m_session;
  QList<ArchiverCreateItem> m_items;
};

// One staged item per row, painted: its name shortened in the middle (the extension stays in
// sight), an optional detail line, and a remove symbol at the trailing end that removes the item.
class ArchiverCreateItemDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  struct Metrics {
    int horizontalPadding = 16;
    int verticalPadding = 8;
    bool showsDetail = true;
  };
  ArchiverCreateItemDelegate(Metrics metrics, std::function<void(const QUuid&)> onRemove, QObject* parent = nullptr);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;
  // Where a row's remove symbol sits, and the name as a row of that width shows it.
  QRect removeRect(const QRect& row) const;
  QString shownName(const QStyleOptionViewItem& option, const QModelIndex& index) const;

 private:
  Metrics m_metrics;
  std::function<void(const QUuid&)> m_onRemove;
};

// The list itself: uniform rows, a divider under each, no selection of its own.
class ArchiverCreateItemListView : public QListView {
  Q_OBJECT
 public:
  ArchiverCreateItemListView(CreateSession& session, ArchiverCreateItemDelegate::Metrics metrics,
                             QWidget* parent = nullptr);
  ArchiverCreateItemListModel* itemModel() const { return m_model; }
  ArchiverCreateItemDelegate* itemDelegate() const { return m_delegate; }

 private:
  ArchiverCreateItemListModel* m_model;
  ArchiverCreateItemDelegate* m_delegate;
};
