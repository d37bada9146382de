// A failed load in a user's words, whatever the engine reported.
#include "platform/testing/test_registry.h"

#include "web/browser/web_browser_navigation_failure.h"

#include <QTest>

using WebBrowserNavigationFailure::Domain;

class TestWebBrowserNavigationFailure : public QObject {
  Q_OBJECT
 private slots:
  void describesTheStatusOrTheReason_data() {
    QTest::addColumn<int>("domain");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("engineText");
    QTest::addColumn<QString>("expected");
    const QString markup = QStringLiteral("No webpage was found for the web address: <strong jscontent=\"failedUrl\"></strong>");
    QTest::newRow("404 with the engine's markup") << int(Domain::httpStatus) << 404 << markup
                                                  << "The server answered 404 Not Found.";
    QTest::newRow("503") << int(Domain::httpStatus) << 503 << QString() << "The server answered 503 Service Unavailable.";
    QTest::newRow("a status without a phrase") << int(Domain::httpStatus) << 499 << QString()
                                               << "The server answered with HTTP status 499.";
    QTest::newRow("refused") << int(Domain::connection) << -102 << QStringLiteral("net::ERR_CONNECTION_REFUSED")
                             << "The server refused the connection.";
    QTest::newRow("no such host") << int(Domain::dns) << -105 << QString() << "The server's address could not be found.";
    QTest::newRow("untrusted certificate") << int(Domain::certificate) << -202 << QString()
                                           << "The server's certificate is not trusted.";
    QTest::newRow("unknown code, plain text kept") << int(Domain::internal) << -999 << QStringLiteral("Something odd")
                                                   << "Something odd.";
    QTest::newRow("unknown code, markup only") << int(Domain::internal) << -999 << QStringLiteral("<b></b>")
                                               << "The page could not be loaded (error -999).";
    QTest::newRow("unknown code, engine token") << int(Domain::connection) << -998 << QStringLiteral("net::ERR_SOMETHING")
                                                << "The page could not be loaded (error -998).";
  }
  void describesTheStatusOrTheReason() {
    QFETCH(int, domain);
    QFETCH(int, code);
    QFETCH(QString, engineText);
    QFETCH(QString, expected);
    const QString text = WebBrowserNavigationFailure::describe(Domain(domain), code, engineText);
    QCOMPARE(text, expected);
    QVERIFY(!text.contains(QLatin1Char('<')));
  }
};

QUILLORA_TEST_MAIN(TestWebBrowserNavigationFailure)
#include "test_web_browser_navigation_failure.moc"
