#include "platform/testing/test_registry.h"

#include "platform/desktop/workspace_notices.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/test_windows.h"
#include "recording/manager/tests/fixtures/recording_manager_rig.h"

#include <QtTest>

class TestRecordingManagerWorkspaceSession : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    WorkspaceNotices::start();
  }

  void activatingAnotherClientWhileRecordingPausesExclusionScanning() {
    RecordingManagerRig rig;
    QStringList posted;
    for (const char* name : {"PauseExclusionScanning", "ResumeExclusionScanning"})
      rig.center.addObserver(QString::fromLatin1(name),
                             [&posted, name](const Notification& n) {
                               posted << QString::fromLatin1(name) + QLatin1Char(' ') +
                                             n.userInfo.value(QStringLiteral("bundleID")).toString();
                             });
    rig.env.workspaceCenter = &WorkspaceNotices::center();
    rig.env.bundleIdentifierOfProcess = [](qint32 pid) -> std::optional<QString> {
      return QStringLiteral("test.process.%1").arg(pid);
    };
    rig.reinstall();
    TestWindows helpers;
    QVERIFY(helpers.start({QStringLiteral("Workspace Other:workspaceother:300x200:808080")}));
    const TestWindows::Window other = helpers.windows.first();
    rig.center.post(QStringLiteral("MobilityCoreStateChanged"), QVariant::fromValue(MobilityCoreState::recording));
    QVERIFY(rig.manager->isRecording());

    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QString::number(other.id)});
    QTRY_VERIFY_WITH_TIMEOUT((rig.scheduler.runPending(), !posted.isEmpty()), 5000);
    const QString expected = QStringLiteral("PauseExclusionScanning test.process.%1").arg(other.pid);
    QVERIFY2(posted.contains(expected), qPrintable(posted.join(", ")));
    rig.scheduler.advance(3000);
    QVERIFY(posted.contains(QStringLiteral("ResumeExclusionScanning ")));
  }
};

QUILLORA_TEST_MAIN(TestRecordingManagerWorkspaceSession)
#include "test_recording_manager_workspace_session.moc"
