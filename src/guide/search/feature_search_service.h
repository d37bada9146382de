#pragma once

#include "guide/search/feature_search_index_builder.h"
#include "guide/search/feature_search_model.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <memory>

class AppSettings;

class FeatureSearchSearching {
 public:
  virtual ~FeatureSearchSearching() = default;
  virtual FeatureSearchResponse search(const QString& query, const AppSettings& settings) const = 0;
};

// Answers one query of the features guide: cleans it, scores every entry of the current
// settings, groups the matches into clusters and picks the header. Synchronous and never
// fails; meant for the interface thread after the user pauses typing.
class FeatureSearchService : public FeatureSearchSearching {
 public:
  FeatureSearchService();  // over a FeatureSearchIndexBuilder of the live catalogue
  explicit FeatureSearchService(std::shared_ptr<const FeatureSearchIndexing> indexBuilder);

  FeatureSearchResponse search(const QString& query, const AppSettings& settings) const override;
  const FeatureSearchIndexing& indexBuilder() const { return *m_indexBuilder; }

  // Cleaned queries that mean several things: "recording", "multi", "window".
  static const QStringList& ambiguousQueries();
  // Heading and symbol of each cluster id entries carry; an unknown id has neither.
  static const QHash<QString, QString>& clusterTitles();
  static const QHash<QString, QString>& clusterSymbols();

  // The vocabulary. What a cleaned phrase also means, in the order a query tries it.
  static const QHash<QString, QStringList>& phraseExpansions();
  // The expansions of a phrase (cleaned first); empty when it has no row.
  static QStringList expansions(const QString& phrase);
  // Each phrase cleaned, then its expansions; every text once.
  static QStringList expandedPhrases(const QStringList& phrases);
  // Further words for catalogue items by item id, already expanded.
  static const QHash<QString, QStringList>& itemSearchPhrases();
  // The phrases an item's row marks to be taken as they stand ("=mp4"): a query that is exactly
  // one of them means that item above any that only mentions the word.
  static const QHash<QString, QSet<QString>>& itemExactPhrases();

 private:
  std::shared_ptr<const FeatureSearchIndexing> m_indexBuilder;
};
