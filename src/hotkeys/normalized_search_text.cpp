#include "hotkeys/normalized_search_text.h"

QString normalizedSearchText(const QString& text) {
  QString lowered = text.toLower();
  lowered.replace(QLatin1Char('-'), QLatin1Char(' '));
  // simplified() trims both ends and turns every run of white space, line breaks included,
  // into one space.
  return lowered.simplified();
}
