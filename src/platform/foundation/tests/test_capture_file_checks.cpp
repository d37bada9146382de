#include "platform/testing/test_registry.h"
#include "platform/foundation/capture_file_checks.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class CaptureFileChecksTest : public QObject {
  Q_OBJECT

 private slots:
  void bySize_data() {
    QTest::addColumn<int>("size");  // -1: no file
    QTest::addColumn<bool>("hasContent");
    QTest::addColumn<bool>("usable");
    QTest::newRow("missing") << -1 << false << false;
    QTest::newRow("empty") << 0 << false << false;
    QTest::newRow("one byte") << 1 << true << false;
    QTest::newRow("2047 bytes") << 2047 << true << false;
    QTest::newRow("2048 bytes") << 2048 << true << true;
  }
  void bySize() {
    QFETCH(int, size);
    QFETCH(bool, hasContent);
    QFETCH(bool, usable);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("capture.mov"));
    if (size >= 0) {
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(QByteArray(size, 'x'));
    }
    QCOMPARE(fileHasContent(QUrl::fromLocalFile(path)), hasContent);
    QCOMPARE(recordingFileIsUsable(QUrl::fromLocalFile(path)), usable);
  }

  void aFolderIsNotACapture() {
    QTemporaryDir dir;
    QVERIFY(!fileHasContent(QUrl::fromLocalFile(dir.path())));
  }
};

QUILLORA_TEST_MAIN(CaptureFileChecksTest)
#include "test_capture_file_checks.moc"
