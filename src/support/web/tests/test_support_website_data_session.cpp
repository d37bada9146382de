// The support pages' website data over a real web engine and the TLS loopback site: what a
// page stores is gone after the wipe, and the wipe completes once.

#include "platform/testing/test_registry.h"
#include "platform/testing/web_test_process.h"

#include "platform/testing/test_environment.h"
#include "platform/web/web_script_bridge.h"
#include "support/backend/support_site_rules.h"
#include "support/web/support_website_engine_provider.h"
#include "fixtures/support_mock_service.h"

#include <QWebEnginePage>
#include <QtTest>

QUILLORA_WEB_TEST_PROCESS()

namespace {

// Loads the address in a page of the store and evaluates `expression` there.
QVariant supportPageValue(const QString& storeID, const QUrl& url, const QString& expression) {
  QWebEnginePage page(SupportWebsiteEngineProvider::websiteDataStore(storeID));
  QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
  page.load(url);
  if (!loaded.wait(30000) || !loaded.first().first().toBool()) return QStringLiteral("<load failed>");
  std::optional<WebScriptReply> reply;
  evaluateWebScript(&page, expression, [&](const WebScriptReply& r) { reply = r; });
  if (!QTest::qWaitFor([&] { return reply.has_value(); }, 15000)) return QStringLiteral("<no reply>");
  return reply->status == WebScriptReply::Status::value ? reply->value : QStringLiteral("<script failed>");
}

}  // namespace

class TestSupportWebsiteDataSession : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    QUILLORA_REQUIRE_SESSION();
    QUILLORA_REQUIRE_TLS();
    // The account's wipe reaches these pages' engine as it does in the application.
    SupportWebsiteEngine::install(&SupportWebsiteEngineProvider::shared());
  }

  void wipeEmptiesBothHostsOfBothStores() {
    SupportMockService mock;
    mock.server.routeHtml(QStringLiteral("/account"), QStringLiteral("<!doctype html><title>Account</title>"));
    const QString key = QStringLiteral("sb-") + mock.configuration.projectRef() + QStringLiteral("-auth-token");
    const QString store = QStringLiteral(
                              "(function(){ localStorage.setItem('%1', '{\"access_token\":\"a\"}');"
                              " document.cookie = 'sid=1; Secure; path=/; max-age=3600';"
                              " return localStorage.getItem('%1') + '|' + document.cookie; })()")
                              .arg(key);
    const QString read = QStringLiteral("String(localStorage.getItem('%1')) + '|' + document.cookie").arg(key);
    const QUrl site = mock.server.url(QStringLiteral("/account"));
    const QUrl www = mock.server.url(QStringLiteral("/account"), QStringLiteral("www.localhost"));
    using SupportSiteRules::adminWebsiteDataStoreID;
    using SupportSiteRules::supportWebsiteDataStoreID;
    QCOMPARE(supportPageValue(supportWebsiteDataStoreID, site, store).toString(),
             QStringLiteral("{\"access_token\":\"a\"}|sid=1"));
    QCOMPARE(supportPageValue(supportWebsiteDataStoreID, www, store).toString(),
             QStringLiteral("{\"access_token\":\"a\"}|sid=1"));
    QCOMPARE(supportPageValue(adminWebsiteDataStoreID, site, store).toString(),
             QStringLiteral("{\"access_token\":\"a\"}|sid=1"));
    // Still there for a new page before the wipe.
    QCOMPARE(supportPageValue(supportWebsiteDataStoreID, site, read).toString(),
             QStringLiteral("{\"access_token\":\"a\"}|sid=1"));

    int completions = 0;
    SupportSiteRules::removeAllSupportWebsiteData([&] { ++completions; }, mock.configuration);
    QTRY_COMPARE_WITH_TIMEOUT(completions, 1, 40000);
    QCOMPARE(supportPageValue(supportWebsiteDataStoreID, site, read).toString(), QStringLiteral("null|"));
    QCOMPARE(supportPageValue(supportWebsiteDataStoreID, www, read).toString(), QStringLiteral("null|"));
    QCOMPARE(supportPageValue(adminWebsiteDataStoreID, site, read).toString(), QStringLiteral("null|"));
    QTest::qWait(200);
    QCOMPARE(completions, 1);
  }
};

QUILLORA_TEST_MAIN(TestSupportWebsiteDataSession)
#include "test_support_website_data_session.moc"
