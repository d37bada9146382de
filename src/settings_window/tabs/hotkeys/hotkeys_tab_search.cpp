#include "settings_window/tabs/hotkeys/hotkeys_tab_search.h"

#include "hotkeys/feature_search_text.h"
#include "hotkeys/hotkey_manager.h"
#include "hotkeys/normalized_search_text.h"
#include "hotkeys/search_phrase_expansions.h"

namespace HotkeysTabSearchIndex {

namespace {

QString searchHaystack(const HotkeysTabSearchEntry& entry, const ShortcutText& shortcutOf) {
  QString action = entry.action;
  action.replace(QLatin1Char('_'), QLatin1Char(' '));
  const QStringList parts{entry.title,  entry.detail, entry.cardTitle, action, entry.searchKeywords.join(QLatin1Char(' ')),
                          shortcutOf ? shortcutOf(entry.action) : QString()};
  return parts.join(QLatin1Char(' ')).toLower();
}

// Related terms may be written with hyphens ("multi-display") while keywords are stored cleaned,
// and titles are not: either spelling counts.
bool haystackHoldsTerm(const QString& haystack, const QString& term) {
  const QString lowered = term.toLower();
  return haystack.contains(lowered) || haystack.contains(normalizedSearchText(term));
}

bool haystackHoldsQueryTerm(const QString& haystack, const QueryTerm& term) {
  if (haystack.contains(term.word)) return true;
  for (const QString& related : term.relatedTerms)
    if (haystackHoldsTerm(haystack, related)) return true;
  return false;
}

}  // namespace

QList<QueryTerm> queryTerms(const QString& normalizedQuery) {
  QStringList words = searchTokens(normalizedQuery, 2);
  if (words.isEmpty() && normalizedQuery.size() > 1) words << normalizedQuery;
  words.removeDuplicates();
  QList<QueryTerm> terms;
  for (const QString& word : words)
    terms << QueryTerm{word, searchPhraseExpansions().value(word)};
  return terms;
}

QList<HotkeysTabSearchEntry> search(const QString& query, const QList<HotkeysTabSearchEntry>& entries,
                                    const ShortcutText& shortcutOf) {
  const QString normalized = normalizedSearchText(query);
  if (normalized.isEmpty()) return {};
  const QList<QueryTerm> terms = queryTerms(normalized);
  QList<HotkeysTabSearchEntry> matches;
  for (const HotkeysTabSearchEntry& entry : entries) {
    const QString haystack = searchHaystack(entry, shortcutOf);
    bool found = haystack.contains(normalized);
    if (!found && !terms.isEmpty()) {
      found = true;
      for (const QueryTerm& term : terms) {
        if (!haystackHoldsQueryTerm(haystack, term)) {
          found = false;
          break;
        }
      }
    }
    if (found) matches << entry;
  }
  return matches;
}

QList<HotkeysTabSearchEntry> search(const QString& query, const QList<HotkeysTabSearchEntry>& entries,
                                    const HotkeyManager& manager) {
  return search(query, entries, [&manager](const QString& action) { return manager.shortcutDisplayString(action); });
}

}  // namespace HotkeysTabSearchIndex
