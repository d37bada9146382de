#pragma once

#include "platform/net/https_client.h"
#include "support/backend/support_admin_api_error.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class SupportServiceConfiguration;

// The client through which the administrator check and presence talk to the support web
// service: an ephemeral HTTPS profile (no cookies, no cache), the common headers with the
// caller's access token, and failed replies turned into short errors fit for a log line.
class SupportAdminAPI {
 public:
  struct Result {
    std::optional<SupportAdminAPIError> error;
    QByteArray body;
  };
  using Completion = std::function<void(const Result&)>;

  SupportAdminAPI(SupportServiceConfiguration& configuration, HttpsClient& client);
  static SupportAdminAPI& shared();

  HttpsClient& client() const { return m_client; }
  // The support web site's origin, and an address on it ("api/account-presence").
  QUrl baseURL() const;
  QUrl endpoint(const QString& pathComponent) const;
  static QString userAgent();

  // The request of every admin and presence call; `accept` false leaves "Accept" out.
  HttpsRequest makeRequest(const QUrl& url, const QByteArray& method, const QString& accessToken,
                           const std::optional<QJsonObject>& body, bool accept = true) const;
  // For the admin check: logs status and reply keys, maps 405 to "method_not_allowed", then the
  // status rules. The completion runs once on the interface thread.
  void send(const QUrl& url, const QByteArray& method, const QString& accessToken,
            const std::optional<QJsonObject>& body, Completion completion) const;

  static std::optional<SupportAdminAPIError> checkStatus(int status, const QByteArray& body);
  static std::optional<QString> stringValue(const QJsonValue& value);
  static std::optional<QString> displayableMessage(const std::optional<QString>& message);
  // The reply object's keys, sorted, joined with ","; "non-json" when it is not an object.
  static QString replyKeysSummary(const QByteArray& body);

 private:
  SupportServiceConfiguration& m_configuration;
  HttpsClient& m_client;
};
