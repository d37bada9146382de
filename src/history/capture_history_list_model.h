#pragma once

#include "history/capture_history_item.h"

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <optional>
#include <vector>

class LogManager;
class WebCaptureHistoryStore;

// What a row shows, read from the disk when the row is first drawn after a change.
struct CaptureHistoryRowData {
  QString displayName;
  QString formattedDate;
  QString sizeText;
  bool isAvailable = false;
  std::optional<QString> filePath;
  bool canConvert = false;
};

// The recent-captures list with its search applied: the combined history, newest first, rebuilt
// whenever either store changes. Rows are read lazily, so a long history costs only what is shown.
class CaptureHistoryListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { ItemRole = Qt::UserRole + 1, IdRole };

  // The web store is the installed one when none is given.
  explicit CaptureHistoryListModel(LogManager& logManager, WebCaptureHistoryStore* historyStore = nullptr,
                                   QObject* parent = nullptr);
  ~CaptureHistoryListModel() override;

  void setQuery(const QString& query);
  QString query() const { return m_query; }
  void setIncludesWebCaptures(bool include);
  bool includesWebCaptures() const { return m_includeWeb; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  const CaptureHistoryItem& item(int row) const { return m_items.at(row); }
  const CaptureHistoryRowData& rowData(int row) const;
  LogManager& logManager() const { return m_logManager; }
  WebCaptureHistoryStore* historyStore() const { return m_historyStore; }

  // Rebuilds from the stores now.
  void reload();

 private:
  LogManager& m_logManager;
  WebCaptureHistoryStore* m_historyStore;
  int m_webObserver = 0;
  QString m_query;
  bool m_includeWeb = false;
  QList<CaptureHistoryItem> m_items;
  mutable std::vector<std::optional<CaptureHistoryRowData>> m_rows;
};

// Whether the row offers "Convert…": an available screenshot the image converters accept, an
// available recording the video converter accepts, a web capture outside the Trash that is an image.
bool canConvertCaptureHistoryItem(const CaptureHistoryItem& item, const std::optional<QString>& filePath,
                                  bool isAvailable);
