// A sign-in return that the desktop opens with a second `quillora`: the copy hands the address
// over the single-instance socket, the running copy's delegate gives it to the sign-in flow, and
// the session is exchanged with the support site's stand-in and stored, its secrets never logged.

#include "platform/testing/test_registry.h"

#include "app/app_delegate.h"
#include "app/single_instance_manager.h"
#include "app/startup_hooks.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_environment.h"
#include "fixtures/support_account_rig.h"
#include "platform/testing/test_build_paths.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>

class SupportSignInHandoffSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void schemeReturnThroughASecondCopySignsIn() {
    QUILLORA_REQUIRE_SESSION();
    QUILLORA_REQUIRE_TLS();
    TestEnvironment::IsolatedHome home;
    QTemporaryDir runtime;
    SupportAccountRig rig;
    LogCapture log;
    const QString access = SupportAccountRig::accessToken(QStringLiteral("user-7"));
    const QString refresh = QStringLiteral("refresh-secret-7");
    QString verifier;
    rig.mock.server.handle(SupportAccountRig::kExchangePath, [&](const LoopbackHttpServer::Request& request) {
      verifier = SupportMockService::bodyOf(request).value(QStringLiteral("code_verifier")).toString();
      return SupportMockService::json(200, QJsonObject{{QStringLiteral("access_token"), access},
                                                       {QStringLiteral("refresh_token"), refresh},
                                                       {QStringLiteral("email"), QStringLiteral("grace@example.org")}});
    });

    StartupHooks hooks;
    hooks.handleSignInCallback = [&rig](const QUrl& url) { rig.flow().handleOpenURL(url); };
    SingleInstanceManager singleInstance(runtime.path(), rig.scheduler);
    AppDelegate delegate(hooks, singleInstance, rig.scheduler);
    delegate.applicationDidFinishLaunching({});
    QVERIFY(singleInstance.isFirstInstance());

    const std::optional<QUrl> signInPage = rig.flow().beginSignIn();
    QVERIFY(signInPage);
    const QString state = *rig.flow().pendingStateForTesting();
    const QString code = QStringLiteral("Zy-x_WvUtSrQpOnMlKjIhGfEdCbA9876");

    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    second.setProcessEnvironment(environment);
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(testBuildPath(QUILLORA_EXECUTABLE),
                 {QStringLiteral("quillora://auth?code=%1&state=%2").arg(code, state)});
    QVERIFY(second.waitForStarted(10000));
    // The running copy must answer while the second one waits: keep this thread's loop turning.
    QVERIFY(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 30000));
    const QString secondLog = QString::fromUtf8(second.readAll());
    QVERIFY2(second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0, qPrintable(secondLog));

    QVERIFY(rig.settle([&] { return rig.mock.server.requestCount(SupportAccountRig::kPresencePath) > 0; }));
    const auto exchanges = rig.mock.server.requests(SupportAccountRig::kExchangePath);
    QCOMPARE(exchanges.size(), 1);
    QCOMPARE(exchanges.first().method, QByteArray("POST"));
    QCOMPARE(SupportMockService::bodyOf(exchanges.first()).keys(),
             (QStringList{QStringLiteral("code"), QStringLiteral("code_verifier"), QStringLiteral("state")}));
    QVERIFY(log.hasLine(QStringLiteral("[Quillora SignIn] session stored=yes")));
    const QStringList paths = rig.requestPaths();
    const qsizetype exchangeAt = paths.indexOf(SupportAccountRig::kExchangePath);
    QCOMPARE(paths.mid(exchangeAt + 1, 3), (QStringList{SupportAccountRig::ticketPath(), SupportAccountRig::kAdminPath,
                                                        SupportAccountRig::kPresencePath}));
    QCOMPARE(rig.mock.defaults->stringOr(QStringLiteral("SupportAccountEmail"), {}), QStringLiteral("grace@example.org"));
    for (const QString& secret : {code, verifier, state, access, refresh}) {
      QVERIFY(!secret.isEmpty());
      for (const QString& line : log.lines()) QVERIFY2(!line.contains(secret), qPrintable(line));
      QVERIFY(!secondLog.contains(secret));
    }
  }
};

QUILLORA_TEST_MAIN(SupportSignInHandoffSessionTest)
#include "test_support_sign_in_handoff_session.moc"
