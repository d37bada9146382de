// The proof-key pieces of the sign-in: the S256 challenge, the sign-in address, the random
// verifier and state, and which return addresses carry a usable code.

#include "platform/testing/test_registry.h"

#include "support/account/support_sign_in.h"

#include <QSet>
#include <algorithm>
#include <QUrlQuery>
#include <QtTest>

class TestSupportPkce : public QObject {
  Q_OBJECT
 private slots:
  void challengeOfThePublishedVerifier() {
    // RFC 7636, appendix B: its 32 octets make its verifier, whose challenge it publishes.
    const QByteArray octets = QByteArray::fromHex("7418dfb49799e0254ffa607dd8adbbba16d4254d69d6bff05b58055853848d79");
    const auto fixed = [&octets](char* data, qsizetype size) {
      if (size != octets.size()) return false;
      std::copy(octets.begin(), octets.end(), data);
      return true;
    };
    const auto verifier = SupportSignIn::randomURLSafeString(32, fixed);
    QCOMPARE(verifier, std::optional<QString>(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")));
    QCOMPARE(SupportSignIn::codeChallenge(*verifier), QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
  }

  void signInAddressCarriesChallengeAndStateOnly() {
    QSet<QString> seen;
    for (int attempt = 0; attempt < 2; ++attempt) {
      const auto verifier = SupportSignIn::randomURLSafeString(32, &SupportSignIn::systemRandom);
      const auto state = SupportSignIn::randomURLSafeString(16, &SupportSignIn::systemRandom);
      QVERIFY(verifier && state);
      QCOMPARE(verifier->size(), 43);
      QVERIFY(!SupportSignIn::containsDisallowedCharacter(*verifier));
      const QUrl url = SupportSignIn::signInURL(QUrl(QStringLiteral("https://support.example.org")), *verifier, *state);
      QCOMPARE(url.toString(QUrl::RemoveQuery), QStringLiteral("https://support.example.org/app-sign-in"));
      const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
      QCOMPARE(items.size(), 2);
      QCOMPARE(items.at(0).first, QStringLiteral("code_challenge"));
      QCOMPARE(items.at(0).second, SupportSignIn::codeChallenge(*verifier));
      QCOMPARE(items.at(0).second.size(), 43);
      QCOMPARE(items.at(1).first, QStringLiteral("state"));
      QCOMPARE(items.at(1).second, *state);
      QCOMPARE(items.at(1).second.size(), 22);
      seen << *verifier << *state;
    }
    QCOMPARE(seen.size(), 4);
  }

  void failingRandomSourceGivesNothing() {
    const auto broken = [](char*, qsizetype) { return false; };
    QCOMPARE(SupportSignIn::randomURLSafeString(32, broken), std::nullopt);
  }

  void usableReturns_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("code");  // empty: no usable pair
    const QString state = QStringLiteral("s").repeated(22);
    const QString c16 = QStringLiteral("abcdefghijkl-_09");
    QTest::newRow("query, 16") << QStringLiteral("quillora://auth?code=%1&state=%2").arg(c16, state) << c16;
    QTest::newRow("fragment") << QStringLiteral("https://example.org/mac-auth/return#code=%1&state=%2").arg(c16, state) << c16;
    QTest::newRow("128") << QStringLiteral("quillora://auth?state=%2&code=%1").arg(QStringLiteral("x").repeated(128), state)
                         << QStringLiteral("x").repeated(128);
    QTest::newRow("first code wins") << QStringLiteral("quillora://auth?code=%1&code=zz&state=%2").arg(c16, state) << c16;
    QTest::newRow("15") << QStringLiteral("quillora://auth?code=%1&state=%2").arg(c16.left(15), state) << QString();
    QTest::newRow("129") << QStringLiteral("quillora://auth?code=%1&state=%2").arg(QStringLiteral("x").repeated(129), state)
                         << QString();
    QTest::newRow("plus") << QStringLiteral("quillora://auth?code=abcdefghijkl+_09&state=%1").arg(state) << QString();
    QTest::newRow("encoded plus") << QStringLiteral("quillora://auth?code=abcdefghijkl%2B_09&state=%1").arg(state) << QString();
    QTest::newRow("equals") << QStringLiteral("quillora://auth?code=abcdefghijkl%3D_09&state=%1").arg(state) << QString();
    QTest::newRow("short state") << QStringLiteral("quillora://auth?code=%1&state=abc").arg(c16) << QString();
    QTest::newRow("no code") << QStringLiteral("quillora://auth?state=%1").arg(state) << QString();
  }
  void usableReturns() {
    QFETCH(QString, url);
    QFETCH(QString, code);
    const auto pair = SupportSignIn::parseCallback(QUrl(url));
    QCOMPARE(pair.has_value(), !code.isEmpty());
    if (pair) {
      QCOMPARE(pair->first, code);
      QCOMPARE(pair->second, QStringLiteral("s").repeated(22));
    }
  }

  void queryKeysNameNoValues() {
    QCOMPARE(SupportSignIn::queryKeysDescription(QUrl(QStringLiteral("quillora://auth?code=secret1&state=secret2"))),
             QStringLiteral("code,state"));
    QCOMPARE(SupportSignIn::queryKeysDescription(QUrl(QStringLiteral("quillora://auth"))), QStringLiteral("none"));
  }
};

QUILLORA_TEST_MAIN(TestSupportPkce)
#include "test_support_pkce.moc"
