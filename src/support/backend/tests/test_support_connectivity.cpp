// The connectivity check against NetworkManager's stand-in (python3-dbusmock's template) on a
// private bus used as the system bus: a connected and a disconnected computer, a state it
// cannot tell within the second, and the live-chat model telling a missing network from a
// failing service.

#include "platform/testing/test_registry.h"

#include "platform/testing/test_scheduler.h"
#include "support/backend/support_connectivity.h"
#include "support/backend/support_live_chat_model.h"
#include "fixtures/support_mock_service.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QFileInfo>
#include <QNetworkInformation>
#include <QProcess>
#include <QtTest>
#include <optional>

namespace {

// A bus of its own with the NetworkManager stand-in on it, both ended by their process ids.
class NetworkManagerStandIn {
 public:
  bool start() {
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/dbus-daemon")) || !QFileInfo::exists(QStringLiteral("/usr/bin/python3")))
      return false;
    m_bus.start(QStringLiteral("/usr/bin/dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                         QStringLiteral("--print-address=1")});
    if (!m_bus.waitForStarted(5000) || !m_bus.waitForReadyRead(5000)) return false;
    m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
    if (m_address.isEmpty()) return false;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_address);
    m_mock.setProcessEnvironment(environment);
    m_mock.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_mock.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"),
                                                      QStringLiteral("--template"), QStringLiteral("networkmanager")});
    if (!m_mock.waitForStarted(5000)) return false;
    m_control = QDBusConnection::connectToBus(m_address, QStringLiteral("quillora-nm-control"));
    return QTest::qWaitFor([&] {
      return m_control.isConnected() && m_control.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.NetworkManager"));
    }, 15000);
  }
  ~NetworkManagerStandIn() {
    QDBusConnection::disconnectFromBus(QStringLiteral("quillora-nm-control"));
    for (QProcess* process : {&m_mock, &m_bus}) {
      if (process->state() == QProcess::NotRunning) continue;
      process->terminate();
      if (!process->waitForFinished(5000)) process->kill();
    }
  }
  QString address() const { return m_address; }
  bool setState(uint state) {
    QDBusInterface mock(QStringLiteral("org.freedesktop.NetworkManager"), QStringLiteral("/org/freedesktop/NetworkManager"),
                        QStringLiteral("org.freedesktop.DBus.Mock"), m_control);
    const QDBusMessage reply = mock.call(QStringLiteral("SetGlobalConnectionState"), state);
    return reply.type() == QDBusMessage::ReplyMessage;
  }

 private:
  QProcess m_bus;
  QProcess m_mock;
  QString m_address;
  QDBusConnection m_control{QStringLiteral("none")};
};

constexpr uint kStateUnknown = 0;
constexpr uint kStateDisconnected = 20;
constexpr uint kStateConnectedGlobal = 70;

// One probe's answers as they arrived.
struct ProbeAnswers {
  QList<bool> answers;
  void ask(Scheduler& scheduler) {
    SupportConnectivity::isDisconnected([this](bool disconnected) { answers << disconnected; }, scheduler);
  }
};

bool reachabilityBecomes(QNetworkInformation::Reachability wanted) {
  return QTest::qWaitFor([&] {
    return QNetworkInformation::instance() && QNetworkInformation::instance()->reachability() == wanted;
  }, 15000);
}

}  // namespace

class TestSupportConnectivity : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    if (!m_networkManager.start()) QSKIP("needs dbus-daemon and python3-dbusmock");
    // Before anything of the process opens the system bus.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_networkManager.address().toUtf8());
  }

  void answersFromTheFirstReport() {
    TestScheduler scheduler;
    ProbeAnswers connected;
    connected.ask(scheduler);
    QVERIFY(QNetworkInformation::instance());
    QCOMPARE(QNetworkInformation::instance()->backendName(), QStringLiteral("networkmanager"));
    QVERIFY(QTest::qWaitFor([&] {
      scheduler.runPending();
      return !connected.answers.isEmpty();
    }, 5000));
    QCOMPARE(connected.answers, QList<bool>{false});

    QVERIFY(m_networkManager.setState(kStateDisconnected));
    QVERIFY(reachabilityBecomes(QNetworkInformation::Reachability::Disconnected));
    ProbeAnswers offline;
    offline.ask(scheduler);
    scheduler.runPending();  // at once: no waiting for the second
    QCOMPARE(offline.answers, QList<bool>{true});
  }

  void noReportWithinTheSecondAnswersFalseOnce() {
    TestScheduler scheduler;
    QVERIFY(m_networkManager.setState(kStateUnknown));
    QVERIFY(reachabilityBecomes(QNetworkInformation::Reachability::Unknown));
    ProbeAnswers probe;
    probe.ask(scheduler);
    scheduler.advance(999);
    QVERIFY(probe.answers.isEmpty());
    scheduler.advance(1);
    QCOMPARE(probe.answers, QList<bool>{false});
    // A report after the second changes nothing.
    QVERIFY(m_networkManager.setState(kStateDisconnected));
    QVERIFY(reachabilityBecomes(QNetworkInformation::Reachability::Disconnected));
    scheduler.advance(2000);
    QCOMPARE(probe.answers, QList<bool>{false});

    // A report within the second answers with it.
    QVERIFY(m_networkManager.setState(kStateUnknown));
    QVERIFY(reachabilityBecomes(QNetworkInformation::Reachability::Unknown));
    ProbeAnswers reported;
    reported.ask(scheduler);
    QVERIFY(m_networkManager.setState(kStateDisconnected));
    QVERIFY(QTest::qWaitFor([&] {
      scheduler.runPending();
      return !reported.answers.isEmpty();
    }, 5000));
    scheduler.advance(2000);
    QCOMPARE(reported.answers, QList<bool>{true});
  }

  void liveChatTellsAMissingNetworkFromAFailingService() {
    QUILLORA_REQUIRE_TLS();
    SupportMockService mock;
    mock.server.route(QStringLiteral("/api/live-chat/state"), SupportMockService::json(500, QByteArray(R"({"error":"x"})")));
    for (const auto& [state, expected] : {std::pair{kStateDisconnected, SupportLiveChatAvailability::unknown},
                                          std::pair{kStateConnectedGlobal, SupportLiveChatAvailability::suppressed}}) {
      QVERIFY(m_networkManager.setState(state));
      QVERIFY(reachabilityBecomes(state == kStateDisconnected ? QNetworkInformation::Reachability::Disconnected
                                                              : QNetworkInformation::Reachability::Online));
      TestScheduler scheduler;
      SupportLiveChatModel model(mock.configuration, mock.standard, scheduler, [&scheduler](std::function<void(bool)> done) {
        SupportConnectivity::isDisconnected(std::move(done), scheduler);
      });
      QSignalSpy changed(&model, &SupportLiveChatModel::availabilityChanged);
      QObject view;
      model.setWatched(&view, true);
      QVERIFY(QTest::qWaitFor([&] {
        scheduler.runPending();
        return !changed.isEmpty();
      }, 20000));
      QCOMPARE(model.availability(), expected);
    }
  }

 private:
  NetworkManagerStandIn m_networkManager;
};

QUILLORA_TEST_MAIN(TestSupportConnectivity)
#include "test_support_connectivity.moc"
