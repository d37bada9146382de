#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>
#include <optional>

// One capture bookmark: the address as it was when the user bookmarked it. Web-tab recording
// keeps the same records under its own key.
struct WebCaptureBookmark {
  QUuid id;
  QString title;
  QString url;
  QDateTime createdAt;

  bool operator==(const WebCaptureBookmark& other) const = default;

  // "id" in upper case, "createdAt" as seconds since 2001-01-01 00:00:00 UTC.
  QJsonObject toJson() const;
  // None when a member is missing or of the wrong type.
  static std::optional<WebCaptureBookmark> fromJson(const QJsonValue& value);
};

// Dates as stored by the web-capture records: seconds since 2001-01-01 00:00:00 UTC.
namespace WebCaptureReferenceDate {
double secondsFromDate(const QDateTime& date);
QDateTime dateFromSeconds(double seconds);
}  // namespace WebCaptureReferenceDate
