#include "platform/testing/test_registry.h"
#include "notifications/capture_save_completion_feedback.h"

#include "platform/testing/log_capture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
                                           [&](const QStringList& paths, std::function<void(bool)> done) {
                                             requests.append(paths);
                                             done(true);
                                           });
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
    CaptureSaveCompletionFeedback feedback([] { return true; }, [&](const QStringList&, std::function<void(bool)>) { ++requests; });
    LogCapture log;
    feedback.reveal(empty ? QList<QUrl>{} : QList<QUrl>{QUrl::fromLocalFile(dir.filePath(QStringLiteral("gone.mov")))});
    QCOMPARE(requests, 0);
    QCOMPARE(log.count(kSkipLine), 1);
  }

  // With the setting on, a capture that no file manager shows is said once, naming it and where
  // it was saved; again only after a reveal was answered in between.
  void aRevealNothingAnswersIsSaidOnce() {
    QTemporaryDir dir;
    const QString a = touch(dir, QStringLiteral("a.png"));
    bool shows = false;
    QStringList told;
    CaptureSaveCompletionFeedback feedback(
        [] { return true; }, [&](const QStringList&, std::function<void(bool)> done) { done(shows); },
        [&](const QString& title, const QString& body) { told << title + QLatin1Char('|') + body; });
    feedback.reveal({QUrl::fromLocalFile(a)});
    feedback.reveal({QUrl::fromLocalFile(a)});
    const QString said = QStringLiteral("Cannot Show the Capture|No file manager could show a.png. It was saved in %1.")
                             .arg(QDir::toNativeSeparators(QFileInfo(a).absolutePath()));
    QCOMPARE(told, QStringList{said});
    shows = true;
    feedback.reveal({QUrl::fromLocalFile(a)});
    shows = false;
    feedback.reveal({QUrl::fromLocalFile(a)});
    QCOMPARE(told, (QStringList{said, said}));
  }

  void settingOffRevealsNothingAndSaysNothing() {
    QTemporaryDir dir;
    const QString a = touch(dir, QStringLiteral("a.png"));
    int requests = 0;
    CaptureSaveCompletionFeedback feedback([] { return false; }, [&](const QStringList&, std::function<void(bool)>) { ++requests; });
    LogCapture log;
    feedback.reveal({QUrl::fromLocalFile(a)});
    feedback.reveal({});
    QCOMPARE(requests, 0);
    QVERIFY(log.lines().isEmpty());
  }
};

QUILLORA_TEST_MAIN(CaptureSaveCompletionFeedbackTest)
#include "test_capture_save_completion_feedback.moc"
