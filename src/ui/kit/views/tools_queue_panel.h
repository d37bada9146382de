#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QListView>
#include <QPixmap>
#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>

class ToolsEmptyState;

struct ToolsQueueItem {
  QUuid id;
  QString title;
  std::optional<QString> subtitle;
  bool operator==(const ToolsQueueItem&) const = default;
};

// What is queued for a run: a list of uniform 44-point rows (thumbnail, title and subtitle
// shortened in the middle, a remove symbol) scrolling within 240 points, a subtle rule between
// rows; an empty queue shows the tray placeholder. The list is one Tab stop (its arrows move the
// current row, Delete removes it); the rows' remove symbols follow it in the Tab order. The panel never changes its items itself:
// removing one is reported through onRemove.
class ToolsQueuePanel : public QWidget {
  Q_OBJECT
 public:
  using Thumbnail = std::function<QPixmap(const ToolsQueueItem&)>;
  ToolsQueuePanel(const QString& emptyTitle, const QString& emptyBody, std::function<void(const ToolsQueueItem&)> onRemove,
                  Thumbnail thumbnail = {}, QWidget* parent = nullptr);
  void setItems(const QList<ToolsQueueItem>& items);
  const QList<ToolsQueueItem>& items() const { return m_items; }

  QListView* list() const { return m_list; }
  ToolsEmptyState* emptyState() const { return m_empty; }

  static constexpr int kRowHeight = 44;
  static constexpr int kMaximumListHeight = 240;

 private:
  class Model;
  QList<ToolsQueueItem> m_items;
  QList<QPointer<QWidget>> m_removeButtons;
  std::function<void(int)> m_remove;
  Model* m_model;
  QListView* m_list;
  ToolsEmptyState* m_empty;
};
