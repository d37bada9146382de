#include "platform/testing/test_registry.h"
#include "platform/foundation/subsystem_diagnostics_buffer.h"

#include <QRegularExpression>
#include <QThread>
#include <QTimeZone>
#include <QtTest>

using Level = SubsystemDiagnosticsBuffer::Level;

namespace {
const QString kStamp = QStringLiteral(R"(\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ\])");
}

class TestSubsystemDiagnosticsBuffer : public QObject {
  Q_OBJECT

 private slots:
  void entryFirstLineFormat_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("word");
    QTest::newRow("debug") << int(Level::debug) << "debug";
    QTest::newRow("info") << int(Level::info) << "info";
    QTest::newRow("warning") << int(Level::warning) << "warning";
    QTest::newRow("error") << int(Level::error) << "error";
  }
  void entryFirstLineFormat() {
    QFETCH(int, level);
    QFETCH(QString, word);
    SubsystemDiagnosticsBuffer buffer(10);
    buffer.beginSession(QStringLiteral("m"));
    buffer.append(Level(level), QStringLiteral("write.ok"), QStringLiteral("saved  [x] 100%"));
    const QStringList lines = buffer.lines();
    QCOMPARE(lines.size(), 2);
    const QRegularExpression shape(QStringLiteral("^%1 \\[%2\\] \\[write\\.ok\\] saved  \\[x\\] 100%$").arg(kStamp, word));
    QVERIFY2(shape.match(lines.at(1)).hasMatch(), qPrintable(lines.at(1)));
  }

  void formatEntryUsesUtcWholeSeconds() {
    const QDateTime t(QDate(2026, 12, 15), QTime(12, 42, 25, 987), QTimeZone(3600));
    QCOMPARE(SubsystemDiagnosticsBuffer::formatEntry(t, Level::info, "e", "m"),
             QStringLiteral("[2026-12-15T11:42:25Z] [info] [e] m"));
  }

  void detailLines_data() {
    QTest::addColumn<QString>("details");
    QTest::addColumn<QStringList>("following");
    QTest::newRow("none") << QString() << QStringList();
    QTest::newRow("single") << "/tmp/a.png" << QStringList{"    /tmp/a.png"};
    QTest::newRow("blank line and trailing feed")
        << "a\n\nb\n" << QStringList{"    a", "    ", "    b", "    "};
    QTest::newRow("crlf is not a split point") << "a\r\nb\nc" << QStringList{"    a\r\nb", "    c"};
    QTest::newRow("leading feed") << "\nx" << QStringList{"    ", "    x"};
  }
  void detailLines() {
    QFETCH(QString, details);
    QFETCH(QStringList, following);
    SubsystemDiagnosticsBuffer buffer(10);
    buffer.beginSession(QStringLiteral("m"));
    buffer.append(Level::error, QStringLiteral("ev"), QStringLiteral("msg"), details);
    QCOMPARE(buffer.lines().size(), 2);  // one entry however many physical lines
    QStringList physical = buffer.lines().at(1).split(QLatin1Char('\n'));
    // A CR-LF stays inside its piece, so rejoin what the plain split cut apart.
    for (int i = physical.size() - 1; i > 0; --i) {
      if (physical.at(i - 1).endsWith(QLatin1Char('\r'))) {
        physical[i - 1] += QLatin1Char('\n') + physical.at(i);
        physical.removeAt(i);
      }
    }
    QVERIFY(physical.first().endsWith(QStringLiteral("[error] [ev] msg")));
    QCOMPARE(physical.mid(1), following);
  }

  void markers_data() {
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("beginText");
    QTest::addColumn<QString>("endText");
    QTest::newRow("bare") << QString() << "Screenshot capture started" << "Screenshot capture finished";
    QTest::newRow("with detail") << "x" << QStringLiteral("Screenshot capture started \u2014 x")
                                 << QStringLiteral("Screenshot capture finished \u2014 x");
  }
  void markers() {
    QFETCH(QString, detail);
    QFETCH(QString, beginText);
    QFETCH(QString, endText);
    SubsystemDiagnosticsBuffer::beginScreenshotCapture(detail);
    QStringList lines = SubsystemDiagnosticsBuffer::screenshot().lines();
    QCOMPARE(lines.size(), 1);
    QVERIFY2(QRegularExpression(QStringLiteral("^%1 \\[info\\] \\[session\\.begin\\] ").arg(kStamp) +
                                QRegularExpression::escape(beginText) + "$")
                 .match(lines.first())
                 .hasMatch(),
             qPrintable(lines.first()));
    SubsystemDiagnosticsBuffer::endScreenshotCapture(detail);
    lines = SubsystemDiagnosticsBuffer::screenshot().lines();
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.last().endsWith(QStringLiteral("[info] [session.end] ") + endText));
  }

  void appendOutsideSessionLeavesNoTrace() {
    SubsystemDiagnosticsBuffer buffer(10);
    buffer.append(Level::info, "a", "before any begin");
    QVERIFY(buffer.lines().isEmpty());
    buffer.endSession(QStringLiteral("end on closed"));  // writes nothing
    QVERIFY(buffer.lines().isEmpty());
    QVERIFY(!buffer.isSessionActive());

    buffer.beginSession(QStringLiteral("begin"));
    buffer.append(Level::info, "a", "inside");
    buffer.endSession(QStringLiteral("end"));
    buffer.append(Level::info, "a", "after end");
    buffer.endSession(QStringLiteral("second end"));
    const QStringList lines = buffer.lines();
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines.at(1).endsWith(QStringLiteral("inside")));
    QVERIFY(lines.at(2).endsWith(QStringLiteral("[session.end] end")));

    buffer.beginSession(QStringLiteral("next"));  // the previous session's entries go
    QCOMPARE(buffer.lines().size(), 1);
  }

  void capacityKeepsNewestEntries() {
    SubsystemDiagnosticsBuffer& shot = SubsystemDiagnosticsBuffer::screenshot();
    QCOMPARE(shot.capacity(), 1200);
    SubsystemDiagnosticsBuffer::beginScreenshotCapture();
    for (int i = 0; i < 1200; ++i) shot.append(Level::debug, "n", QString::number(i));
    const QStringList lines = shot.lines();
    QCOMPARE(lines.size(), 1200);
    QVERIFY(lines.first().endsWith(QStringLiteral("[n] 0")));  // the begin marker is gone
    QVERIFY(lines.last().endsWith(QStringLiteral("[n] 1199")));
  }

  void sharedBuffersAreIndependent() {
    QCOMPARE(SubsystemDiagnosticsBuffer::mobilityCore().capacity(), 2000);
    QCOMPARE(SubsystemDiagnosticsBuffer::appCore().capacity(), 2000);
    QCOMPARE(SubsystemDiagnosticsBuffer::cameraCore().capacity(), 1500);
    QCOMPARE(SubsystemDiagnosticsBuffer::mediaStudioBatch().capacity(), 1500);
    QCOMPARE(SubsystemDiagnosticsBuffer::singleFileConverter().capacity(), 1500);

    SubsystemDiagnosticsBuffer::beginAppCoreSession();
    SubsystemDiagnosticsBuffer::appCore().append(Level::info, "a", "kept");
    SubsystemDiagnosticsBuffer::beginMobilityCoreSession(QStringLiteral("sc"));
    QCOMPARE(SubsystemDiagnosticsBuffer::appCore().lines().size(), 2);
    // The stop paths end both engine sessions; the second end finds nothing open.
    SubsystemDiagnosticsBuffer::endMobilityCoreSession(QStringLiteral("success"));
    SubsystemDiagnosticsBuffer::endMobilityCoreSession(QStringLiteral("again"));
    const QStringList mc = SubsystemDiagnosticsBuffer::mobilityCore().lines();
    QCOMPARE(mc.size(), 2);
    QVERIFY(mc.last().endsWith(QStringLiteral("MobilityCore session ended \u2014 success")));
    SubsystemDiagnosticsBuffer::endAppCoreSession();
    QVERIFY(SubsystemDiagnosticsBuffer::appCore().lines().last().endsWith(QStringLiteral("AppCore session ended")));

    SubsystemDiagnosticsBuffer::beginCameraCoreSession();
    SubsystemDiagnosticsBuffer::beginMediaStudioBatchSession();
    SubsystemDiagnosticsBuffer::beginConverterSession(QStringLiteral("webp"));
    QVERIFY(SubsystemDiagnosticsBuffer::cameraCore().lines().first().endsWith("CameraCore session started"));
    QVERIFY(SubsystemDiagnosticsBuffer::mediaStudioBatch().lines().first().endsWith("Media Studio Batch session started"));
    QVERIFY(SubsystemDiagnosticsBuffer::singleFileConverter().lines().first().endsWith(
        QStringLiteral("Single-file converter session started \u2014 webp")));
  }

  void appendsFromManyThreadsAreAllKept() {
    SubsystemDiagnosticsBuffer buffer(5000);
    buffer.beginSession(QStringLiteral("m"));
    QList<QThread*> threads;
    for (int t = 0; t < 4; ++t) {
      threads.append(QThread::create([&buffer] {
        for (int i = 0; i < 500; ++i) buffer.append(Level::debug, "t", "x", "a\nb");
      }));
      threads.last()->start();
    }
    for (QThread* thread : threads) {
      QVERIFY(thread->wait(10000));
      delete thread;
    }
    QCOMPARE(buffer.lines().size(), 2001);
  }
};

QUILLORA_TEST_MAIN(TestSubsystemDiagnosticsBuffer)
#include "test_subsystem_diagnostics_buffer.moc"
