#pragma once

#include "hotkeys/hotkeys_tab_search_index.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class HotkeyManager;

namespace HotkeysTabSearchIndex {

// One word of a query and the terms the feature search relates to it; the word counts as found
// in an entry when the entry holds the word or any of its related terms.
struct QueryTerm {
  QString word;
  QStringList relatedTerms;

  bool operator==(const QueryTerm&) const = default;
};

// The words of a normalised query (two characters or more; a longer query without such words is
// one word as a whole), each once, with their related terms.
QList<QueryTerm> queryTerms(const QString& normalizedQuery);

// The printable shortcut of an action, empty when it has none.
using ShortcutText = std::function<QString(const QString& action)>;

// The entries that match the query, in the order given: an entry matches when it holds the whole
// normalised query, or else every word of it (or a related term). A query that normalises to
// nothing matches nothing.
QList<HotkeysTabSearchEntry> search(const QString& query, const QList<HotkeysTabSearchEntry>& entries,
                                    const ShortcutText& shortcutOf);
// The same, with the shortcuts the manager prints.
QList<HotkeysTabSearchEntry> search(const QString& query, const QList<HotkeysTabSearchEntry>& entries,
                                    const HotkeyManager& manager);

}  // namespace HotkeysTabSearchIndex
