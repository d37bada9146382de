// Quit Quillora from its tray menu while an update it was asked to save still downloads: the
// download is stopped and its hidden staging file is gone from Downloads once the process has
// left. The update is offered by a loopback service and checked for from the tray menu, as a
// user would; the archive comes at a steady pace, so the quit lands mid-transfer.
#include "platform/testing/test_registry.h"

#include "app/tests/quillora_app_process.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/loopback_http_server.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/tray_host.h"
#include "support/backend/support_service_configuration.h"
#include "support/updates/tests/fixtures/streaming_tls_server.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

QString downloadsFolder() { return QDir::home().filePath(QStringLiteral("Downloads")); }

// Every entry of Downloads, hidden ones included.
QStringList downloadsEntries() {
  return QDir(downloadsFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Opens the tray menu and picks the item `upPresses` from its end with the keyboard.
bool pickFromTheTrayMenu(int upPresses) {
  std::optional<QPoint> icon;
  QElapsedTimer waited;
  waited.start();
  while (!(icon = TrayHost::iconCentre(QStringLiteral("Quillora"))) && waited.elapsed() < 15000) QTest::qWait(100);
  if (!icon || !TrayHost::openMenu(*icon, QStringLiteral("Quillora"))) return false;
  QStringList keys{QStringLiteral("key")};
  for (int i = 0; i < upPresses; ++i) keys << QStringLiteral("Up");
  keys << QStringLiteral("Return");
  SessionTools::output(QStringLiteral("xdotool"), keys);
  return true;
}

// Reads the application's lines for `ms` while this process's own loop serves the update service.
void serveFor(QuilloraAppProcess& app, int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    app.pump(20);
  }
}

// The application's lines about updates, its tray menu and its quit, for failure messages.
QString updateLines(const QuilloraAppProcess& app) {
  QStringList lines;
  for (const QString& line : app.log().split(QLatin1Char('\n')))
    if (line.contains(QLatin1String("pdate")) || line.contains(QLatin1String("Quit")) || line.contains(QLatin1String("menu")) ||
        line.contains(QLatin1String("ertificate")) || line.contains(QLatin1String("Alert")))
      lines << line;
  return lines.join(QLatin1Char('\n'));
}

}  // namespace

class UpdateDownloadQuitSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    if (!LoopbackHttpServer::tlsAvailable()) QSKIP("needs the test session's certificates");
    if (TrayHost::executable().isEmpty()) QSKIP("trayer is not installed (scripts/bootstrap)");
    if (::geteuid() != 0) QSKIP("trusting the session's certificates in the application's own mount namespace needs root");
  }

  void theTraysQuitMidDownloadLeavesNothingInDownloads() {
    TestEnvironment::IsolatedHome home;
    QVERIFY(QDir().mkpath(downloadsFolder()));
    StreamingTlsServer archive;
    const int port = archive.start(256, true, 200, -1, QStringLiteral("paced"));  // 8 MiB a second
    QVERIFY2(port > 0, qPrintable(archive.error()));
    LoopbackHttpServer service(LoopbackHttpServer::Transport::tls);
    LoopbackHttpServer::Response offer;
    offer.contentType = "application/json";
    offer.body = QJsonDocument(QJsonObject{{"status", "update_available"},
                                           {"download_url", QStringLiteral("https://localhost:%1/Update-99.zip").arg(port)},
                                           {"version", "99.0"},
                                           {"sha256", QString(64, QLatin1Char('a'))}})
                     .toJson(QJsonDocument::Compact);
    service.route(QStringLiteral("/api/public/in/a1b2c3d4"), offer);
    {
      UserDefaults seed(UserDefaults::defaultDomain(), qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/quillora"));
      seed.set(SupportServiceConfiguration::kOriginKey, service.origin());
      seed.set(SupportServiceConfiguration::kUpdateIngestPathCodeKey, QStringLiteral("a1b2c3d4"));
      seed.set(SupportServiceConfiguration::kUpdateKeyKey, QStringLiteral("UpdateKeyForTests0123456789a"));
      QVERIFY(seed.synchronize());
    }
    TrayHost tray;
    QVERIFY(tray.start());
    // The application trusts the session's certificate authority as one of the system's: in a
    // mount namespace of its own, the system's certificate folder holds it alone.
    QTemporaryDir certificates;
    QVERIFY(certificates.isValid());
    const QString authority = qEnvironmentVariable("QUILLORA_TEST_TLS_CA");
    const QString hash = SessionTools::output(QStringLiteral("openssl"), {QStringLiteral("x509"), QStringLiteral("-noout"),
                                                                          QStringLiteral("-subject_hash"), QStringLiteral("-in"), authority})
                             .trimmed();
    QVERIFY2(!hash.isEmpty() && QFile::copy(authority, certificates.filePath(hash + QStringLiteral(".0"))), qPrintable(hash));
    QuilloraAppProcess app(QStringLiteral("unshare"),
                           {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"), QStringLiteral("--"),
                            QStringLiteral("sh"), QStringLiteral("-c"),
                            QStringLiteral("mount --bind \"$0\" /etc/ssl/certs && exec \"$1\""), certificates.path(),
                            testBuildPath(QUILLORA_EXECUTABLE)});
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete"), 60000), qPrintable(updateLines(app)));

    QVERIFY2(pickFromTheTrayMenu(2), qPrintable(TrayHost::windowTree()));  // Check for Updates
    QElapsedTimer waited;
    waited.start();
    while (service.requestCount(QStringLiteral("/api/public/in/a1b2c3d4")) == 0 && waited.elapsed() < 20000) serveFor(app, 100);
    QVERIFY2(service.requestCount(QStringLiteral("/api/public/in/a1b2c3d4")) == 1, qPrintable(updateLines(app)));
    // "An update is available.": Yes is its default button, pressed once the prompt has the keyboard.
    waited.restart();
    while (downloadsEntries().isEmpty() && waited.elapsed() < 30000) {
      serveFor(app, 1000);
      if (downloadsEntries().isEmpty())
        SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    }
    QVERIFY2(downloadsEntries().size() == 1, qPrintable(downloadsEntries().join(QLatin1Char(' ')) + updateLines(app)));
    QVERIFY(downloadsEntries().first().startsWith(QLatin1String(".Quillora-update.")));
    serveFor(app, 3000);  // well into the transfer: 256 MiB at 8 MiB a second
    QCOMPARE(downloadsEntries().size(), 1);

    QVERIFY2(pickFromTheTrayMenu(1), qPrintable(TrayHost::windowTree()));  // Quit Quillora
    QVERIFY2(app.waitForExit(30000), qPrintable(updateLines(app)));
    QTest::qWait(1000);
    QVERIFY2(downloadsEntries().isEmpty(), qPrintable(downloadsEntries().join(QLatin1Char('\n')) + QLatin1Char('\n') +
                                                      updateLines(app)));
  }
};

QUILLORA_TEST_MAIN(UpdateDownloadQuitSessionTest)
#include "test_update_download_quit_session.moc"
