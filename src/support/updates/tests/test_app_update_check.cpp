// One update check over TLS against the service's stand-in: what it sends, what it refuses to
// send, how a missing service and our own time-out read, and the connection test.

#include "platform/testing/test_registry.h"

#include "platform/net/https_client.h"
#include "fixtures/streaming_tls_server.h"
#include "fixtures/test_certificate.h"
#include "fixtures/update_service_fixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTimer>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

namespace {
std::optional<AppUpdateCheckOutcome> runCheck(AppUpdateChecker& checker, AppUpdateChannel channel) {
  std::optional<AppUpdateCheckOutcome> result;
  int calls = 0;
  checker.performCheck(channel, [&](const AppUpdateCheckOutcome& outcome) {
    result = outcome;
    ++calls;
  });
  if (!QTest::qWaitFor([&] { return calls > 0; }, 10000)) return std::nullopt;
  QTest::qWait(20);
  return calls == 1 ? result : std::nullopt;
}
// Resident memory of this process in bytes.
qint64 residentBytes() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toLongLong() * 4096 : 0;
}

// How long the calling thread has waited, runnable, for a processor (ns): on a loaded machine the
// scheduler, not the code, makes the gaps between a thread's timer ticks long.
qint64 runQueueWaitNs() {
  QFile schedstat(QStringLiteral("/proc/thread-self/schedstat"));
  if (!schedstat.open(QIODevice::ReadOnly)) return 0;
  return schedstat.readAll().split(' ').value(1).toLongLong();
}


}  // namespace

class AppUpdateCheckTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QUILLORA_REQUIRE_TLS(); }

  void aCheckPostsTheVersionBuildAndChannelWithTheKey() {
    UpdateServiceFixture f;
    f.answer("up_to_date");
    auto checker = f.makeChecker(QStringLiteral("2.0 Beta 4"), QStringLiteral("42"));
    const auto outcome = runCheck(*checker, AppUpdateChannel::beta);
    QVERIFY(outcome);
    QCOMPARE(outcome->kind, AppUpdateCheckOutcome::Kind::upToDate);

    const auto requests = f.server().requests(QString::fromLatin1(UpdateServiceFixture::kCheckPath));
    QCOMPARE(requests.size(), 1);
    const LoopbackHttpServer::Request& request = requests.first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.header("x-quillora-app"), QByteArray("app.quillora.linux"));
    QCOMPARE(request.header("x-quillora-update-key"), QByteArray(UpdateServiceFixture::kKey));
    QCOMPARE(request.header("cache-control"), QByteArray("no-store"));
    QCOMPARE(request.header("content-type"), QByteArray("application/json"));
    QCOMPARE(request.header("accept"), QByteArray("application/json"));
    QVERIFY(request.header("cookie").isEmpty());
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    QCOMPARE(body, (QJsonObject{{"version", "2.0-beta.4"}, {"build", "42"}, {"channel", "beta"}}));
  }

  // A service that sends the check on to another host (127.0.0.2) does not hand that host the key.
  void theKeyDoesNotFollowARedirectToAnotherHost() {
    UpdateServiceFixture f;
    LoopbackHttpServer elsewhere(LoopbackHttpServer::Transport::tls, QStringLiteral("127.0.0.2"));
    QVERIFY(elsewhere.isListening());
    elsewhere.route(QStringLiteral("/in"), SupportMockService::json(200, QJsonObject{{"status", "up_to_date"}}));
    f.server().redirect(QString::fromLatin1(UpdateServiceFixture::kCheckPath), elsewhere.url(QStringLiteral("/in")).toString(), 307);
    auto checker = f.makeChecker();
    const auto outcome = runCheck(*checker, AppUpdateChannel::stable);
    QVERIFY(outcome);
    QCOMPARE(outcome->kind, AppUpdateCheckOutcome::Kind::upToDate);
    QCOMPARE(f.server().requests(QString::fromLatin1(UpdateServiceFixture::kCheckPath)).value(0).header("x-quillora-update-key"),
             QByteArray(UpdateServiceFixture::kKey));
    const auto landed = elsewhere.requests(QStringLiteral("/in"));
    QCOMPARE(landed.size(), 1);
    QCOMPARE(landed.first().method, QByteArray("POST"));
    QVERIFY(!landed.first().headers.contains("x-quillora-update-key"));
  }

  void nothingIsSentWithoutAKeyOrToAnAddressTheSettingsCouldBend_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("origin");  // empty: the stand-in's
    QTest::addColumn<QString>("text");
    const QString invalid = QStringLiteral("The update address is not valid. You can check again.");
    QTest::newRow("empty key") << "" << "a1b2c3d4" << ""
                               << "This build of Quillora has no update service: it is set when Quillora is built "
                                  "(QUILLORA_UPDATE_KEY) or in the SupportUpdateKey setting. Updates come from where you "
                                  "installed it.";
    QTest::newRow("code with a path") << "k" << "../admin" << "" << invalid;
    QTest::newRow("code with a query") << "k" << "a1?x=1" << "" << invalid;
    QTest::newRow("plain http origin") << "k" << "a1b2c3d4" << "http://127.0.0.1:9" << invalid;
  }
  void nothingIsSentWithoutAKeyOrToAnAddressTheSettingsCouldBend() {
    QFETCH(QString, key);
    QFETCH(QString, code);
    QFETCH(QString, origin);
    QFETCH(QString, text);
    UpdateServiceFixture f;
    f.answer("up_to_date");
    f.defaults().set(SupportServiceConfiguration::kUpdateKeyKey, key);
    f.defaults().set(SupportServiceConfiguration::kUpdateIngestPathCodeKey, code);
    if (!origin.isEmpty()) f.defaults().set(SupportServiceConfiguration::kOriginKey, origin);
    auto checker = f.makeChecker();
    const auto outcome = runCheck(*checker, AppUpdateChannel::stable);
    QVERIFY(outcome);
    QCOMPARE(outcome->connectionTestText(), text);
    QCOMPARE(f.server().totalRequestCount(), 0);
  }

  void aServiceNobodyAnswersIsUnreachable() {
    UpdateServiceFixture f;
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    f.defaults().set(SupportServiceConfiguration::kOriginKey, QStringLiteral("https://localhost:%1").arg(port));
    auto checker = f.makeChecker();
    const auto outcome = runCheck(*checker, AppUpdateChannel::stable);
    QVERIFY(outcome);
    QCOMPARE(outcome->kind, AppUpdateCheckOutcome::Kind::unreachable);
  }

  // A service whose certificate is refused is said to be that, for the name asked for and why, in
  // the download's words: not a check that merely failed.
  void aCertificateThatCannotBeVerifiedIsSaid_data() { addRefusedCertificateRows(); }
  void aCertificateThatCannotBeVerifiedIsSaid() {
    QFETCH(QString, why);
    UpdateServiceFixture f;
    RefusedCertificateServer server(0);
    QVERIFY2(server.port() > 0, qPrintable(server.error()));
    f.defaults().set(SupportServiceConfiguration::kOriginKey, QStringLiteral("https://localhost:%1").arg(server.port()));
    auto checker = f.makeChecker();
    const auto outcome = runCheck(*checker, AppUpdateChannel::stable);
    QVERIFY(outcome);
    QCOMPARE(outcome->kind, AppUpdateCheckOutcome::Kind::failed);
    const QString said = QStringLiteral("The update check failed. The certificate of localhost could not be verified: %1. "
                                        "You can check again.").arg(why);
    QCOMPARE(outcome->failure.text(), said);
    QCOMPARE(outcome->connectionTestText(), said);
  }

  // Qt ends a request whose transfer time-out ran out as if it had been cancelled; the client
  // must tell the two apart for the check to say "timed out".
  void theClientToldItsOwnTimeOutFromACancellation() {
    UpdateServiceFixture f;
    LoopbackHttpServer::Response slow = SupportMockService::json(200, QByteArray("{}"));
    slow.delayMs = 3000;
    f.server().route(QStringLiteral("/slow"), slow);
    HttpsClient client(HttpsClient::Profile::ephemeral);
    HttpsRequest request;
    request.url = f.server().url(QStringLiteral("/slow"));
    request.timeoutMs = 300;
    std::optional<HttpsReply> timedOut;
    client.send(request, [&](const HttpsReply& reply) { timedOut = reply; });
    QTRY_VERIFY_WITH_TIMEOUT(timedOut.has_value(), 5000);
    QVERIFY(timedOut->transportFailed);
    QVERIFY(timedOut->timedOut);
    QCOMPARE(AppUpdateChecker::outcomeForTransportError(*timedOut).failure.kind, AppUpdateCheckFailure::Kind::timedOut);

    request.timeoutMs = 60000;
    std::optional<HttpsReply> cancelled;
    const quint64 id = client.stream(request, [](const QByteArray&) { return true; },
                                     [&](const HttpsReply& reply) { cancelled = reply; });
    QTRY_COMPARE(f.server().requestCount(QStringLiteral("/slow")), 2);
    client.cancel(id);
    QTRY_VERIFY(cancelled.has_value());
    QVERIFY(cancelled->transportFailed);
    QVERIFY(!cancelled->timedOut);
  }

  // A server error whose body never ends is reported as the error it is, at once, and little of
  // the body is read.
  void aServerErrorWithAnEndlessBodyReportsItsStatus() {
    StreamingTlsServer server;
    const int port = server.start(-1, false, 500);
    QVERIFY2(port > 0, qPrintable(server.error()));
    UpdateServiceFixture f;
    f.defaults().set(SupportServiceConfiguration::kOriginKey, QStringLiteral("https://localhost:%1").arg(port));
    auto checker = f.makeChecker();
    QElapsedTimer clock;
    clock.start();
    const auto outcome = runCheck(*checker, AppUpdateChannel::stable);
    QVERIFY(outcome);
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(outcome->connectionTestText().contains(QLatin1String("500")), qPrintable(outcome->connectionTestText()));
    QTRY_VERIFY(server.sentBytes() >= 0);
    QVERIFY2(server.sentBytes() < (1 << 20), qPrintable(QString::number(server.sentBytes())));
  }

  // A 200 MB answer is not an update feed: the check stops reading at its limit, says the reply
  // could not be read, and holds none of it.
  void aHugeReplyIsRefusedWithoutBeingHeld_data() {
    QTest::addColumn<bool>("declared");
    QTest::newRow("length declared") << true;
    QTest::newRow("length unknown") << false;
  }
  void aHugeReplyIsRefusedWithoutBeingHeld() {
    QFETCH(bool, declared);
    StreamingTlsServer server;
    const int port = server.start(200, declared);
    QVERIFY2(port > 0, qPrintable(server.error()));
    UpdateServiceFixture f;
    f.defaults().set(SupportServiceConfiguration::kOriginKey, QStringLiteral("https://localhost:%1").arg(port));
    auto checker = f.makeChecker();

    // The interface thread's longest pause and the memory at its highest while the reply comes. A
    // pause counts what the thread did or waited for itself, not the time it stood ready for a
    // processor that other processes held.
    const qint64 before = residentBytes();
    qint64 highest = before;
    qint64 longestPause = 0;
    qint64 longestGap = 0;
    QElapsedTimer sinceTick;
    sinceTick.start();
    qint64 waitedBefore = runQueueWaitNs();
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
      const qint64 gap = sinceTick.restart();
      const qint64 waited = runQueueWaitNs();
      longestGap = qMax(longestGap, gap);
      longestPause = qMax(longestPause, gap - (waited - waitedBefore) / 1000000);
      waitedBefore = waited;
      highest = qMax(highest, residentBytes());
    });
    ticks.start(5);
    const auto outcome = runCheck(*checker, AppUpdateChannel::stable);
    ticks.stop();
    server.stop();
    QVERIFY(outcome);
    QCOMPARE(outcome->connectionTestText(), QStringLiteral("The update response could not be read. You can check again."));
    const qint64 growth = highest - before;
    qInfo("200 MB reply: memory grew %lld KB, the longest pause of the interface thread was %lld ms (%lld ms with "
          "the waits for a processor)", growth / 1024, longestPause, longestGap);
    QVERIFY2(growth < (20 << 20), qPrintable(QString::number(growth)));
    QVERIFY2(longestPause <= 100, qPrintable(QString::number(longestPause)));
  }

  void theConnectionTestSendsOneRequestAndReportsALine() {
    UpdateServiceFixture f;
    f.answer("paused", 200);
    auto checker = f.makeChecker();
    checker->testConnection();
    checker->testConnection();
    QVERIFY(checker->isTestingConnection());
    QCOMPARE(checker->connectionTestLine(), std::nullopt);
    QTRY_VERIFY(!checker->isTestingConnection());
    QCOMPARE(checker->connectionTestLine(), std::optional<QString>(QStringLiteral("Paused. Updates are paused.")));
    QCOMPARE(f.checks(), 1);
    // The test is no check: the card's presentation and the schedule's record stay as they were.
    QCOMPARE(checker->presentation().kind, AppUpdatePresentation::Kind::idle);
    QVERIFY(!f.defaults().hasStoredValue(AppUpdateChecker::kLastScheduledCheckKey));

    // A test the card discarded reports nothing.
    checker->testConnection();
    checker->discardConnectionTest();
    QTest::qWait(600);
    QCOMPARE(f.checks(), 2);
    QVERIFY(!checker->isTestingConnection());
    QCOMPARE(checker->connectionTestLine(), std::nullopt);
  }
};

QUILLORA_TEST_MAIN(AppUpdateCheckTest)
#include "test_app_update_check.moc"
