// The website session record, its storage key and the script texts that carry it.

#include "platform/testing/test_registry.h"

#include "support/account/support_page_scripts.h"
#include "support/account/support_website_session.h"
#include "support/backend/support_jwt.h"
#include "fixtures/support_test_tokens.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

QJsonObject recordOf(const QString& access, const QString& storedEmail = {}) {
  const auto text = SupportWebsiteSession::sessionRecord(access, QStringLiteral("r"), storedEmail, 1000);
  return text ? QJsonDocument::fromJson(text->toUtf8()).object() : QJsonObject();
}

}  // namespace

class TestSupportWebsiteSession : public QObject {
  Q_OBJECT
 private slots:
  void expiry_data() {
    QTest::addColumn<QJsonValue>("exp");
    QTest::addColumn<qint64>("expiresAt");
    QTest::addColumn<qint64>("expiresIn");
    QTest::newRow("none") << QJsonValue() << qint64(1000) << qint64(0);
    QTest::newRow("future") << QJsonValue(1600) << qint64(1600) << qint64(600);
    QTest::newRow("past") << QJsonValue(400) << qint64(400) << qint64(0);
    QTest::newRow("fraction") << QJsonValue(1600.9) << qint64(1600) << qint64(600);
    QTest::newRow("text") << QJsonValue(QStringLiteral("1600")) << qint64(1000) << qint64(0);
    QTest::newRow("huge") << QJsonValue(1e300) << qint64(1000) << qint64(0);
  }
  void expiry() {
    QFETCH(QJsonValue, exp);
    QFETCH(qint64, expiresAt);
    QFETCH(qint64, expiresIn);
    QJsonObject claims{{QStringLiteral("sub"), QStringLiteral("u")}};
    if (!exp.isUndefined() && !exp.isNull()) claims.insert(QStringLiteral("exp"), exp);
    const QJsonObject record = recordOf(supportTestToken(claims));
    QCOMPARE(record.value(QStringLiteral("expires_at")).toInteger(), expiresAt);
    QCOMPARE(record.value(QStringLiteral("expires_in")).toInteger(), expiresIn);
    QCOMPARE(record.value(QStringLiteral("token_type")).toString(), QStringLiteral("bearer"));
  }

  void unreadableTokenTakesTheDefaults() {
    const QJsonObject user = recordOf(QStringLiteral("not-a-token"), QStringLiteral("kept@example.org"))
                                 .value(QStringLiteral("user")).toObject();
    QCOMPARE(user.value(QStringLiteral("id")).toString(), QString());
    QCOMPARE(user.value(QStringLiteral("aud")).toString(), QStringLiteral("authenticated"));
    QCOMPARE(user.value(QStringLiteral("role")).toString(), QStringLiteral("authenticated"));
    QCOMPARE(user.value(QStringLiteral("email")).toString(), QStringLiteral("kept@example.org"));
    QCOMPARE(user.value(QStringLiteral("app_metadata")).toObject().value(QStringLiteral("providers")).toArray().size(), 1);
    QVERIFY(!recordOf(QStringLiteral("not-a-token")).value(QStringLiteral("user")).toObject().contains(QStringLiteral("email")));
  }

  void emptyTokenGivesNoRecord() {
    QCOMPARE(SupportWebsiteSession::sessionRecord(QStringLiteral("a"), QString(), {}, 1), std::nullopt);
    QCOMPARE(SupportWebsiteSession::sessionRecord(QString(), QStringLiteral("r"), {}, 1), std::nullopt);
  }

  void scriptTexts() {
    QCOMPARE(SupportPageScripts::scriptStringLiteral(QStringLiteral("a\"b\\c")), QStringLiteral("\"a\\\"b\\\\c\""));
    const QString remove = SupportWebsiteSession::localStorageSessionScript(QStringLiteral("k\"1"), std::nullopt, {});
    QVERIFY(remove.contains(QStringLiteral("var key = \"k\\\"1\";")));
    QVERIFY(remove.contains(QStringLiteral("localStorage.removeItem(key)")));
    const QString store = SupportWebsiteSession::localStorageSessionScript(
        QStringLiteral("k"), QStringLiteral("{\"x\":\"</script>@AT@\"}"), {QStringLiteral("Example.org")});
    QVERIFY(store.contains(QStringLiteral("JSON.stringify({\"x\":\"\\u003c/script>@AT@\"})")));
    QVERIFY(store.contains(QStringLiteral("[\"example.org\"]")));
    QCOMPARE(SupportPageScripts::clearStorageScript(), QStringLiteral("try{localStorage.clear();sessionStorage.clear();}catch(e){}"));
  }
};

QUILLORA_TEST_MAIN(TestSupportWebsiteSession)
#include "test_support_website_session.moc"
