// The command-line probe end to end: a real settings file in a folder, writes from the command
// line, notifications read back from its output.

#include "platform/testing/test_registry.h"
#include "platform/testing/test_build_paths.h"
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct ProbeRun {
  int exitCode = -1;
  QStringList lines;
  QStringList posted() const {
    QStringList names;
    for (const QString& line : lines)
      if (line.startsWith("posted: ")) names << line.mid(8);
    return names;
  }
};

ProbeRun runProbe(const QString& folder, const QStringList& args) {
  QProcess probe;
  probe.setProcessChannelMode(QProcess::SeparateChannels);
  probe.start(testBuildPath(SETTINGS_PROBE_PATH), QStringList{folder} + args);
  ProbeRun run;
  if (!probe.waitForFinished(30000)) {
    probe.kill();
    probe.waitForFinished(5000);
    return run;
  }
  run.exitCode = probe.exitCode();
  run.lines = QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  return run;
}

}  // namespace

class SettingsProbeTest : public QObject {
  Q_OBJECT

 private slots:
  void firstLaunchThenNormalisedWrites() {
    QTemporaryDir folder;
    const ProbeRun run = runProbe(folder.path(), {"recordingOverlayWidth=1000", "ScreenshotFormat= jpg ",
                                                  "recordingFormat=avi"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines, QStringList({
                            "loading " + folder.path(),
                            "posted: RecordingConfigChanged",
                            "posted: AppSettingsChanged",
                            "write: recordingOverlayWidth = \"1000\"",
                            "posted: RecordingOverlaySizeChanged",
                            "stored: RecordingOverlayWidth = 480",
                            "write: screenshotFormat = \" jpg \"",
                            "stored: ScreenshotFormat = \"JPEG\"",
                            "write: recordingFormat = \"avi\"",
                            "stored: RecordingFormat = \"mov_h264\"",
                        }));
    // Relaunch over the same folder: what was stored comes back and nothing is corrected.
    const ProbeRun again = runProbe(folder.path(), {});
    QCOMPARE(again.exitCode, 0);
    QVERIFY(again.posted().isEmpty());
  }

  void engineChangeRefusedWhileRecording() {
    QTemporaryDir folder;
    const ProbeRun run = runProbe(folder.path(), {"--recording-active", "RecordingEngine=appcore"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.lines.contains(
        "posted: RecordingEngineChangeBlocked reason=\"Active engine must be stopped before changing engines\""));
    QVERIFY(run.lines.contains(
        "alert: Cannot Change Engine | Please stop all active recordings and close the CameraCore window before "
        "changing engines."));
    QCOMPARE(run.lines.last(), QString("stored: RecordingEngine = <absent>"));
  }

  void badInputIsReportedAndLosesNothing() {
    QTemporaryDir folder;
    const ProbeRun run = runProbe(folder.path(), {"recordingQuality=High", "noSuchSetting=1",
                                                  "recordingOverlayHeight=tall"});
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.lines.contains("error: no setting named 'noSuchSetting'"));
    QVERIFY(run.lines.contains("error: recordingOverlayHeight cannot hold 'tall'"));
    QVERIFY(run.lines.contains("stored: RecordingQuality = \"High\""));
  }
};

QUILLORA_TEST_MAIN(SettingsProbeTest)
#include "test_settings_probe.moc"
