#pragma once

#include "guide/catalog/quillora_feature_catalog.h"
#include "guide/search/feature_search_model.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

class AppSettings;

// Where the search gets its entries; the service asks for them afresh on every query.
class FeatureSearchIndexing {
 public:
  virtual ~FeatureSearchIndexing() = default;
  virtual QList<FeatureSearchEntry> entries(const AppSettings& settings) const = 0;
};

// Turns the catalogue for the current settings into search entries: an article per item, then
// one entry per navigation diagram the items point to, then the related guides of the
// recording settings map. Keeps nothing between calls, so a changed setting shows at once.
class FeatureSearchIndexBuilder : public FeatureSearchIndexing {
 public:
  using EnvironmentSource = std::function<FeatureCatalogEnvironment()>;

  // Shortcuts, displays and capabilities as the application has them now.
  FeatureSearchIndexBuilder();
  // Another source of the catalogue's environment (tests, the dump tool).
  explicit FeatureSearchIndexBuilder(EnvironmentSource environment);

  QList<FeatureSearchEntry> entries(const AppSettings& settings) const override;
  // The entries of given catalogue sections; `settings` decides the related guides only.
  static QList<FeatureSearchEntry> entries(const QList<QuilloraFeatureSection>& sections, const AppSettings& settings);

  // Engine names the keywords leave out: as keywords they would make every entry of an engine
  // match a query naming it. Titles and snippets still count them.
  static const QStringList& ignoredTokens();
  // The tokens (two or more characters) of the texts, each once, without the ignored ones.
  static QStringList keywordTokens(const QStringList& texts);

 private:
  EnvironmentSource m_environment;
};

// The anchor a guide window opens on when search has nothing more precise: the first of its
// step list; none for windows without steps.
std::optional<QString> defaultDiagramAnchor(GuideWindowID id);
// The text a diagram entry's snippet is made from; the window's title when it has none.
QString diagramSummary(GuideWindowID id);
