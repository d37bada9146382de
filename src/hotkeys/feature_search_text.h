#pragma once

#include "hotkeys/normalized_search_text.h"

#include <QString>
#include <QStringList>

// The tokeniser the feature search and the settings window's own search share: the cleaned
// text (normalizedSearchText) cut at every character that is neither a letter, a digit nor a
// mark, keeping the pieces of at least `minimumLength` characters in reading order, repeats
// included. "On-Screen Toolkit" gives "on", "screen", "toolkit".
QStringList searchTokens(const QString& text, int minimumLength);

// A one-line summary of at most 120 characters: line breaks become spaces, and a longer text
// is cut before the last space within its first 120 characters and ends in "…".
QString searchSnippet(const QString& text);
