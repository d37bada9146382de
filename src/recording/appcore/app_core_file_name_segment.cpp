#include "recording/appcore/app_core_file_name_segment.h"

#include "platform/foundation/iso8601.h"

QString appCoreFileNameSegment(const std::optional<QString>& override, const QString& fallback) {
  if (!override) return fallback;
  QString segment = override->trimmed();
  for (QChar& c : segment)
    if (c == QLatin1Char('/') || c.category() == QChar::Other_Control) c = QLatin1Char('_');
  bool onlyDots = true;
  for (const QChar c : segment) onlyDots = onlyDots && c == QLatin1Char('.');
  return segment.isEmpty() || onlyDots ? fallback : segment;
}

QString appCoreFileNameDate(const QDateTime& date) {
  return Iso8601::format(date).replace(QLatin1Char(':'), QLatin1Char('-'));
}
