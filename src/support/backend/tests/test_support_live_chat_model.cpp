// The live-chat model over the TLS stand-in: how each state reply sets the availability, what a
// failed request asks of the connectivity check, the request itself, and the 4-second poll while
// the chat is watched, one request at a time.

#include "platform/testing/test_registry.h"

#include "platform/testing/test_scheduler.h"
#include "support/backend/support_destination.h"
#include "support/backend/support_live_chat_model.h"
#include "fixtures/support_mock_service.h"

#include <QtTest>

Q_DECLARE_METATYPE(SupportLiveChatAvailability)

namespace {

const QString kChatStatePath = QStringLiteral("/api/live-chat/state");

// A model on the mock with a test clock and a connectivity answer chosen by the test.
struct LiveChatRig {
  SupportMockService mock;
  TestScheduler scheduler;
  bool disconnected = false;
  int probes = 0;
  std::unique_ptr<SupportLiveChatModel> model;

  QObject watcher;  // stands for a view that shows the chat

  void make(bool watched = true) {
    model = std::make_unique<SupportLiveChatModel>(mock.configuration, mock.standard, scheduler,
                                                   [this](std::function<void(bool)> done) {
                                                     ++probes;
                                                     done(disconnected);
                                                   });
    if (watched) model->setWatched(&watcher, true);
  }
  int requests() const { return mock.server.requestCount(kChatStatePath); }
  // Runs the clock's due work until `count` state requests were answered and applied.
  bool answered(int count, QSignalSpy& spy) {
    return QTest::qWaitFor([&] {
      scheduler.runPending();
      return mock.server.requestCount(kChatStatePath) >= count && spy.count() >= count;
    }, 20000);
  }
};

}  // namespace

class TestSupportLiveChatModel : public QObject {
  Q_OBJECT
 private slots:
  void init() { QUILLORA_REQUIRE_TLS(); }

