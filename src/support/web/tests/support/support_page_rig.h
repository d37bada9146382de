#pragma once

#include "platform/testing/loopback_http_server.h"
#include "platform/testing/test_scheduler.h"
#include "platform/web/web_script_bridge.h"
#include "support/account/support_page_scripts.h"
#include "support/account/support_website_session.h"
#include "support/backend/support_site_rules.h"
#include "support/support_mock_service.h"
#include "support/web/support_page_context.h"
#include "support/web/support_site_web_page.h"

#include <QList>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <optional>

// The value of `expression` in the page's main world; a text in angle brackets when it failed.
inline QVariant supportPageValue(SupportSiteWebPage& page, const QString& expression) {
  std::optional<WebScriptReply> reply;
  evaluateWebScript(page.webPage(), expression, [&](const WebScriptReply& r) { reply = r; });
  if (!QTest::qWaitFor([&] { return reply.has_value(); }, 15000)) return QStringLiteral("<no reply>");
  if (reply->status != WebScriptReply::Status::value) return QStringLiteral("<failed: %1>").arg(reply->message);
  return reply->value;
}

// Waits (running the clock's due tasks) until the page has loaded a document at `path`.
inline bool supportPageShows(SupportSiteWebPage& page, const QString& path, TestScheduler& scheduler,
                             int timeoutMs = 60000) {
  return QTest::qWaitFor([&] {
    scheduler.runPending();
    if (page.webPage()->url().path() != path || page.webPage()->isLoading()) return false;
    return supportPageValue(page, QStringLiteral("location.pathname + ' ' + document.readyState")).toString() ==
           path + QStringLiteral(" complete");
  }, timeoutMs);
}

// The support pages' surroundings on the TLS stand-in: the site's settings, a test clock, two
// off-the-record stores, and a sign-in flow and account model that only record what reaches
// them. A plain server stands for other hosts and, as "challenge.localhost", the bot-challenge
// provider. Tests call QUILLORA_REQUIRE_SESSION() and QUILLORA_REQUIRE_TLS() first.
struct SupportPageRig {
  SupportMockService mock;
  LoopbackHttpServer plain;
  TestScheduler scheduler;
  QWebEngineProfile supportStore;
  QWebEngineProfile adminStore;
  QList<QUrl> signInReturns;
  int signInsBegun = 0;
  int pendingDiscarded = 0;
  int websiteSignOuts = 0;
  SupportPageContext context;

  SupportPageRig() {
    mock.defaults->set(SupportServiceConfiguration::kBotChallengeHostKey, QStringLiteral("challenge.localhost"));
    context.configuration = &mock.configuration;
    context.scheduler = &scheduler;
    context.websiteDataStore = [this](const QString& id) {
      return id == SupportSiteRules::adminWebsiteDataStoreID ? &adminStore : &supportStore;
    };
    context.handleSignInReturn = [this](const QUrl& url) { signInReturns << url; };
    context.beginSignIn = [this] {
      ++signInsBegun;
      return std::optional<QUrl>(
          mock.server.url(QStringLiteral("/app-sign-in?code_challenge=cc%1&state=st%1").arg(signInsBegun)));
    };
    context.discardPendingSignIn = [this] { ++pendingDiscarded; };
    context.websiteSessionScript = [this] {
      return SupportPageScripts::websiteSessionScript(mock.tokens, mock.configuration, 1700000000);
    };
    context.handleWebsiteSignOut = [this] { ++websiteSignOuts; };
  }

  QString storageKey() const { return SupportWebsiteSession::storageKey(mock.configuration); }

  // Runs the clock's due tasks and the event loop until `done` or 30 s.
  bool settle(const std::function<bool()>& done, int timeoutMs = 30000) {
    return QTest::qWaitFor([&] {
      scheduler.runPending();
      return done();
    }, timeoutMs);
  }
  bool shows(SupportSiteWebPage& page, const QString& path) { return supportPageShows(page, path, scheduler); }
  static QVariant value(SupportSiteWebPage& page, const QString& expression) { return supportPageValue(page, expression); }
  static QStringList scriptNames(SupportSiteWebPage& page) {
    QStringList names;
    for (const QWebEngineScript& script : page.webPage()->scripts().toList()) names << script.name();
    return names;
  }
};
