// Which addresses the support pages treat as their site, as a sign-in return, and what a frame
// may load.

#include "platform/testing/test_registry.h"

#include "platform/foundation/user_defaults.h"
#include "support/backend/support_site_rules.h"

#include <QtTest>

class TestSupportSiteRules : public QObject {
  Q_OBJECT
 private slots:
  void rules_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("site");
    QTest::addColumn<bool>("signInReturn");
    QTest::addColumn<bool>("mainFrame");
    QTest::addColumn<bool>("subFrame");
    QTest::newRow("site") << "https://help.example.org/account" << true << false << true << true;
    QTest::newRow("www") << "https://www.help.example.org/" << true << false << true << true;
    QTest::newRow("upper case") << "HTTPS://HELP.Example.ORG/x" << true << false << true << true;
    QTest::newRow("plain http") << "http://help.example.org/account" << false << false << false << false;
    QTest::newRow("suffix host") << "https://evilhelp.example.org/" << false << false << false << false;
    QTest::newRow("return") << "https://help.example.org/mac-auth/return?code=1" << true << true << false << true;
    QTest::newRow("return slash") << "https://www.help.example.org/mac-auth/return/" << true << true << false << true;
    QTest::newRow("return elsewhere") << "https://other.example.org/mac-auth/return" << false << false << false << false;
    QTest::newRow("scheme") << "quillora://anything/at/all" << false << true << false << false;
    QTest::newRow("challenge") << "https://challenges.example.net/frame" << false << false << false << true;
    QTest::newRow("challenge http") << "http://challenges.example.net/frame" << false << false << false << true;
    QTest::newRow("about") << "about:blank" << false << false << false << true;
    QTest::newRow("blob") << "blob:https://help.example.org/1234" << false << false << false << true;
    QTest::newRow("no host") << "https:///path" << false << false << false << false;
  }
  void rules() {
    QFETCH(QString, url);
    QFETCH(bool, site);
    QFETCH(bool, signInReturn);
    QFETCH(bool, mainFrame);
    QFETCH(bool, subFrame);
    auto defaults = UserDefaults::makeScratch();
    defaults->set(SupportServiceConfiguration::kOriginKey, QStringLiteral("https://help.example.org"));
    defaults->set(SupportServiceConfiguration::kBotChallengeHostKey, QStringLiteral("challenges.example.net"));
    SupportServiceConfiguration configuration(*defaults);
    const QUrl address(url);
    QCOMPARE(SupportSiteRules::isSupportSiteURL(address, configuration), site);
    QCOMPARE(SupportSiteRules::isSignInReturnURL(address, configuration), signInReturn);
    QCOMPARE(SupportSiteRules::supportSiteAllows(address, true, configuration), mainFrame);
    QCOMPARE(SupportSiteRules::supportSiteAllows(address, false, configuration), subFrame);
  }

  void pathNormalisation() {
    QCOMPARE(SupportSiteRules::normalizedPath(QString()), QStringLiteral("/"));
    QCOMPARE(SupportSiteRules::normalizedPath(QStringLiteral("/")), QStringLiteral("/"));
    QCOMPARE(SupportSiteRules::normalizedPath(QStringLiteral("/a/")), QStringLiteral("/a"));
    QCOMPARE(SupportSiteRules::normalizedPath(QStringLiteral("/a//")), QStringLiteral("/a/"));
    QCOMPARE(SupportSiteRules::normalizedPath(QStringLiteral("/A%20b")), QStringLiteral("/A%20b"));
  }
};

QUILLORA_TEST_MAIN(TestSupportSiteRules)
#include "test_support_site_rules.moc"
