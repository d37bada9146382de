#pragma once

#include "hotkeys/hotkeys_tab_search_index.h"
#include "settings_window/cards/settings_popout_card_id.h"

#include <QHash>
#include <QList>
#include <QWidget>
#include <optional>

class AppSettings;
class HotkeyManager;
class HotkeysTabSearchBar;
class HotkeysTabSearchResultsPanel;
class InformationalNoticeRow;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class Scheduler;
class SettingsPopoutHotkeysCard;

// The settings window's Hot Keys tab: the search field over a scrolling column that holds either
// the search results or the header (launchers, Clear All), the notice and the hot-key cards the
// settings call for. Choosing a result brings the cards back, centres the chosen row and outlines
// it for 1.5 s.
class HotkeysTabView : public QWidget {
  Q_OBJECT
 public:
  // Deferred steps go through the settings' scheduler.
  HotkeysTabView(AppSettings& settings, HotkeyManager& manager, QWidget* parent = nullptr);

  bool isSearching() const;
  void setSearchQuery(const QString& query);
  void selectSearchResult(const HotkeysTabSearchEntry& entry);
  // Asks before removing every shortcut; "Clear All" clears them, "Cancel" changes nothing.
  void confirmClearAllShortcuts();

  std::optional<QString> highlightedScrollTarget() const { return m_highlighted; }
  std::optional<QString> pendingScrollTarget() const { return m_pending; }
  HotkeysTabSearchBar* searchBar() const { return m_searchBar; }
  HotkeysTabSearchResultsPanel* resultsPanel() const { return m_results; }
  QScrollArea* scrollArea() const { return m_scroll; }
  SettingsPopoutHotkeysCard* card(SettingsPopoutCardID id) const { return m_cards.value(id); }

 private:
  QWidget* makeHeader();
  void searchQueryChanged();
  void refreshResults();
  void refreshBrowseContent();
  void rebuildCards();
  void applyHighlight();
  void scrollToPendingTarget();
  void centreOn(const QString& target);

  AppSettings& m_settings;
  HotkeyManager& m_manager;
  Scheduler& m_scheduler;
  HotkeysTabSearchBar* m_searchBar = nullptr;
  QScrollArea* m_scroll = nullptr;
  HotkeysTabSearchResultsPanel* m_results = nullptr;
  QWidget* m_browse = nullptr;
  InformationalNoticeRow* m_notice = nullptr;
  QVBoxLayout* m_cardsColumn = nullptr;
  QList<SettingsPopoutCardID> m_shownCards;
  QHash<SettingsPopoutCardID, SettingsPopoutHotkeysCard*> m_cards;
  bool m_wasSearching = false;
  std::optional<QString> m_highlighted;
  std::optional<QString> m_pending;
};
