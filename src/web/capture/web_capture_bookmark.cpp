#include "web/capture/web_capture_bookmark.h"

#include <QJsonValue>

namespace {
constexpr qint64 kBookmarkReferenceUnixSeconds = 978307200;  // 2001-01-01 00:00:00 UTC
}  // namespace

namespace WebCaptureReferenceDate {

double secondsFromDate(const QDateTime& date) {
  return static_cast<double>(date.toMSecsSinceEpoch()) / 1000.0 - static_cast<double>(kBookmarkReferenceUnixSeconds);
}

QDateTime dateFromSeconds(double seconds) {
  return QDateTime::fromMSecsSinceEpoch(qRound64((seconds + static_cast<double>(kBookmarkReferenceUnixSeconds)) * 1000.0),
                                        Qt::UTC);
}

}  // namespace WebCaptureReferenceDate

QJsonObject WebCaptureBookmark::toJson() const {
  return QJsonObject{{QStringLiteral("id"), id.toString(QUuid::WithoutBraces).toUpper()},
                     {QStringLiteral("title"), title},
                     {QStringLiteral("url"), url},
                     {QStringLiteral("createdAt"), WebCaptureReferenceDate::secondsFromDate(createdAt)}};
}

std::optional<WebCaptureBookmark> WebCaptureBookmark::fromJson(const QJsonValue& value) {
  if (!value.isObject()) return std::nullopt;
  const QJsonObject object = value.toObject();
  const QJsonValue id = object.value(QStringLiteral("id"));
  const QJsonValue title = object.value(QStringLiteral("title"));
  const QJsonValue url = object.value(QStringLiteral("url"));
  const QJsonValue createdAt = object.value(QStringLiteral("createdAt"));
  if (!id.isString() || !title.isString() || !url.isString() || !createdAt.isDouble()) return std::nullopt;
  const QUuid uuid = QUuid::fromString(id.toString());
  if (uuid.isNull()) return std::nullopt;
  return WebCaptureBookmark{uuid, title.toString(), url.toString(),
                            WebCaptureReferenceDate::dateFromSeconds(createdAt.toDouble())};
}
