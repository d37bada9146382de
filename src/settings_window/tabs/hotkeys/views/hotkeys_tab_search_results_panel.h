#pragma once

#include "hotkeys/hotkeys_tab_search_index.h"

#include <QList>
#include <QWidget>
#include <functional>

class HotkeyManager;
class QAbstractButton;
class QVBoxLayout;

// The search results of the Hot Keys tab: the count, then one button per matching shortcut row
// (title, shortcut, card, detail); with no match, a sentence quoting the query as typed.
class HotkeysTabSearchResultsPanel : public QWidget {
  Q_OBJECT
 public:
  explicit HotkeysTabSearchResultsPanel(HotkeyManager& manager, QWidget* parent = nullptr);

  void setResults(const QList<HotkeysTabSearchEntry>& results, const QString& query);
  std::function<void(const HotkeysTabSearchEntry&)> onSelect;

  // "1 shortcut", "4 shortcuts".
  static QString countText(qsizetype count);
  // The result button of an action, or none.
  QAbstractButton* resultButton(const QString& action) const;

 private:
  HotkeyManager& m_manager;
  QVBoxLayout* m_column;
};
