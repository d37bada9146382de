// The actions on the private test session's bus, called the way scripts and desktop files call
// them: dbus-send with and without waiting for the answer.
#include "platform/testing/test_registry.h"

#include "app/shortcuts/quillora_actions_bus_service.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/test_scheduler.h"
#include "settings/store/app_settings.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QMetaMethod>
#include <QProcess>
#include <QScopeGuard>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

struct BusRig {
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  TestScheduler scheduler;
  AppSettings settings{*defaults, center, scheduler};
  QStringList calls;
  QuilloraAppIntents::Targets targets;

  BusRig() {
    targets.executeAction = [this](const QString& action) { calls << action; };
  }
};


}  // namespace

class QuilloraActionsBusSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QUILLORA_REQUIRE_SESSION(); }

  // With or without a mode, with or without waiting for the answer: each call takes one
  // screenshot, the one asked for.
  void takeScreenshotByEveryFormOfCall_data() {
    QTest::addColumn<bool>("waitForAnswer");
    QTest::addColumn<QStringList>("mode");
    QTest::addColumn<QString>("taken");
    QTest::newRow("answered, no mode") << true << QStringList{} << "screenshot_fullscreen";
    QTest::newRow("not answered, no mode") << false << QStringList{} << "screenshot_fullscreen";
    QTest::newRow("answered, selection") << true << QStringList{"string:selection"} << "screenshot_selection";
    QTest::newRow("not answered, selection") << false << QStringList{"string:selection"} << "screenshot_selection";
    QTest::newRow("not answered, unknown mode") << false << QStringList{"string:rm -rf"} << "";
  }
  void takeScreenshotByEveryFormOfCall() {
    QFETCH(bool, waitForAnswer);
    QFETCH(QStringList, mode);
    QFETCH(QString, taken);
    BusRig rig;
    QuilloraActionsBusService service(rig.settings, rig.targets);
    QDBusConnection bus = QDBusConnection::sessionBus();
    QVERIFY(service.publish(bus));
    QStringList arguments{"--session", "--dest=" + QuilloraActionsBusService::serviceName};
    if (waitForAnswer) arguments << "--print-reply";
    arguments << QuilloraActionsBusService::objectPath
              << QuilloraActionsBusService::interfaceName + QStringLiteral(".TakeScreenshot");
    arguments << mode;
    // The call is answered on this thread's event loop, so dbus-send runs beside it.
    QProcess send;
    send.setProcessChannelMode(QProcess::MergedChannels);
    send.start(QStringLiteral("/usr/bin/dbus-send"), arguments);
    QTRY_VERIFY_WITH_TIMEOUT(send.state() == QProcess::NotRunning, 10000);
    const QString printed = QString::fromUtf8(send.readAll()).trimmed();
    QCOMPARE(send.exitCode(), 0);
    QVERIFY2(!printed.contains("Error"), qPrintable(printed));
    if (taken.isEmpty()) {
      QTest::qWait(300);
      QVERIFY(rig.calls.isEmpty());
    } else {
      QTRY_COMPARE_WITH_TIMEOUT(rig.calls, QStringList{taken}, 5000);
    }
    bus.unregisterObject(QuilloraActionsBusService::objectPath);
    bus.unregisterService(QuilloraActionsBusService::serviceName);
  }

  // A copy that is leaving still holds the name while the desktop's dialog waits: a copy started
  // meanwhile queues for it and takes the actions from the moment the leaving one withdraws.
  void aLaterCopyTakesTheNameOnceTheLeavingOneWithdraws() {
    QDBusConnection leavingBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("leaving"));
    QDBusConnection nextBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("next"));
    const auto disconnect = qScopeGuard([] {
      QDBusConnection::disconnectFromBus(QStringLiteral("leaving"));
      QDBusConnection::disconnectFromBus(QStringLiteral("next"));
    });
    BusRig leavingRig, nextRig;
    QuilloraActionsBusService leaving(leavingRig.settings, leavingRig.targets);
    QuilloraActionsBusService next(nextRig.settings, nextRig.targets);
    QVERIFY(leaving.publish(leavingBus));
    QVERIFY(next.publish(nextBus));
    const auto owner = [&] { return nextBus.interface()->serviceOwner(QuilloraActionsBusService::serviceName).value(); };
    QCOMPARE(owner(), leavingBus.baseService());

    const auto call = [] {
      auto* gdbus = new QProcess;
      gdbus->start(QStringLiteral("gdbus"),
                   {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                    QuilloraActionsBusService::serviceName, QStringLiteral("--object-path"), QuilloraActionsBusService::objectPath,
                    QStringLiteral("--method"), QuilloraActionsBusService::interfaceName + QStringLiteral(".RunHotkeyAction"),
                    QStringLiteral("screenshot_selection")});
      QObject::connect(gdbus, &QProcess::finished, gdbus, &QObject::deleteLater);
    };
    call();
    QTRY_COMPARE_WITH_TIMEOUT(leavingRig.calls, QStringList{QStringLiteral("screenshot_selection")}, 5000);

    LogCapture log;
    leaving.withdraw(leavingBus);
    QTRY_COMPARE_WITH_TIMEOUT(owner(), nextBus.baseService(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(log.count(QStringLiteral("✅ App Shortcuts: the name ") + QuilloraActionsBusService::serviceName +
                                        QStringLiteral(" is ours now")),
                              1, 5000);
    call();
    QTRY_COMPARE_WITH_TIMEOUT(nextRig.calls, QStringList{QStringLiteral("screenshot_selection")}, 5000);
    QCOMPARE(leavingRig.calls.size(), 1);
    // Withdrawn, it takes nothing more, even when reached by a direct call to it.
    leaving.RunHotkeyAction(QStringLiteral("screenshot_selection"));
    QCOMPARE(leavingRig.calls.size(), 1);
    next.withdraw(nextBus);
  }

  // What a bus browser or a binding generator reads of the interface: every action the object
  // takes, each named once (the bus has no overloads), with the arguments it takes.
  void theInterfaceNamesEachActionOnce() {
    BusRig rig;
    QuilloraActionsBusService service(rig.settings, rig.targets);
    QDBusConnection bus = QDBusConnection::sessionBus();
    QVERIFY(service.publish(bus));
    QProcess introspect;
    introspect.start(QStringLiteral("gdbus"), {QStringLiteral("introspect"), QStringLiteral("--session"), QStringLiteral("--xml"),
                                               QStringLiteral("--dest"), QuilloraActionsBusService::serviceName,
                                               QStringLiteral("--object-path"), QuilloraActionsBusService::objectPath});
    QTRY_VERIFY_WITH_TIMEOUT(introspect.state() == QProcess::NotRunning, 10000);
    QCOMPARE(introspect.exitCode(), 0);

    QMultiMap<QString, QString> introspected;  // method → the signature of its arguments
    QXmlStreamReader xml(introspect.readAllStandardOutput());
    QString interface, method, signature;
    while (!xml.atEnd()) {
      xml.readNext();
      if (xml.isStartElement() && xml.name() == QLatin1String("interface"))
        interface = xml.attributes().value(QStringLiteral("name")).toString();
      if (interface != QuilloraActionsBusService::interfaceName) continue;
      if (xml.isStartElement() && xml.name() == QLatin1String("method")) {
        method = xml.attributes().value(QStringLiteral("name")).toString();
        signature.clear();
      } else if (xml.isStartElement() && xml.name() == QLatin1String("arg")) {
        signature += xml.attributes().value(QStringLiteral("type")).toString();
      } else if (xml.isEndElement() && xml.name() == QLatin1String("method")) {
        introspected.insert(method, signature);
      }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));

    // Every public slot is an action callable on the bus; the one-argument form is the one shown
    // where an action also takes none.
    QMap<QString, QString> callable;
    const QMetaObject* meta = service.metaObject();
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
      const QMetaMethod slot = meta->method(i);
      if (slot.methodType() != QMetaMethod::Slot || slot.access() != QMetaMethod::Public) continue;
      const QString name = QString::fromLatin1(slot.name());
      QString types;
      for (int p = 0; p < slot.parameterCount(); ++p) types += QLatin1Char('s');
      if (types.size() >= callable.value(name).size()) callable.insert(name, types);
    }
    QStringList twice;
    for (const QString& name : introspected.uniqueKeys())
      if (introspected.count(name) > 1) twice << name;
    QVERIFY2(twice.isEmpty(), qPrintable(twice.join(QLatin1Char(' '))));
    QMap<QString, QString> shown;
    for (auto it = introspected.cbegin(); it != introspected.cend(); ++it) shown.insert(it.key(), it.value());
    QCOMPARE(shown, callable);
    QCOMPARE(introspected.value(QStringLiteral("TakeScreenshot")), QStringLiteral("s"));
    bus.unregisterObject(QuilloraActionsBusService::objectPath);
    bus.unregisterService(QuilloraActionsBusService::serviceName);
  }
};

QUILLORA_TEST_MAIN(QuilloraActionsBusSessionTest)
#include "test_quillora_actions_bus_session.moc"
