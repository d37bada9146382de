#include "platform/testing/test_registry.h"
#include "platform/testing/test_build_paths.h"

#include <QProcess>
#include <QTest>

// The front end is what a caller waits on for every rectangle still: it must start without
// loading the toolkit (or anything the application links), and it must still reach the toolkit
// helper for the rest.
class ScreencaptureFrontTest : public QObject {
  Q_OBJECT
 private slots:
  void frontEndLinksNoToolkit() {
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), testBuildPath(QUILLORA_SCREENCAPTURE_TOOL)});
    QVERIFY(readelf.waitForFinished(10000));
    const QByteArray dynamic = readelf.readAllStandardOutput();
    QVERIFY(dynamic.contains("libxcb.so"));
    for (const char* heavy : {"libQt6", "libav", "libpulse", "libsystemd"})
      QVERIFY2(!dynamic.contains(heavy), heavy);
  }

  void usageErrorsAndHandOverFailures() {
    QProcess tool;
    tool.start(testBuildPath(QUILLORA_SCREENCAPTURE_TOOL), {QStringLiteral("-q"), QStringLiteral("a.png")});
    QVERIFY(tool.waitForFinished(10000));
    QCOMPARE(tool.exitCode(), 1);
    QVERIFY(tool.readAllStandardError().contains("unknown option: -q"));

    // Without a display the toolkit helper is reached and says so itself.
    QProcess helper;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    helper.setProcessEnvironment(environment);
    helper.start(testBuildPath(QUILLORA_SCREENCAPTURE_TOOL), {QStringLiteral("-l"), QStringLiteral("5"), QStringLiteral("w.png")});
    QVERIFY(helper.waitForFinished(10000));
    QCOMPARE(helper.exitCode(), 1);
    QVERIFY(helper.readAllStandardError().contains("no X display"));
  }
};

QUILLORA_TEST_MAIN(ScreencaptureFrontTest)
#include "test_screencapture_front.moc"
