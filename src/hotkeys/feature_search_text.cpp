#include "hotkeys/feature_search_text.h"

#include <QList>

namespace {

constexpr qsizetype kSnippetLimit = 120;

// A mark (an accent, a variation selector) belongs to the word before it; on its own, after an
// emoji say, it makes no word.
bool keepsTokenTogether(char32_t codePoint, bool inWord) {
  return QChar::isLetterOrNumber(codePoint) || (inWord && QChar::isMark(codePoint));
}

}  // namespace

QStringList searchTokens(const QString& text, int minimumLength) {
  const QString cleaned = normalizedSearchText(text);
  QStringList tokens;
  QString current;
  int currentLength = 0;  // in characters, so a letter outside the basic plane counts once
  const auto flush = [&] {
    if (currentLength > 0 && currentLength >= minimumLength) tokens << current;
    current.clear();
    currentLength = 0;
  };
  for (const uint value : cleaned.toUcs4()) {
    const char32_t codePoint = value;
    if (keepsTokenTogether(codePoint, currentLength > 0)) {
      current.append(QString::fromUcs4(&codePoint, 1));
      ++currentLength;
    } else {
      flush();
    }
  }
  flush();
  return tokens;
}

QString searchSnippet(const QString& text) {
  QString line = text.trimmed();
  line.replace(QLatin1Char('\n'), QLatin1Char(' '));
  // One pass from the left: three spaces in a row become two, as the summaries always were.
  line.replace(QStringLiteral("  "), QStringLiteral(" "));
  if (line.size() <= kSnippetLimit) return line;
  QString head = line.left(kSnippetLimit);
  if (head.back().isHighSurrogate()) head.chop(1);  // never half a character
  const qsizetype lastSpace = head.lastIndexOf(QLatin1Char(' '));
  if (lastSpace >= 0) head.truncate(lastSpace);
  return head + QChar(0x2026);
}
