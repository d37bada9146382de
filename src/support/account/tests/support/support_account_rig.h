#pragma once

#include "platform/testing/test_scheduler.h"
#include "support/account/support_account_model.h"
#include "support/account/support_sign_in.h"
#include "support/backend/support_account_presence.h"
#include "support/backend/support_admin_api.h"
#include "support/backend/support_admin_session.h"
#include "support/backend/support_auth_service.h"
#include "support/backend/support_server_functions.h"
#include "support/support_mock_service.h"
#include "support/support_test_tokens.h"
#include "support/support_window_operations.h"

#include <QJsonArray>
#include <QTest>
#include <QStringList>
#include <functional>

// The support windows as the account model sees them: every call recorded in order.
class RecordingSupportWindows final : public SupportWindowOperations {
 public:
  RecordingSupportWindows() { install(this); }
  ~RecordingSupportWindows() override { install(nullptr); }
  void showAccount() override { calls << QStringLiteral("showAccount"); }
  void reloadForAccountChange() override { calls << QStringLiteral("reloadForAccountChange"); }
  void resetAfterSignOut(bool presentSignIn) override {
    calls << (presentSignIn ? QStringLiteral("resetAfterSignOut(present)") : QStringLiteral("resetAfterSignOut"));
  }
  QStringList calls;
};

// Website-data removals held until the test completes them: which stores, and when.
struct HeldWebsiteData {
  QStringList removals;  // "all" or "support", in order
  QList<std::function<void()>> pending;
  SupportAccountModel::WebsiteData functions() {
    return {[this](std::function<void()> done) {
              removals << QStringLiteral("all");
              pending << std::move(done);
            },
            [this](std::function<void()> done) {
              removals << QStringLiteral("support");
              pending << std::move(done);
            }};
  }
  void completeAll() {
    const auto due = std::exchange(pending, {});
    for (const auto& done : due) done();
  }
};

// The support area over the TLS mock: token store on a stand-in keyring, the clients, the admin
// session, presence, the account model and the sign-in flow, all on one test clock except the
// network. The mock answers the admin check (not an administrator), the presence list (empty) and
// the ticket list (empty) unless a test routes them otherwise. The model is made on demand so a
// test can first store a remembered session.
struct SupportAccountRig {
  static inline const QString kTicketFunction = QStringLiteral("0f").repeated(32);
  static inline const QString kExchangePath = QStringLiteral("/api/mac-auth-exchange");
  static inline const QString kAdminPath = QStringLiteral("/api/account-is-admin");
  static inline const QString kPresencePath = QStringLiteral("/api/account-presence");
  static inline const QString kLogoutPath = QStringLiteral("/auth/v1/logout");
  static QString ticketPath() { return QStringLiteral("/_serverFn/") + kTicketFunction; }

  SupportMockService mock;
  TestScheduler scheduler;
  SupportAdminAPI api{mock.configuration, mock.ephemeral};
  SupportAuthService auth{mock.configuration, mock.tokens, mock.standard};
  SupportServerFunctions functions{mock.configuration, mock.tokens, mock.standard, [] { return QStringLiteral("TestAgent/1"); }};
  SupportAdminSession admin{mock.tokens, api, auth, scheduler};
  SupportAccountPresence presence{mock.tokens, api, admin, scheduler};
  HeldWebsiteData websiteData;
  RecordingSupportWindows windows;
  std::unique_ptr<SupportAccountModel> model;
  std::unique_ptr<SupportSignIn> signIn;

  SupportAccountRig() {
    mock.defaults->set(SupportServiceConfiguration::kTicketFunctionIDKey, kTicketFunction);
    mock.server.route(kAdminPath, SupportMockService::json(200, QByteArray(R"({"admin":false})")));
    mock.server.route(kPresencePath, SupportMockService::json(200, QByteArray(R"({"entries":[]})")));
    mock.server.route(ticketPath(), SupportMockService::json(200, QByteArray(R"({"tickets":[]})")));
    mock.server.route(kLogoutPath, SupportMockService::json(204, QByteArray()));
  }
  ~SupportAccountRig() {
    // Removals still held complete now, as the real stores would, before the model goes.
    websiteData.completeAll();
  }

  SupportAccountModel& account(SupportSignIn::RandomSource random = {}) {
    if (!model) {
      model = std::make_unique<SupportAccountModel>(mock.tokens, admin, presence, functions, auth, scheduler,
                                                    websiteData.functions());
      signIn = std::make_unique<SupportSignIn>(mock.configuration, mock.ephemeral, *model, scheduler, std::move(random));
    }
    return *model;
  }
  SupportSignIn& flow() {
    account();
    return *signIn;
  }

  // A token as the service issues them, for `email`, expiring an hour after the test clock.
  static QString accessToken(const QString& subject, const QString& email = {}) {
    QJsonObject claims{{QStringLiteral("sub"), subject}, {QStringLiteral("role"), QStringLiteral("authenticated")},
                       {QStringLiteral("exp"), 1768473000 + 3600}};
    if (!email.isEmpty()) claims.insert(QStringLiteral("email"), email);
    return supportTestToken(claims);
  }

  // Paths of the mock's requests, in order, without the query.
  QStringList requestPaths() const {
    QStringList paths;
    for (const auto& request : mock.server.requests()) paths << request.path;
    return paths;
  }
  // Runs the clock's due tasks and the event loop until `done` or 20 s.
  bool settle(const std::function<bool()>& done) {
    return QTest::qWaitFor([&] {
      scheduler.runPending();
      return done();
    }, 20000);
  }
};
