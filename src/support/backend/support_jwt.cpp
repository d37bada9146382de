#include "support/backend/support_jwt.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QStringList>
#include <QVariant>
#include <cmath>

namespace SupportJWT {

std::optional<QJsonObject> payload(const QString& token) {
  const QStringList parts = token.split(QLatin1Char('.'));
  if (parts.size() < 2) return std::nullopt;
  QString segment = parts.at(1);
  segment.replace(QLatin1Char('-'), QLatin1Char('+')).replace(QLatin1Char('_'), QLatin1Char('/'));
  while (segment.size() % 4 != 0) segment.append(QLatin1Char('='));
  const auto decoded = QByteArray::fromBase64Encoding(segment.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(*decoded, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  return document.object();
}

std::optional<QString> subject(const QString& token) {
  const std::optional<QJsonObject> claims = payload(token);
  if (!claims) return std::nullopt;
  const QJsonValue sub = claims->value(QStringLiteral("sub"));
  if (!sub.isString()) return std::nullopt;
  return sub.toString();
}

std::optional<qint64> integerClaim(const QJsonValue& value) {
  if (!value.isDouble()) return std::nullopt;
  // QJsonValue keeps integers read from JSON exactly up to 2^53 and as doubles beyond.
  const QVariant variant = value.toVariant();
  if (variant.typeId() == QMetaType::LongLong || variant.typeId() == QMetaType::Int) return variant.toLongLong();
  const double number = value.toDouble();
  // 2^63 itself is outside the range; every double below it converts exactly after truncation.
  if (!std::isfinite(number) || number >= 9223372036854775808.0 || number < -9223372036854775808.0) return std::nullopt;
  return static_cast<qint64>(std::trunc(number));
}

}  // namespace SupportJWT
