// The server-function client: the node codec (a table of replies and what they decode to), the
// request it sends, and the ticket list over the TLS loopback site.

#include "platform/testing/test_registry.h"

#include "support/backend/support_server_functions.h"
#include "fixtures/support_mock_service.h"

#include <QJsonArray>
#include <QtTest>

namespace {

QJsonValue parsedJson(const QByteArray& text) {
  return QJsonDocument::fromJson("[" + text + "]").array().first();
}

}  // namespace

class TestSupportServerFunctions : public QObject {
  Q_OBJECT
 private slots:
  void decoding_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("expected");  // JSON, or "!" + the error's description
    QTest::newRow("envelope") << QByteArray(R"({"t":{"t":10,"i":0,"p":{"k":["tickets"],"v":[{"t":9,"i":1,"a":[],"o":0}]},"o":0},"f":63,"m":[]})")
                              << QByteArray(R"({"tickets":[]})");
    QTest::newRow("unknown constant") << QByteArray(R"({"t":2,"s":1})") << QByteArray("null");
    QTest::newRow("true, false") << QByteArray(R"({"t":9,"i":0,"a":[{"t":2,"s":2},{"t":2,"s":3}]})")
                                 << QByteArray("[true,false]");
    QTest::newRow("unknown kind") << QByteArray(R"({"t":7})") << QByteArray("!Couldn't read the server reply. Please try again.");
    QTest::newRow("kind not integer") << QByteArray(R"({"f":1,"t":{"t":"1"}})") << QByteArray("!Couldn't read the server reply. Please try again.");
    QTest::newRow("escapes") << QByteArray(R"({"t":1,"s":"a\\x3Cb\\qc\\n"})") << QByteArray(R"("a<b\\qc\n")");
    QTest::newRow("trailing backslash") << QByteArray(R"({"t":1,"s":"end\\"})") << QByteArray(R"("end\\")");
    QTest::newRow("short values") << QByteArray(R"({"t":10,"i":0,"p":{"k":["a","b","c"],"v":[{"t":0,"s":1},{"t":0,"s":2}]}})")
                                  << QByteArray(R"({"a":1,"b":2})");
    QTest::newRow("reference to enclosing") << QByteArray(R"({"t":10,"i":3,"p":{"k":["self","other"],"v":[{"t":4,"i":3},{"t":4,"i":9}]}})")
                                            << QByteArray(R"({"self":{},"other":null})");
    QTest::newRow("error plugin") << QByteArray(R"({"t":25,"c":"seroval-plugins/Error","s":{"message":{"t":1,"s":"Nope"}}})")
                                  << QByteArray(R"({"error":"Nope"})");
    QTest::newRow("plain json") << QByteArray(R"({"result":{"ok":true}})") << QByteArray(R"({"result":{"ok":true}})");
    QTest::newRow("framed") << QByteArray("{\"a\":1}\n{\"b\":2}") << QByteArray("!Couldn't read the server reply. Please try again.");
  }
  void decoding() {
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, expected);
    const auto result = SupportServerFunctions::decodeReply(body);
    if (expected.startsWith('!')) {
      QVERIFY(result.error);
      QCOMPARE(result.error->errorDescription(), QString::fromUtf8(expected.mid(1)));
    } else {
      QVERIFY2(!result.error, qPrintable(result.error ? result.error->errorDescription() : QString()));
      QCOMPARE(result.value, parsedJson(expected));
    }
  }

  void replyHandling_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("200 empty") << 200 << QByteArray("application/json") << QByteArray() << QByteArray("{}");
    QTest::newRow("500 empty") << 500 << QByteArray("application/json") << QByteArray()
                               << QByteArray("!Couldn't load your account (HTTP 500). Please try again.");
    QTest::newRow("200 error text") << 200 << QByteArray("application/json") << QByteArray(R"({"error":"No account"})")
                                    << QByteArray("!Couldn't load your account (HTTP 200). No account");
    QTest::newRow("400 error object") << 400 << QByteArray("application/json") << QByteArray(R"({"error":{"error":"Bad"}})")
                                      << QByteArray("!Couldn't load your account (HTTP 400). Bad");
    QTest::newRow("result") << 200 << QByteArray("application/json") << QByteArray(R"({"result":[1]})") << QByteArray("[1]");
    QTest::newRow("html 200") << 200 << QByteArray("text/html") << QByteArray("<html>") << QByteArray("{}");
    QTest::newRow("unreadable 502") << 502 << QByteArray("application/json") << QByteArray("{oops")
                                    << QByteArray("!Couldn't read the account reply (HTTP 502). Please try again.");
  }
  void replyHandling() {
    QFETCH(int, status);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, expected);
    const auto result = SupportServerFunctions::handleReply(status, contentType, false, body);
    if (expected.startsWith('!')) {
      QVERIFY(result.error);
      QCOMPARE(result.error->errorDescription(), QString::fromUtf8(expected.mid(1)));
    } else {
      QVERIFY(!result.error);
      QCOMPARE(result.value, parsedJson(expected));
    }
  }

  void encodingOrdersKeysAndNumbersParentsFirst() {
    int next = 0;
    const QVariantMap payload{{QStringLiteral("b"), QVariantList{true, QVariant()}}, {QStringLiteral("a"), 2.5},
                              {QStringLiteral("c"), QStringLiteral("x")}};
    const auto node = SupportServerFunctions::encodeNode(QVariantMap{{QStringLiteral("data"), payload}}, next);
    QVERIFY(!node.error);
    QCOMPARE(QJsonDocument(node.value).toJson(QJsonDocument::Compact),
             QByteArray(R"({"i":0,"o":0,"p":{"k":["data"],"v":[{"i":1,"o":0,"p":{"k":["a","b","c"],"v":[{"s":2.5,"t":0},)"
                        R"({"a":[{"s":2,"t":2},{"s":0,"t":2}],"i":2,"o":0,"t":9},{"s":"x","t":1}]},"t":10}]},"t":10})"));
    QCOMPARE(next, 3);
    int other = 0;
    const auto refused = SupportServerFunctions::encodeNode(QVariant(QSize(1, 2)), other);
    QVERIFY(refused.error);
    QCOMPARE(refused.error->errorDescription(), QStringLiteral("Couldn't encode the request. Please try again."));
  }

  void ticketFields() {
    const auto tickets = SupportServerFunctions::ticketsFrom(parsedJson(
        R"({"tickets":[{"createdAt":1700000000},{"ticketNumber":"T-9","subject":"Crash","status":"closed","createdAt":null},3]})"));
    QCOMPARE(tickets.size(), 2);
    QCOMPARE(tickets.at(0).subject, QStringLiteral("Support request"));
    QCOMPARE(tickets.at(0).status, QStringLiteral("open"));
    QCOMPARE(tickets.at(0).createdAt, QStringLiteral("1700000000"));
    QCOMPARE(tickets.at(0).id(), QStringLiteral("1700000000Support request"));
    QCOMPARE(tickets.at(1).id(), QStringLiteral("T-9"));
    QCOMPARE(tickets.at(1).createdAt, QString());
  }

  void ticketListOverTheWire() {
    QUILLORA_REQUIRE_TLS();
    SupportMockService mock;
    const QString id = QStringLiteral("ab").repeated(32);
    mock.defaults->set(SupportServiceConfiguration::kTicketFunctionIDKey, id);
    LoopbackHttpServer::Response reply = SupportMockService::json(200, QByteArray(
        R"({"t":{"t":10,"i":0,"p":{"k":["tickets"],"v":[{"t":9,"i":1,"a":[{"t":10,"i":2,"p":{"k":["subject"],"v":[{"t":1,"s":"Hi \\x3C3"}]},"o":0}],"o":0}]},"o":0},"f":63,"m":[]})"));
    reply.contentType = "application/x-tss-framed";
    reply.headers.append(qMakePair(QByteArray("x-tss-serialized"), QByteArray("1")));
    mock.server.route(QStringLiteral("/_serverFn/") + id, reply);
    SupportServerFunctions functions(mock.configuration, mock.tokens, mock.standard, [] { return QStringLiteral("TestAgent/1"); });

    // Signed out: no Authorization header.
    std::optional<SupportServerFunctions::Result<QList<SupportServerFunctions::AccountTicket>>> result;
    functions.accountTickets([&](const auto& r) { result = r; });
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 20000);
    QVERIFY(!result->error);
    QCOMPARE(result->value.size(), 1);
    QCOMPARE(result->value.first().subject, QStringLiteral("Hi <3"));
    auto request = mock.server.requests().last();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.header("x-tsr-serverFn"), QByteArray("true"));
    QCOMPARE(request.header("origin"), mock.server.origin().toUtf8());
    QCOMPARE(request.header("referer"), (mock.server.origin() + QLatin1Char('/')).toUtf8());
    QCOMPARE(request.header("user-agent"), QByteArray("TestAgent/1"));
    QVERIFY(!request.headers.contains("authorization"));

    mock.tokens.setAccessToken(QStringLiteral("acc"));
    result.reset();
    functions.accountTickets([&](const auto& r) { result = r; });
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 20000);
    QCOMPARE(mock.server.requests().last().header("authorization"), QByteArray("Bearer acc"));

    // A POST carries its payload in the envelope.
    std::optional<SupportServerFunctions::Result<QJsonValue>> posted;
    mock.server.route(QStringLiteral("/_serverFn/post"), SupportMockService::json(500, QByteArray()));
    functions.call(QStringLiteral("post"), "POST", QVariantMap{{QStringLiteral("n"), 1}}, false,
                   [&](const auto& r) { posted = r; });
    QTRY_VERIFY_WITH_TIMEOUT(posted.has_value(), 20000);
    QCOMPARE(posted->error->errorDescription(), QStringLiteral("Couldn't load your account (HTTP 500). Please try again."));
    request = mock.server.requests(QStringLiteral("/_serverFn/post")).first();
    QCOMPARE(request.header("content-type"), QByteArray("application/json"));
    QCOMPARE(SupportMockService::bodyOf(request).value(QStringLiteral("f")).toInt(), 127);
  }
};

QUILLORA_TEST_MAIN(TestSupportServerFunctions)
#include "test_support_server_functions.moc"
