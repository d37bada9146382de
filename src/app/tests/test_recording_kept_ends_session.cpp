// Kept parts of recordings that ended badly, driven through the running application with the
// microphone on: the disk that fills (and has room again for the rewrite, or not), the run that
// was killed and recovered at the next launch, the logout's SIGTERM (also during a pause).
// Whatever was kept ends its picture and its sound together, within 25 ms (the sound encoder's
// last frame of 21 ms is not cut to the sound's end). QUILLORA_ROUNDS repeats each.
#include "platform/testing/test_registry.h"

#include "app/tests/fixtures/recording_fault_tools.h"

namespace {

// |sound end - picture end| of the one movie in Videos, in ms; -1 when there is none or no sound.
double soundPictureGapMs(QString* detail) {
  const QStringList movies = faultMovies();
  if (movies.size() != 1) {
    *detail = QStringLiteral("%1 movies").arg(movies.size());
    return -1;
  }
  QString error;
  const QList<double> ends = MediaTools::streamEnds(movies.first(), &error);
  if (ends.size() < 2) {
    *detail = QStringLiteral("%1 streams %2").arg(ends.size()).arg(error);
    return -1;
  }
  *detail = QStringLiteral("picture %1 s, sound %2 s, %3").arg(ends[0], 0, 'f', 4).arg(ends[1], 0, 'f', 4)
                .arg(MediaTools::hasTopLevelBox(movies.first(), "moof") ? QStringLiteral("fragmented") : QStringLiteral("plain"));
  return std::abs(ends[1] - ends[0]) * 1000.0;
}

int rounds() { return qEnvironmentVariableIsSet("QUILLORA_ROUNDS") ? qEnvironmentVariableIntValue("QUILLORA_ROUNDS") : 1; }

}  // namespace

class RecordingKeptEndsSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    if (!MediaTools::pactl({QStringLiteral("info")})) QSKIP("no PulseAudio");
  }

  void keptPartsEndTogether_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("fault");
    for (const QString& fault : {QStringLiteral("full disk"), QStringLiteral("full disk, room again"), QStringLiteral("SIGKILL"), QStringLiteral("SIGTERM"), QStringLiteral("SIGTERM in a pause")}) {
      QTest::addRow("screen engine, %s", qPrintable(fault)) << QStringLiteral("sc") << QStringLiteral("MobilityCore") << fault;
      QTest::addRow("AppCore, %s", qPrintable(fault)) << QStringLiteral("appcore") << QStringLiteral("AppCore") << fault;
    }
  }
  void keptPartsEndTogether() {
    QFETCH(QString, engine);
    QFETCH(QString, label);
    QFETCH(QString, fault);
    QStringList lines;
    bool allOk = true;
    for (int round = 0; round < rounds(); ++round) {
      TestEnvironment::IsolatedHome home;
      faultSeed(engine, true);
      std::optional<TmpfsMount> disk;
      if (fault.startsWith(QStringLiteral("full disk"))) {
        disk.emplace(faultVideos(), 640LL * 1024 * 1024);
        if (!disk->isMounted()) QSKIP(qPrintable(disk->error()));
      }
      QString writerLog;
      {
        QuilloraAppProcess app;
        QVERIFY2(faultStartRecording(app, label), qPrintable(app.log()));
        app.pump(2500);
        if (disk) {
          QVERIFY(disk->fill());
          if (fault == QStringLiteral("full disk, room again")) {
            QVERIFY2(app.waitForLine(QStringLiteral("❌ MovieWriter: writing failed: No space left on device"), 20000),
                     qPrintable(app.log()));
            disk->release();
          }
          QVERIFY2(app.waitForLine(QStringLiteral("📢 Notification sent: Recording Failed"), 20000), qPrintable(app.log()));
          app.pump(500);
          app.stop();
        } else if (fault == QStringLiteral("SIGKILL")) {
          QVERIFY(faultKillOnceFragmentsAreOnDisk(app));
        } else {
          if (fault == QStringLiteral("SIGTERM in a pause")) {
            faultHotKey(QStringLiteral("super+shift+p"));
            app.pump(900 + 13 * round);
          }
          QVERIFY(::kill(pid_t(app.processId()), SIGTERM) == 0);
          QVERIFY2(app.waitForExit(15000), qPrintable(app.log()));
        }
        writerLog = app.log();
      }
      if (fault == QStringLiteral("SIGKILL")) {
        QuilloraAppProcess app;
        QVERIFY2(app.waitForLine(QStringLiteral("🗂️ Listed a recording a run that ended early left behind: ")),
                 qPrintable(app.log()));
        app.stop();
      }
      QString detail;
      const double gap = soundPictureGapMs(&detail);
      lines << QStringLiteral("round %1: gap %2 ms (%3)").arg(round + 1).arg(gap, 0, 'f', 1).arg(detail);
      qInfo("%s %s %s", qPrintable(label), qPrintable(fault), qPrintable(lines.last()));
      if (gap < 0 || gap > 25.0) {
        allOk = false;
        // What the writer did with the failed part tells which way the kept movie went.
        for (const QString& line : writerLog.split(QLatin1Char('\n')))
          if (line.contains(QStringLiteral("MovieWriter")) || line.contains(QStringLiteral("salvage"), Qt::CaseInsensitive))
            qInfo("%s", qPrintable(line));
      }
    }
    QVERIFY2(allOk, qPrintable(lines.join(QStringLiteral("; "))));
  }
};

QUILLORA_TEST_MAIN(RecordingKeptEndsSessionTest)
#include "test_recording_kept_ends_session.moc"
