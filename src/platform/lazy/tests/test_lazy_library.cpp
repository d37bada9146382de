// Libraries linked through lazy stubs load at their first call, which then goes on exactly as a
// direct call would: every argument and result reaches its side, exceptions pass, concurrent first
// calls are safe, and a library that cannot be loaded ends the process naming it.
#include "platform/testing/test_registry.h"

#include "platform/testing/test_build_paths.h"

#include <QProcess>
#include <QtTest>

class LazyLibraryTest : public QObject {
  Q_OBJECT
 private slots:
  void theFirstCallLoadsTheLibraryAndGoesThrough_data() {
    QTest::addColumn<QString>("firstCall");
    for (const char* call : {"ints", "mix", "variadic", "quad", "callback", "string", "exception", "threads"})
      QTest::newRow(call) << QString::fromLatin1(call);
  }
  void theFirstCallLoadsTheLibraryAndGoesThrough() {
    QFETCH(QString, firstCall);
    QProcess probe;
    probe.start(testBuildPath(QUILLORA_LAZY_PROBE), {firstCall});
    QVERIFY(probe.waitForFinished(30000));
    const QString said = QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
    QVERIFY2(probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0,
             qPrintable(said + QString::fromUtf8(probe.readAllStandardError())));
    QCOMPARE(said, QStringLiteral("ok"));
  }

  void aLibraryThatCannotBeLoadedEndsTheProcessNamingIt() {
    QProcess probe;
    probe.start(testBuildPath(QUILLORA_LAZY_PROBE), {QStringLiteral("absent")});
    QVERIFY(probe.waitForFinished(30000));
    QCOMPARE(probe.exitStatus(), QProcess::CrashExit);
    QVERIFY(probe.readAllStandardOutput().isEmpty());
    const QString error = QString::fromUtf8(probe.readAllStandardError());
    QVERIFY2(error.contains(QStringLiteral("libquillora_lazy_absent.so could not be loaded")), qPrintable(error));
  }
};

QUILLORA_TEST_MAIN(LazyLibraryTest)
#include "test_lazy_library.moc"