  void repliesSetTheAvailability_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("disconnected");
    QTest::addColumn<SupportLiveChatAvailability>("expected");
    QTest::addColumn<int>("probes");
    using A = SupportLiveChatAvailability;
    // Each row follows a first reply that made the chat online.
    QTest::newRow("available") << 200 << QByteArray(R"({"availability":"available"})") << false << A::online << 0;
    QTest::newRow("offline") << 200 << QByteArray(R"({"availability":"offline"})") << false << A::offline << 0;
    QTest::newRow("case differs") << 200 << QByteArray(R"({"availability":"Available"})") << false << A::suppressed << 0;
    QTest::newRow("hidden wins") << 200 << QByteArray(R"({"availability":"available","hidden":true})") << false
                                 << A::suppressed << 0;
    QTest::newRow("other text") << 200 << QByteArray(R"({"availability":"busy"})") << false << A::suppressed << 0;
    QTest::newRow("absent keeps") << 200 << QByteArray(R"({"hidden":false})") << false << A::online << 0;
    QTest::newRow("null keeps") << 200 << QByteArray(R"({"availability":null})") << false << A::online << 0;
    QTest::newRow("2xx not JSON keeps") << 204 << QByteArray("<html>ok</html>") << false << A::online << 0;
    QTest::newRow("500 online path") << 500 << QByteArray(R"({"error":"down"})") << false << A::suppressed << 1;
    QTest::newRow("500 no path") << 500 << QByteArray("oops") << true << A::unknown << 1;
  }
  void repliesSetTheAvailability() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, disconnected);
    QFETCH(SupportLiveChatAvailability, expected);
    QFETCH(int, probes);
    LiveChatRig rig;
    rig.disconnected = disconnected;
    rig.mock.server.route(kChatStatePath, SupportMockService::json(200, QByteArray(R"({"availability":"available"})")));
    rig.make();
    QSignalSpy spy(rig.model.get(), &SupportLiveChatModel::availabilityChanged);
    QCOMPARE(rig.model->availability(), SupportLiveChatAvailability::suppressed);
    QCOMPARE(rig.model->windowTitle(), QString());
    QVERIFY(rig.answered(1, spy));
    QCOMPARE(rig.model->availability(), SupportLiveChatAvailability::online);
    QCOMPARE(rig.model->windowTitle(), QStringLiteral("Live Chat"));

    rig.mock.server.route(kChatStatePath, SupportMockService::json(status, body));
    const int before = int(spy.count());
    rig.model->refresh();
    QVERIFY(QTest::qWaitFor([&] { return rig.mock.server.requestCount(kChatStatePath) >= 2; }, 20000));
    // A reply that keeps the value emits nothing: it has had a second to arrive.
    (void)QTest::qWaitFor([&] {
      rig.scheduler.runPending();
      return spy.count() > before;
    }, 1000);
    QCOMPARE(rig.model->availability(), expected);
    QCOMPARE(rig.probes, probes);
    QVERIFY(spy.count() <= before + 1);
  }

  void requestCarriesNoAccountAndPollsEveryFourSeconds() {
    LiveChatRig rig;
    rig.mock.tokens.storeSession(QStringLiteral("access-1"), QStringLiteral("refresh-1"), {});
    rig.mock.server.route(kChatStatePath, SupportMockService::json(200, QByteArray(R"({"availability":"offline"})")));
    rig.make();
    QSignalSpy spy(rig.model.get(), &SupportLiveChatModel::availabilityChanged);
    QVERIFY(rig.answered(1, spy));
    const auto request = rig.mock.server.requests(kChatStatePath).first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.body, QByteArray("{}"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(request.header("Accept"), QByteArray("application/json"));
    QCOMPARE(request.header("Origin"), rig.mock.server.origin().toUtf8());
    QCOMPARE(request.header("Referer"), rig.mock.server.origin().toUtf8() + '/');
    QVERIFY(request.header("Authorization").isEmpty());

    QObject secondView;
    rig.model->setWatched(&secondView, true);  // a second watcher adds no timer
    rig.scheduler.advance(3999);
    QTest::qWait(300);
    QCOMPARE(rig.mock.server.requestCount(kChatStatePath), 1);
    rig.scheduler.advance(1);
    QVERIFY(rig.answered(2, spy));
    rig.scheduler.advance(4000);
    QVERIFY(rig.answered(3, spy));
    QTest::qWait(300);
    QCOMPARE(rig.mock.server.requestCount(kChatStatePath), 3);
  }

  // Nothing is asked while no view shows the chat; watching asks at once and every 4 seconds;
  // once the last view is gone, nothing more.
  void pollsOnlyWhileWatched() {
    LiveChatRig rig;
    rig.mock.server.route(kChatStatePath, SupportMockService::json(200, QByteArray(R"({"availability":"offline"})")));
    rig.make(false);
    QSignalSpy spy(rig.model.get(), &SupportLiveChatModel::availabilityChanged);
    for (int second = 0; second < 30; ++second) rig.scheduler.advance(1000);
    QTest::qWait(300);
    QCOMPARE(rig.requests(), 0);

    auto view = std::make_unique<QObject>();
    rig.model->setWatched(view.get(), true);
    QVERIFY(rig.answered(1, spy));
    rig.scheduler.advance(SupportLiveChatModel::kPollIntervalMs);
    QVERIFY(rig.answered(2, spy));
    view.reset();  // the view went away without saying so
    QVERIFY(!rig.model->isWatched());
    for (int second = 0; second < 30; ++second) rig.scheduler.advance(1000);
    QTest::qWait(300);
    QCOMPARE(rig.requests(), 2);
  }

  // A service that takes 10 seconds to answer is never asked twice at once.
  void aSlowServiceIsAskedOneRequestAtATime() {
    LiveChatRig rig;
    LoopbackHttpServer::Response slow = SupportMockService::json(200, QByteArray(R"({"availability":"offline"})"));
    slow.delayMs = 10000;
    rig.mock.server.route(kChatStatePath, slow);
    rig.make();
    QTRY_COMPARE(rig.requests(), 1);
    for (int tick = 0; tick < 5; ++tick) {
      rig.scheduler.advance(SupportLiveChatModel::kPollIntervalMs);
      rig.model->refresh();
      QTest::qWait(200);
    }
    QVERIFY(rig.model->isRequestRunning());
    QCOMPARE(rig.requests(), 1);
  }

  void envelopeRoundTrip() {
    const auto envelope = SupportChatStateEnvelope::decode(R"({"availability":"offline","hidden":false,"extra":1})");
    QVERIFY(envelope);
    QCOMPARE(envelope->encode(), QByteArray(R"({"availability":"offline","hidden":false})"));
    QVERIFY(!SupportChatStateEnvelope::decode(R"({"hidden":"yes"})"));
    QVERIFY(!SupportChatStateEnvelope::decode("[1]"));
    QCOMPARE(SupportChatStateEnvelope::decode("{}")->encode(), QByteArray("{}"));
  }

  void destinationsFollowTheOrigin() {
    SupportMockService mock;
    QStringList addresses;
    for (SupportDestination destination : SupportDestinations::all())
      addresses << SupportDestinations::url(destination, mock.configuration).toString();
    const QString origin = mock.server.origin();
    QCOMPARE(addresses, QStringList({origin + "/knowledge-base", origin + "/contact", origin + "/ticket-status",
                                     origin + "/vulnerability-disclosure", origin + "/privacy", origin + "/terms"}));
  }
};

QUILLORA_TEST_MAIN(TestSupportLiveChatModel)
#include "test_support_live_chat_model.moc"
