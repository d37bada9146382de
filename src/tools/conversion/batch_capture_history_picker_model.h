#pragma once

#include "guide_windows/guide_window_contexts.h"
#include "history/capture_history_item.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>

class LogManager;
class WebCaptureHistoryStore;

enum class BatchCaptureHistoryPickerLayout { list, grid };

// The batch converter's picker without its widgets: which screenshots and web captures can be
// converted and are not queued yet, the search, the ticks, and handing the ticked ones back.
// Candidates and the filter are recomputed from the stores on every call. Interface thread.
class BatchCaptureHistoryPickerModel : public QObject {
  Q_OBJECT
 public:
  struct Collaborators {
    LogManager* logManager = nullptr;                   // null: LogManager::shared()
    std::function<WebCaptureHistoryStore*()> webStore;  // empty: the installed store
    std::function<bool()> webCaptureNetworkEnabled;    // empty: the setting
    std::function<void()> closePicker;                  // closes the guide window
  };

  BatchCaptureHistoryPickerModel(BatchCaptureHistoryPickerContext context, Collaborators collaborators,
                                 QObject* parent = nullptr);

  static QString layoutRawValue(BatchCaptureHistoryPickerLayout layout);  // "list", "grid"
  static QString layoutTitle(BatchCaptureHistoryPickerLayout layout);     // "List", "Grid"
  // "grid" gives the grid; every other text the list.
  BatchCaptureHistoryPickerLayout layout() const;
  QString layoutModeRaw() const { return m_layoutModeRaw; }
  void setLayoutModeRaw(const QString& raw);
  QString searchText() const { return m_searchText; }
  void setSearchText(const QString& text);
  const QSet<QString>& selected() const { return m_selected; }
  bool isSelected(const QString& id) const { return m_selected.contains(id); }

  QList<CaptureHistoryItem> candidateItems() const;
  QList<CaptureHistoryItem> filteredItems() const;
  bool allFilteredSelected() const;
  void toggleSelection(const QString& id);
  void setSelected(const QString& id, bool on);
  void toggleSelectAll();
  // Hands over the ticked items the search shows, in their order, then closes.
  void addSelected();
  void closePicker();
  // Asks both histories for an unforced check against the disk.
  void onAppear();

  LogManager& logManager() const { return m_logManager; }
  WebCaptureHistoryStore* webStore() const;

 signals:
  void changed();

 private:
  bool webCapturesOffered() const;

  BatchCaptureHistoryPickerContext m_context;
  Collaborators m_collaborators;
  LogManager& m_logManager;
  QSet<QString> m_selected;
  QString m_layoutModeRaw = QStringLiteral("list");
  QString m_searchText;
};
