#include "history/sanitized_output_base_name.h"

QString sanitizedOutputBaseName(const QString& name, const QString& fallback) {
  QString cleaned = name.trimmed();
  // Only the last component counts: a typed path never moves the file to another folder.
  while (cleaned.size() > 1 && cleaned.endsWith(QLatin1Char('/'))) cleaned.chop(1);
  const qsizetype slash = cleaned.size() > 1 ? cleaned.lastIndexOf(QLatin1Char('/')) : -1;
  if (slash >= 0) cleaned = cleaned.mid(slash + 1);
  cleaned.replace(QLatin1Char('/'), QLatin1Char('-'));
  cleaned.replace(QLatin1Char(':'), QLatin1Char('-'));
  QString result;
  result.reserve(cleaned.size());
  for (const QChar c : cleaned)
    if (c.category() != QChar::Other_Control) result.append(c);
  QString withoutDots = result;
  while (withoutDots.startsWith(QLatin1Char('.'))) withoutDots.remove(0, 1);
  while (withoutDots.endsWith(QLatin1Char('.'))) withoutDots.chop(1);
  if (withoutDots.isEmpty() || result == QLatin1String(".") || result == QLatin1String("..")) return fallback;
  return result;
}
