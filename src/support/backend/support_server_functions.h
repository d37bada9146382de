#pragma once

#include "support/backend/support_api_error.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class HttpsClient;
class SupportServiceConfiguration;
class SupportTokenStore;

// The client side of the support web site's server functions ("/_serverFn/<id>"): requests and
// replies travel in a typed JSON node serialisation. One generic call, the node codec, and the
// signed-in account's ticket list.
class SupportServerFunctions {
 public:
  struct AccountTicket {
    std::optional<QString> ticketNumber;
    QString subject;
    QString status;
    QString createdAt;
    QString id() const { return ticketNumber ? *ticketNumber : createdAt + subject; }
  };
  template <typename T>
  struct Result {
    std::optional<SupportAPIError> error;
    T value{};
  };
  using CallCompletion = std::function<void(const Result<QJsonValue>&)>;
  using TicketsCompletion = std::function<void(const Result<QList<AccountTicket>>&)>;
  using UserAgent = std::function<QString()>;

  // `userAgent` empty: the support pages' own browser user agent.
  SupportServerFunctions(SupportServiceConfiguration& configuration, SupportTokenStore& tokens, HttpsClient& client,
                         UserAgent userAgent = {});
  static SupportServerFunctions& shared();

  // `payload` is sent (POST only) as {"data": payload}; an invalid QVariant means no payload.
  void call(const QString& functionID, const QByteArray& method, const QVariant& payload, bool authorized,
            CallCompletion completion);
  void accountTickets(TicketsCompletion completion);

  // The codec, public for its tests.
  static Result<QJsonObject> encodeNode(const QVariant& value, int& nextID);
  static Result<QJsonValue> decodeReply(const QByteArray& body);
  static Result<QJsonValue> decodeNode(const QJsonValue& value, const QHash<int, QJsonValue>& references);
  static QString unescape(const QString& text);
  static Result<QJsonValue> handleReply(int status, const QByteArray& contentType, bool serializedHeader,
                                        const QByteArray& body);
  static QList<AccountTicket> ticketsFrom(const QJsonValue& result);

 private:
  SupportServiceConfiguration& m_configuration;
  SupportTokenStore& m_tokens;
  HttpsClient& m_client;
  UserAgent m_userAgent;
};
