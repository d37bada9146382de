#pragma once

#include "platform/testing/loopback_http_server.h"
#include "platform/testing/test_scheduler.h"
#include "support/backend/support_service_configuration.h"
#include "support/support_mock_service.h"
#include "support/updates/app_update_checker.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>

// The update service on Support I's TLS stand-in: the settings point at it with a key and an
// ingest path code, and checkers run on a test clock. Tests call QUILLORA_REQUIRE_TLS() first.
struct UpdateServiceFixture {
  static constexpr const char* kKey = "UpdateKeyForTests0123456789a";
  static constexpr const char* kCheckPath = "/api/public/in/a1b2c3d4";

  SupportMockService service;
  TestScheduler scheduler;

  UpdateServiceFixture() {
    defaults().set(SupportServiceConfiguration::kUpdateIngestPathCodeKey, QStringLiteral("a1b2c3d4"));
    defaults().set(SupportServiceConfiguration::kUpdateKeyKey, QString::fromLatin1(kKey));
  }

  UserDefaults& defaults() { return *service.defaults; }
  LoopbackHttpServer& server() { return service.server; }
  int checks() const { return service.server.requestCount(QString::fromLatin1(kCheckPath)); }

  std::unique_ptr<AppUpdateChecker> makeChecker(const QString& version = QStringLiteral("2.0"),
                                                const QString& build = QStringLiteral("42")) {
    return std::make_unique<AppUpdateChecker>(defaults(), service.configuration, scheduler,
                                              AppUpdateBuild{version, build});
  }

  // The check answers with this status text (optionally after a delay).
  void answer(const QByteArray& status, int delayMs = 0) {
    LoopbackHttpServer::Response response = SupportMockService::json(200, QJsonObject{{"status", QString::fromLatin1(status)}});
    response.delayMs = delayMs;
    server().route(QString::fromLatin1(kCheckPath), response);
  }

  static QString sha256Of(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
  }

  // The archive at `path` with this Content-Disposition (none when empty).
  void serveArchive(const QString& path, const QByteArray& body, const QByteArray& disposition = {}) {
    LoopbackHttpServer::Response response;
    response.contentType = "application/zip";
    response.body = body;
    if (!disposition.isEmpty()) response.headers.append({QByteArray("Content-Disposition"), disposition});
    server().route(path, response);
  }

  // The check offers the archive at `path` of the server as version 2.1.
  void offer(const QString& path, const QString& sha256, int delayMs = 0) {
    QJsonObject reply{{"status", "update_available"},
                      {"download_url", server().url(path).toString()},
                      {"version", "2.1"},
                      {"sha256", sha256}};
    LoopbackHttpServer::Response response = SupportMockService::json(200, reply);
    response.delayMs = delayMs;
    server().route(QString::fromLatin1(kCheckPath), response);
  }
};
