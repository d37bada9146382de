#pragma once

#include "guide/catalog/quillora_feature_section.h"
#include "guide/search/feature_search_model.h"
#include "guide/views/guide_view_parts.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class AppSettings;
class FeatureGuideHighlightOverlay;
class FeatureGuideSearchBar;
class FeatureSearchSearching;
class HotkeyManager;
class QPropertyAnimation;
class QScrollArea;
class Scheduler;

// The catalogue page of the features guide: the intro callout and one block per section, built
// from the catalogue for the settings as they stand. A change of a setting or of the shortcut
// table (once per turn of the event loop) asks the catalogue again and replaces only the section
// headers and item rows whose content changed; the theme or colour vision rebuilds the whole page.
//
// The page holds thousands of widgets, too many to build or lay out in one go without the
// interface stalling: a page made `inSlices` builds and updates its sections a few at a time, a
// slice of at most about kSliceMs per turn of the event loop, so that each turn lays out only what
// that slice changed and everything else (input, D-Bus calls) is served between slices. Without
// it (and through updateNow() and completeNow()) the work is done at once.
class FeatureGuideCataloguePage : public GuideRebuildingView {
  Q_OBJECT
 public:
  static constexpr int kSliceMs = 5;

  using CatalogueSource = std::function<QList<QuilloraFeatureSection>()>;
  FeatureGuideCataloguePage(AppSettings& settings, HotkeyManager* hotkeys, CatalogueSource catalogue,
                            QWidget* parent = nullptr, bool inSlices = false);

  // The headers and rows the last update replaced (a whole rebuild counts every one).
  int widgetsReplacedLastUpdate() const { return m_replaced; }
  int updateCount() const { return m_updates; }
  // Brings the page in line with the catalogue now (what a pending update would do).
  void updateNow();
  // Does the work still waiting for its slices (a build or an update) now.
  void completeNow();
  // Every section is built and shows the catalogue as last asked, in the current theme.
  bool isUpToDate() const;
  // The header or row of that name, up to date; only its own section's waiting work is done now
  // (the rest keeps to its slices).
  QWidget* readyWidget(const QString& name);
  // In slices: each section's header and rows are made again in the new look, in place, a few
  // at a time (the page holds thousands of widgets; building or dropping them all at once would
  // hold the interface up). At once: the page is built again.
  void restyle() override;
  int restyleCount() const { return m_restyles; }

 signals:
  // A build or an update has put new rows in place (once all its slices are done).
  void rebuilt();

 protected:
  QWidget* buildContent() override;

 private:
  struct SectionWidgets {
    QWidget* block = nullptr;
    QWidget* header = nullptr;
    QWidget* items = nullptr;
    QList<QWidget*> rows;
  };
  void scheduleUpdate();
  void scheduleSlice();
  void runSlice();
  // Asks the catalogue again; false when its sections are no longer the page's (rebuilt then).
  bool refreshTarget();
  // Does the work one section waits for; false when it waited for none.
  bool workOnSection(qsizetype index);
  void fillSection(qsizetype index);
  void updateSection(qsizetype index);
  void beginRestyle();
  void restyleSection(qsizetype index);
  QWidget* buildItems(const QuilloraFeatureSection& section, SectionWidgets& widgets) const;
  void finishWork();

  CatalogueSource m_catalogue;
  bool m_inSlices = false;
  QList<QuilloraFeatureSection> m_target;           // what the page is to show
  QList<std::optional<QuilloraFeatureSection>> m_built;  // what each block shows; none: not built yet
  QList<SectionWidgets> m_widgets;
  QList<bool> m_stale;  // built in a look that is no longer the theme's
  QList<int> m_restyleNext;  // of a stale section: 0 its header next, else the row before it (1 the first)
  QWidget* m_intro = nullptr;
  bool m_introStale = false;
  bool m_restylePending = false;
  int m_restyles = 0;
  bool m_updatePending = false;  // a setting changed: the catalogue is to be asked again
  bool m_slicePending = false;
  bool m_working = false;        // sections are waiting for their work
  int m_replaced = 0;
  int m_updates = 0;
};

// The features guide: a search bar over one scrolling page that shows the catalogue, or, while a
// query is typed, the search results. The search waits for a 0.2 s pause in typing and runs on
// the interface thread; an answer for a query no longer typed is dropped. Choosing an article
// result brings the catalogue back, centres the item's row and outlines it for 1.5 s.
class QuilloraFeaturesGuideView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kDebounceMs = 200;
  static constexpr int kHighlightMs = 1500;
  static constexpr int kSecondScrollMs = 150;
  using ShowDiagram = std::function<void(GuideWindowID, const std::optional<FeatureGuideFocus>&)>;

  struct Services {
    AppSettings* settings = nullptr;
    HotkeyManager* hotkeys = nullptr;                 // the shortcut table the page follows
    const FeatureSearchSearching* search = nullptr;   // none: a search service over the live catalogue
    Scheduler* scheduler = nullptr;                   // none: the main scheduler
    FeatureGuideCataloguePage::CatalogueSource catalogue;  // none: the live catalogue
    ShowDiagram showDiagram;                          // none: the guide's panel or window
  };
  explicit QuilloraFeaturesGuideView(const Services& services, QWidget* parent = nullptr);
  ~QuilloraFeaturesGuideView() override;
  // Over the shared settings, hot keys and search.
  static QuilloraFeaturesGuideView* makeShared();

  FeatureGuideSearchBar* searchBar() const { return m_bar; }
  QScrollArea* scrollArea() const { return m_scroll; }
  FeatureGuideCataloguePage* cataloguePage() const { return m_catalogue; }
  QWidget* resultsPanel() const { return m_results; }
  bool isSearching() const;
  std::optional<FeatureSearchResponse> searchResponse() const { return m_response; }
  std::optional<QString> highlightedScrollTarget() const { return m_highlighted; }
  std::optional<QString> pendingScrollTarget() const { return m_pending; }
  int searchesRun() const { return m_searchesRun; }
  // The widget carrying a scroll target in the page; none when nothing carries it.
  QWidget* scrollTargetWidget(const QString& target) const;

  void goHome();
  void selectSearchEntry(const FeatureSearchEntry& entry);
  void showDiagram(GuideWindowID id, const std::optional<FeatureGuideFocus>& focus);

 private:
  void handleSearchQueryChange(const QString& query);
  void updatePage();
  void handleSearchingChange(bool was, bool now);
  void scrollToTarget(const QString& target);
  void centreOn(const QString& target);
  void setHighlighted(const std::optional<QString>& target);
  void drawHighlight();

  AppSettings& m_settings;
  std::unique_ptr<FeatureSearchSearching> m_ownSearch;
  const FeatureSearchSearching* m_search;
  Scheduler& m_scheduler;
  ShowDiagram m_showDiagram;
  FeatureGuideSearchBar* m_bar;
  QScrollArea* m_scroll;
  FeatureGuideCataloguePage* m_catalogue;
  QWidget* m_catalogueHolder;
  QPointer<QWidget> m_results;
  std::optional<FeatureSearchResponse> m_response;
  std::optional<QString> m_highlighted;
  std::optional<QString> m_pending;
  QPointer<FeatureGuideHighlightOverlay> m_overlay;
  QPointer<QPropertyAnimation> m_scrollAnimation;
  quint64 m_searchGeneration = 0;
  int m_searchesRun = 0;
  bool m_wasSearching = false;
};
