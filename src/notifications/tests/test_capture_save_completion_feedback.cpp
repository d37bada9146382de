#include "platform/testing/test_registry.h"
#include "notifications/capture_save_completion_feedback.h"

#include "platform/testing/log_capture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString kSkipLine =
    QStringLiteral("⚠️ CaptureSaveCompletionFeedback: Skipping Finder reveal — saved file not found on disk");

QString touch(const QTemporaryDir& dir, const QString& name) {
  const QString path = dir.filePath(name);
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write("x");
  return path;
}
}  // namespace

class CaptureSaveCompletionFeedbackTest : public QObject {
  Q_OBJECT

 private slots:
  void revealsTheFilesThatStillExistInOneRequest() {
    QTemporaryDir dir;
    const QString a = touch(dir, QStringLiteral("a.png"));
    const QString b = touch(dir, QStringLiteral("b.png"));
    const QString c = touch(dir, QStringLiteral("c.png"));
    QFile::remove(b);
    QList<QStringList> requests;
    CaptureSaveCompletionFeedback feedback([] { return true; },
                                           [&](const QStringList& paths) { requests.append(paths); });
    LogCapture log;
    feedback.reveal({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b), QUrl::fromLocalFile(c)});
    QCOMPARE(requests, (QList<QStringList>{{a, c}}));
    QVERIFY(!log.contains(kSkipLine));
  }

  void nothingToRevealLogsOnce_data() {
    QTest::addColumn<bool>("empty");
    QTest::newRow("empty list") << true;
    QTest::newRow("every file gone") << false;
  }
  void nothingToRevealLogsOnce() {
    QFETCH(bool, empty);
    QTemporaryDir dir;
    int requests = 0;
    CaptureSaveCompletionFeedback feedback([] { return true; }, [&](const QStringList&) { ++requests; });
    LogCapture log;
    feedback.reveal(empty ? QList<QUrl>{} : QList<QUrl>{QUrl::fromLocalFile(dir.filePath(QStringLiteral("gone.mov")))});
    QCOMPARE(requests, 0);
    QCOMPARE(log.count(kSkipLine), 1);
  }

  void settingOffRevealsNothingAndSaysNothing() {
    QTemporaryDir dir;
    const QString a = touch(dir, QStringLiteral("a.png"));
    int requests = 0;
    CaptureSaveCompletionFeedback feedback([] { return false; }, [&](const QStringList&) { ++requests; });
    LogCapture log;
    feedback.reveal({QUrl::fromLocalFile(a)});
    feedback.reveal({});
    QCOMPARE(requests, 0);
    QVERIFY(log.lines().isEmpty());
  }
};

QUILLORA_TEST_MAIN(CaptureSaveCompletionFeedbackTest)
#include "test_capture_save_completion_feedback.moc"
