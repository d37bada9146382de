#pragma once

#include "platform/foundation/user_defaults.h"
#include "platform/testing/loopback_http_server.h"
#include "platform/web/https_client.h"
#include "support/backend/support_service_configuration.h"
#include "support/backend/support_token_store.h"
#include "support/memory_secret_store.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <memory>

// The support web site and the hosted authentication service on one TLS loopback server, with
// the settings pointing at it, a token store over a stand-in keyring, and fresh HTTPS clients.
// Tests call QUILLORA_REQUIRE_TLS() first.
struct SupportMockService {
  LoopbackHttpServer server{LoopbackHttpServer::Transport::tls};
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  SupportServiceConfiguration configuration{*defaults};
  MemorySecretStore secrets;
  SupportTokenStore tokens{*defaults, secrets};
  HttpsClient ephemeral{HttpsClient::Profile::ephemeral};
  HttpsClient standard{HttpsClient::Profile::standard};

  SupportMockService() {
    LoopbackHttpServer::trustSessionCertificateAuthority();
    defaults->set(SupportServiceConfiguration::kOriginKey, server.origin());
    defaults->set(SupportServiceConfiguration::kAuthServiceURLKey, server.origin());
    defaults->set(SupportServiceConfiguration::kAuthAnonKeyKey, QStringLiteral("anon-key-for-tests"));
    defaults->set(SupportServiceConfiguration::kBotChallengeHostKey, QStringLiteral("challenges.example.net"));
  }

  static LoopbackHttpServer::Response json(int status, const QByteArray& body) {
    LoopbackHttpServer::Response response;
    response.status = status;
    response.contentType = "application/json";
    response.body = body;
    return response;
  }
  static LoopbackHttpServer::Response json(int status, const QJsonObject& object) {
    return json(status, QJsonDocument(object).toJson(QJsonDocument::Compact));
  }
  static QJsonObject bodyOf(const LoopbackHttpServer::Request& request) {
    return QJsonDocument::fromJson(request.body).object();
  }
};

#define QUILLORA_REQUIRE_TLS()                                                         \
  do {                                                                                 \
    if (!LoopbackHttpServer::tlsAvailable())                                           \
      QSKIP("needs the test session's certificates (run under scripts/test-session)"); \
  } while (false)
