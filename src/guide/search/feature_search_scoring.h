#pragma once

#include "guide/search/feature_search_model.h"

#include <QList>
#include <QSet>
#include <QStringList>
#include <optional>

// How well one entry matches a query. Where the query's words are found decides a tier, and the
// tier's value is the score, raised within its tier for an item's own phrase (the whole query,
// or held whole in a query whose every word is found).
namespace FeatureSearchScoring {

enum class Tier { none = 0, snippetToken = 40, keyword = 60, titlePrefix = 80, titleExact = 100 };

inline bool operator<(Tier a, Tier b) { return int(a) < int(b); }
// Only the five values above.
std::optional<Tier> tierFromRawValue(int raw);

struct ScoredEntry {
  FeatureSearchEntry entry;
  Tier tier = Tier::none;
  int score = 0;  // the tier's value, or a little above it (never the next tier's)
};

struct MatchedTokens {
  QStringList tokens;    // the significant words of the first variant that matched
  bool asPrefixes = false;  // matched as proper beginnings of title or keyword words
};

// The query's own tokens, then the tokens of each of its expansions in table order.
QList<QStringList> queryVariants(const QString& cleanedQuery);

std::optional<MatchedTokens> matchedTokens(const QString& cleanedQuery, const QSet<QString>& titleTokens,
                                           const QSet<QString>& keywordTokens, const QSet<QString>& snippetTokens);

// Nothing when the entry does not match the cleaned, non-empty query.
std::optional<ScoredEntry> score(const FeatureSearchEntry& entry, const QString& cleanedQuery);

}  // namespace FeatureSearchScoring
