#include "platform/testing/test_registry.h"

#include "app/system/application_relauncher.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/recording_alert_presenter.h"

#include <QTemporaryDir>
#include <QtTest>

class ApplicationRelauncherTest : public QObject {
  Q_OBJECT

 private slots:
  void relaunchingStartsANewCopyOrExplains_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("heldBecause");  // empty: nothing holds the quit back
    QTest::addColumn<QString>("calls");        // lock and quit calls, in order
    QTest::addColumn<QString>("alert");        // empty: none
    QTest::newRow("started") << "/bin/true" << "" << "release terminate" << "";
    QTest::newRow("recording: refused, lock untouched")
        << "/bin/true" << "Recording in progress" << "" << "Quillora cannot quit right now: Recording in progress.";
    QTest::newRow("cannot be run: lock taken back") << "/nonexistent/quillora" << "" << "release acquire"
                                                    << "/nonexistent/quillora cannot be run.";
  }
  void relaunchingStartsANewCopyOrExplains() {
    QFETCH(QString, program);
    QFETCH(QString, heldBecause);
    QFETCH(QString, calls);
    QFETCH(QString, alert);
    RecordingAlertPresenter alerts;
    LogCapture log;
    QStringList seen;
    ApplicationRelauncher::Environment env;
    env.program = program;
    env.quitHeldBackBecause = [&]() -> std::optional<QString> {
      return heldBecause.isEmpty() ? std::nullopt : std::optional<QString>(heldBecause);
    };
    env.releaseLock = [&] { seen << "release"; };
    env.acquireLock = [&] { seen << "acquire"; };
    env.terminate = [&] { seen << "terminate"; };
    ApplicationRelauncher(env).relaunch();
    QCOMPARE(seen.join(' '), calls);
    if (alert.isEmpty()) {
      QVERIFY(alerts.alerts.isEmpty());
      return;
    }
    QCOMPARE(alerts.titles(), QStringList{"Could Not Restart Quillora"});
    QCOMPARE(alerts.alerts.first().message, alert);
    if (calls.contains("acquire"))
      QVERIFY(log.contains(QStringLiteral("❌ ApplicationRelauncher: failed to open new instance: ")));
  }
};

QUILLORA_TEST_MAIN(ApplicationRelauncherTest)
#include "test_application_relauncher.moc"
