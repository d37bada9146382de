#include "platform/foundation/iso8601.h"


namespace Iso8601 {

QString format(const QDateTime& date) {
  return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

QString formatWithMilliseconds(const QDateTime& date) {
  return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

std::optional<QDateTime> parse(const QString& text) {
  QDateTime d = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (!d.isValid()) d = QDateTime::fromString(text, Qt::ISODate);
  if (!d.isValid()) return std::nullopt;
  return d.toUTC();
}

}  // namespace Iso8601
