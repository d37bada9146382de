#include "guide/search/feature_search_scoring.h"

#include "guide/search/feature_search_service.h"
#include "hotkeys/feature_search_text.h"

#include <algorithm>

namespace {

constexpr int kSignificantLength = 3;
// Above any title that merely holds the query's words, below a title that is the query.
constexpr int kExactPhraseBonus = 10;

QSet<QString> scoringTokenSet(const QString& text) {
  const QStringList tokens = searchTokens(text, 2);
  return QSet<QString>(tokens.begin(), tokens.end());
}

bool beginsLongerWord(const QString& token, const QSet<QString>& words) {
  return std::any_of(words.begin(), words.end(),
                     [&token](const QString& word) { return word.size() > token.size() && word.startsWith(token); });
}

}  // namespace

namespace FeatureSearchScoring {

std::optional<Tier> tierFromRawValue(int raw) {
  for (Tier tier : {Tier::none, Tier::snippetToken, Tier::keyword, Tier::titlePrefix, Tier::titleExact})
    if (int(tier) == raw) return tier;
  return std::nullopt;
}

QList<QStringList> queryVariants(const QString& cleanedQuery) {
  QList<QStringList> variants{searchTokens(cleanedQuery, 1)};
  for (const QString& expansion : FeatureSearchService::phraseExpansions().value(cleanedQuery))
    variants << searchTokens(expansion, 1);
  return variants;
}

std::optional<MatchedTokens> matchedTokens(const QString& cleanedQuery, const QSet<QString>& titleTokens,
                                           const QSet<QString>& keywordTokens, const QSet<QString>& snippetTokens) {
  for (const QStringList& variant : queryVariants(cleanedQuery)) {
    QStringList significant;
    for (const QString& token : variant)
      if (token.toUcs4().size() >= kSignificantLength) significant << token;
    if (significant.isEmpty()) continue;
    const bool wholeWords = std::all_of(significant.begin(), significant.end(), [&](const QString& token) {
      return titleTokens.contains(token) || keywordTokens.contains(token) || snippetTokens.contains(token);
    });
    if (wholeWords) return MatchedTokens{significant, false};
    // Snippet words do not count as beginnings: a summary's passing word is too weak for that.
    const bool prefixes = std::all_of(significant.begin(), significant.end(), [&](const QString& token) {
      return beginsLongerWord(token, titleTokens) || beginsLongerWord(token, keywordTokens);
    });
    if (prefixes) return MatchedTokens{significant, true};
  }
  return std::nullopt;
}

std::optional<ScoredEntry> score(const FeatureSearchEntry& entry, const QString& cleanedQuery) {
  const auto scored = [&entry](Tier tier, int bonus = 0) { return ScoredEntry{entry, tier, int(tier) + bonus}; };
  const QString title = normalizedSearchText(entry.title);
  if (title == cleanedQuery) return scored(Tier::titleExact);
  if (title.startsWith(cleanedQuery)) return scored(Tier::titlePrefix);
  // A word people use for exactly this item ("mp4", "back up") outweighs the same word met in
  // passing in another item's text, a title's among them: "back up" is not about a card that
  // goes "back in" (the two-letter "up" alone would not tell them apart).
  const QSet<QString> exactPhrases =
      entry.catalogItemId ? FeatureSearchService::itemExactPhrases().value(*entry.catalogItemId) : QSet<QString>();
  if (exactPhrases.contains(cleanedQuery)) return scored(Tier::titlePrefix, kExactPhraseBonus);

  const QSet<QString> titleTokens = scoringTokenSet(entry.title);
  QSet<QString> keywordTokens;
  for (const QString& keyword : entry.keywords) keywordTokens.unite(scoringTokenSet(keyword));
  const QSet<QString> snippetTokens = scoringTokenSet(entry.snippet);

  const std::optional<MatchedTokens> matched = matchedTokens(cleanedQuery, titleTokens, keywordTokens, snippetTokens);
  if (!matched) return std::nullopt;
  // Every word found, and one of this item's own phrases among them whole ("back up my
  // settings", "restore a backup"): just below the phrase alone.
  const QString spacedQuery = QLatin1Char(' ') + cleanedQuery + QLatin1Char(' ');
  if (std::any_of(exactPhrases.begin(), exactPhrases.end(), [&](const QString& phrase) {
        return spacedQuery.contains(QLatin1Char(' ') + phrase + QLatin1Char(' '));
      }))
    return scored(Tier::titlePrefix, kExactPhraseBonus / 2);
  if (matched->asPrefixes) return scored(Tier::keyword);
  const QStringList& tokens = matched->tokens;
  if (std::all_of(tokens.begin(), tokens.end(), [&](const QString& t) { return titleTokens.contains(t); }))
    return scored(Tier::titlePrefix);
  if (std::all_of(tokens.begin(), tokens.end(),
                  [&](const QString& t) { return titleTokens.contains(t) || keywordTokens.contains(t); }))
    return scored(Tier::keyword);
  return scored(Tier::snippetToken);
}

}  // namespace FeatureSearchScoring
