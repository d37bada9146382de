#pragma once

// The features guide over real settings, a real shortcut table, the real catalogue and the real
// search, with time driven by a test scheduler; counts the searches and can stand in for the
// user typing while a search runs.
#include "guide/search/tests/support/search_rig.h"
#include "guide/views/feature_guide_search_views.h"
#include "guide/views/quillora_features_guide_view.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <memory>

// Forwards to the real service and counts; `during` runs inside each search (the user typing
// meanwhile).
class CountingGuideSearch final : public FeatureSearchSearching {
 public:
  explicit CountingGuideSearch(const FeatureSearchService& real) : m_real(real) {}
  FeatureSearchResponse search(const QString& query, const AppSettings& settings) const override {
    ++calls;
    queries << query;
    if (during) during();
    return m_real.search(query, settings);
  }
  mutable int calls = 0;
  mutable QStringList queries;
  std::function<void()> during;

 private:
  const FeatureSearchService& m_real;
};

struct FeaturesGuideRig : SearchRig {
  CountingGuideSearch counting{*service};
  QList<QPair<GuideWindowID, std::optional<FeatureGuideFocus>>> diagramsShown;
  std::unique_ptr<QuilloraFeaturesGuideView> view;

  explicit FeaturesGuideRig(const QVariantMap& stored = plainSearchSettings()) : SearchRig(stored) {
    QuilloraFeaturesGuideView::Services services;
    services.settings = settings.get();
    services.hotkeys = hotkeys.get();
    services.search = &counting;
    services.scheduler = &scheduler;
    services.catalogue = [this] { return sections(); };
    services.showDiagram = [this](GuideWindowID id, const std::optional<FeatureGuideFocus>& focus) {
      diagramsShown.append({id, focus});
    };
    view = std::make_unique<QuilloraFeaturesGuideView>(services);
    view->resize(900, 700);
  }

  void show() {
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
  }
  void type(const QString& text) { view->searchBar()->field()->setText(text); }
  QWidget* results() const { return view->resultsPanel(); }
};

// Every label text below a widget, in order.
inline QStringList labelTexts(const QWidget* root) {
  QStringList texts;
  if (!root) return texts;
  for (const QLabel* label : root->findChildren<QLabel*>()) texts << label->text();
  return texts;
}

// The first entry of a response with that title.
inline std::optional<FeatureSearchEntry> entryTitled(const FeatureSearchResponse& response, const QString& title) {
  for (const FeatureSearchCluster& cluster : response.clusters)
    for (const FeatureSearchEntry& entry : cluster.entries)
      if (entry.title == title) return entry;
  return std::nullopt;
}
