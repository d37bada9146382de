#pragma once

#include "support/backend/support_api_error.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

class HttpsClient;
class SupportServiceConfiguration;
class SupportTokenStore;

// The hosted authentication service: renewal of the session with the stored refresh token, and
// the end of a session at sign-out. Renewal is on demand only, and single-flight: callers that
// ask while one runs share its outcome, so an older reply can never overwrite a rotated refresh
// token.
class SupportAuthService {
 public:
  struct Token {
    QString access;
    std::optional<QString> refresh;
    std::optional<QString> email;
    QStringList verifiedTOTPFactorIDs;
  };
  template <typename T>
  struct Result {
    std::optional<SupportAPIError> error;
    T value{};
  };
  // renewed: true when a renewed session was stored, false when there was no refresh token.
  using RefreshCompletion = std::function<void(const Result<bool>&)>;
  using BodyCompletion = std::function<void(const Result<QByteArray>&)>;

  SupportAuthService(SupportServiceConfiguration& configuration, SupportTokenStore& tokens, HttpsClient& client);
  static SupportAuthService& shared();

  void refreshSession(RefreshCompletion completion);
  bool isRefreshing() const { return !m_refreshWaiters.isEmpty(); }
  // Fire and forget: the reply and any failure are ignored; an empty token sends nothing.
  void signOutAtAuthService(const QString& accessToken, const QString& scope);
  void authServiceRequest(const QUrl& url, const QByteArray& method, const QString& bearer,
                          const std::optional<QJsonObject>& body, const QString& step, BodyCompletion completion);

  static Result<Token> decodeToken(const QByteArray& body);
  static QStringList verifiedTOTPFactorIDs(const QJsonObject& reply);
  // The failure of a non-2xx reply (not 401) of the service.
  static SupportAPIError replyFailure(int status, const QByteArray& body, const QString& step);

 private:
  void finishRefresh(const Result<bool>& result);

  SupportServiceConfiguration& m_configuration;
  SupportTokenStore& m_tokens;
  HttpsClient& m_client;
  QList<RefreshCompletion> m_refreshWaiters;
};
