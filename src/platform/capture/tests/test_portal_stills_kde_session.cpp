// Stills on KDE's own portal: KWin with xdg-desktop-portal-kde, whose screenshot service writes
// its picture into Pictures under a name of the second it was taken (Screenshot_<date>_<time>.png)
// and never asks the user first. The pictures must be KWin's own, and nothing of them may stay
// behind on disk; a file that was there before the request is never ours to remove.
#include "platform/testing/test_registry.h"
#include "platform/capture/tests/compositor_stills.h"
#include "platform/capture/still_source.h"
#include "platform/capture/portal/desktop_screenshot_names.h"
#include "platform/capture/portal/desktop_screenshot_request.h"
#include "platform/capture/portal/portal_screenshot.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/wayland_session.h"

#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QMutex>
#include <QScopeGuard>
#include <QUrl>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <future>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

QString kdePicture(const QString& name) { return QDir::home().filePath(QStringLiteral("Pictures/") + name); }

bool saveOwnPicture(const QString& name) {
  QImage own(64, 48, QImage::Format_RGB32);
  own.fill(QColor(1, 2, 3));
  return own.save(kdePicture(name));
}

// Whether the portal's permission store has a screenshot entry for applications outside a
// sandbox (KDE's desktop never writes one).
bool screenshotPermissionKept() {
  const QString store = QStringLiteral("org.freedesktop.impl.portal.PermissionStore");
  QDBusMessage lookup = QDBusMessage::createMethodCall(store, QStringLiteral("/org/freedesktop/impl/portal/PermissionStore"),
                                                       store, QStringLiteral("Lookup"));
  lookup.setArguments({QStringLiteral("screenshot"), QStringLiteral("screenshot")});
  return QDBusConnection::sessionBus().call(lookup, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

// Files of the user's at the names of the next `seconds` seconds, as KDE names its screenshots.
QStringList ownPicturesAtTheComingNames(int seconds) {
  QStringList names;
  const QDateTime now = QDateTime::currentDateTime();
  for (int second = 0; second < seconds; ++second) {
    names << now.addSecs(second).toString(QStringLiteral("'Screenshot_'yyyyMMdd_HHmmss'.png'"));
    if (!saveOwnPicture(names.last())) return {};
  }
  return names;
}

// No file of this process may grow past a few bytes while it lives (as on a full volume): a
// write of ours fails with EFBIG rather than ending the process.
class NothingOfOursCanBeWritten {
 public:
  NothingOfOursCanBeWritten() {
    ::getrlimit(RLIMIT_FSIZE, &m_before);
    m_signal = ::signal(SIGXFSZ, SIG_IGN);
    const rlimit tiny{16, m_before.rlim_max};
    m_ok = ::setrlimit(RLIMIT_FSIZE, &tiny) == 0;
  }
  ~NothingOfOursCanBeWritten() {
    ::setrlimit(RLIMIT_FSIZE, &m_before);
    ::signal(SIGXFSZ, m_signal);
  }
  bool ok() const { return m_ok; }

 private:
  rlimit m_before{};
  sighandler_t m_signal = SIG_DFL;
  bool m_ok = false;
};

// A folder that takes no new entry and lets none go (its files stay writable in place), for the
// guard's lifetime.
class UnchangingFolder {
 public:
  explicit UnchangingFolder(const QString& folder) : m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY)) {
    int flags = 0;
    m_ok = m_fd >= 0 && ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags |= FS_IMMUTABLE_FL, ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags) == 0);
  }
  ~UnchangingFolder() {
    int flags = 0;
    if (m_ok && ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags &= ~FS_IMMUTABLE_FL;
      ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags);
    }
    if (m_fd >= 0) ::close(m_fd);
  }
  bool ok() const { return m_ok; }

 private:
  int m_fd = -1;
  bool m_ok = false;
};

}  // namespace

class TestPortalStillsKdeSession : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_KDE_SESSION();
    // The user's own files in Pictures: one named as GNOME names its screenshots, one as KDE does,
    // from long ago.
    QVERIFY(saveOwnPicture(QStringLiteral("Screenshot.png")));
    QVERIFY(saveOwnPicture(QStringLiteral("Screenshot_20250101_120000.png")));
    m_pictures = WaylandSession::picturesFolderNow();
    QCOMPARE(m_pictures.size(), 2);
  }

  // Whatever a still asked of the desktop, the copy KDE's service wrote for us is gone, and the
  // user's own files keep their bytes.
  void cleanup() { QCOMPARE(WaylandSession::picturesFolderNow(), m_pictures); }

  // KDE's desktop never asks before a still (its screenshot backend predates the question, and the
  // portal front end asks only backends that know it): the first still of a session is taken at
  // once, without a question of ours on the desktop's screen that KDE itself would never show, and
  // nothing is written to the permission store.
  void theFirstStillAsksNothing() {
    QVERIFY(!screenshotPermissionKept());
    LogCapture log;
    const CompositorStills::TestDisplay display = CompositorStills::testDisplays().value(0);
    std::future<StillPicture> still = std::async(std::launch::async, [&display] { return CompositorStills::displayStill(display); });
    const auto endWait = qScopeGuard([] { StillSource::forSession().withdrawUserQuestionWaits(); });
    QVERIFY2(still.wait_for(std::chrono::seconds(30)) == std::future_status::ready,
             qPrintable(QStringLiteral("the still still waits, after: %1").arg(log.lines().join(QLatin1Char('\n')))));
    const StillPicture picture = still.get();
    QVERIFY2(picture.ok(), qPrintable(CompositorStills::failureOf(picture)));
    QCOMPARE(picture.image.size(), display.geometry.size());
    QCOMPARE(log.count(QStringLiteral("📷 Screenshot permission: waiting for the user's answer")), 0);
    QVERIFY(!screenshotPermissionKept());
  }

  // A portal backend slow to say which Screenshot version it serves (busy, or still starting) is
  // the same KDE backend that never asks: the still waits for it and is taken, and no question of
  // ours goes up on its screen once it answers again (where the user's Cancel would take nothing
  // back, as KDE's front end takes the still whatever the store says).
  void aBackendSlowToAnswerIsNotAskedFor() {
    const pid_t pid = pid_t(KdeDesktop::portalBackendPid());
    QVERIFY(pid > 0);
    QCOMPARE(::kill(pid, SIGSTOP), 0);
    auto resume = qScopeGuard([pid] { ::kill(pid, SIGCONT); });
    LogCapture log;
    const CompositorStills::TestDisplay display = CompositorStills::testDisplays().value(0);
    std::future<StillPicture> still = std::async(std::launch::async, [&display] { return CompositorStills::displayStill(display); });
    const auto endWait = qScopeGuard([] { StillSource::forSession().withdrawUserQuestionWaits(); });
    // Longer than any one bus call of the application waits.
    QTest::qWait(7000);
    resume.dismiss();
    QCOMPARE(::kill(pid, SIGCONT), 0);
    QVERIFY2(still.wait_for(std::chrono::seconds(30)) == std::future_status::ready,
             qPrintable(QStringLiteral("the still still waits, after: %1").arg(log.lines().join(QLatin1Char('\n')))));
    const StillPicture picture = still.get();
    QVERIFY2(picture.ok(), qPrintable(CompositorStills::failureOf(picture)));
    QCOMPARE(log.count(QStringLiteral("📷 Screenshot permission: waiting for the user's answer")), 0);
    QVERIFY(!screenshotPermissionKept());
  }

  // Each display, the whole desktop and a selection of it are what KWin itself shows.
  void stillsAreKWinsOwnPixels() { CompositorStills::verifyStillsAreTheCompositorsOwn(m_pictures); }

  // KDE names its file for the second of the request and writes over whatever is at that name,
  // through a link too: what the user had there (a file, a link, a dangling link, each moved out
  // of KDE's way for the request) is theirs again once the still is taken, and KDE's copy goes.
  void whatKdeWritesOverIsPutBack_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("a file") << QStringLiteral("file");
    QTest::newRow("a link to a file") << QStringLiteral("link");
    QTest::newRow("a dangling link") << QStringLiteral("dangling");
  }

  void whatKdeWritesOverIsPutBack() {
    QFETCH(QString, kind);
    QDir targets(QDir::home().filePath(QStringLiteral("linked-pictures")));
    QVERIFY(targets.mkpath(QStringLiteral(".")));
    const QDateTime now = QDateTime::currentDateTime();
    QStringList taken;
    const auto removeThem = qScopeGuard([&taken, &targets] {
      for (const QString& name : taken) QFile::remove(kdePicture(name));
      targets.removeRecursively();
    });
    for (int second = 0; second < 6; ++second) {
      taken << now.addSecs(second).toString(QStringLiteral("'Screenshot_'yyyyMMdd_HHmmss'.png'"));
      if (kind == QLatin1String("file")) {
        QVERIFY(saveOwnPicture(taken.last()));
        continue;
      }
      const QString target = targets.filePath(QString::number(second) + QStringLiteral(".png"));
      if (kind == QLatin1String("link")) {
        QImage own(32, 32, QImage::Format_RGB32);
        own.fill(QColor(4, 5, second));
        QVERIFY(own.save(target));
      }
      QVERIFY(QFile::link(target, kdePicture(taken.last())));
    }
    const QMap<QString, QByteArray> before = WaylandSession::picturesFolderNow();
    const QStringList targetsBefore = targets.entryList(QDir::Files);
    LogCapture log;
    const StillPicture still = CompositorStills::displayStill(CompositorStills::testDisplays().value(0));
    QVERIFY2(still.ok(), qPrintable(CompositorStills::failureOf(still)));
    QCOMPARE(WaylandSession::picturesFolderNow(), before);
    QCOMPARE(targets.entryList(QDir::Files), targetsBefore);
    // KDE did write at one of them (the request's second), and its copy there went.
    QCOMPARE(log.count(QStringLiteral("📷 Screenshot portal: put back ")) +
                 log.count(QStringLiteral("📷 Screenshot portal: removed the desktop's copy ")),
             1);
    for (const QString& name : std::as_const(taken))
      QVERIFY2(QFileInfo(kdePicture(name)).isSymLink() == (kind != QLatin1String("file")), qPrintable(name));
  }

  // With nothing of ours writable (a full volume), what KDE would write over keeps its bytes:
  // the user's files are out of its way during the request, and nothing needs writing back.
  void aFileKdeWouldWriteOverNeedsNothingWrittenBack() {
    const QStringList taken = ownPicturesAtTheComingNames(6);
    QCOMPARE(taken.size(), 6);
    const auto removeThem = qScopeGuard([&taken] {
      for (const QString& name : taken) QFile::remove(kdePicture(name));
    });
    const QMap<QString, QByteArray> before = WaylandSession::picturesFolderNow();
    StillPicture still;
    {
      const NothingOfOursCanBeWritten full;
      QVERIFY(full.ok());
      still = CompositorStills::displayStill(CompositorStills::testDisplays().value(0));
    }
    QVERIFY2(still.ok(), qPrintable(CompositorStills::failureOf(still)));
    QCOMPARE(WaylandSession::picturesFolderNow(), before);
  }

  // Where the user's file can neither be moved out of KDE's way (a folder that takes no new
  // entry) nor written back (nothing of ours writable), its loss is said, naming it and where it
  // was, to whoever tells the user.
  void aFileThatCannotBePutBackIsSaid() {
    const QStringList taken = ownPicturesAtTheComingNames(6);
    QCOMPARE(taken.size(), 6);
    const auto removeThem = qScopeGuard([&taken] {
      for (const QString& name : taken) QFile::remove(kdePicture(name));
    });
    QStringList told;
    QMutex toldLock;
    PortalScreenshot::setTroubleTeller([&](const QString& body) {
      QMutexLocker lock(&toldLock);
      told << body;
    });
    const auto noTeller = qScopeGuard([] { PortalScreenshot::setTroubleTeller({}); });
    PortalScreenshot::Result shot;
    {
      const UnchangingFolder unchanging(kdePicture(QString()));
      if (!unchanging.ok()) QSKIP("this filesystem cannot keep a folder from changing");
      const NothingOfOursCanBeWritten full;
      QVERIFY(full.ok());
      std::future<PortalScreenshot::Result> taking = std::async(std::launch::async, [] { return PortalScreenshot::take(20000); });
      QVERIFY(taking.wait_for(std::chrono::seconds(60)) == std::future_status::ready);
      shot = taking.get();
    }
    QVERIFY2(shot.answer.ok(), qPrintable(shot.answer.error));
    const QString name = QFileInfo(QUrl(shot.uri).toLocalFile()).fileName();
    QVERIFY2(taken.contains(name), qPrintable(name));
    QMutexLocker lock(&toldLock);
    QCOMPARE(told.size(), 1);
    QCOMPARE(shot.troubles, told);
    QVERIFY2(told.first().startsWith(QStringLiteral("The desktop's screenshot was written over your file %1 in Pictures, "
                                                    "and it could not be put back (").arg(name)),
             qPrintable(told.first()));
  }

  // A request KDE's backend leaves unanswered (stopped here) takes nothing of the user's with it:
  // pictures saved meanwhile under screenshot names, KDE's own tool's or GNOME's, stay.
  void anUnansweredRequestRemovesNothingOfTheUsers() {
    const pid_t pid = pid_t(KdeDesktop::portalBackendPid());
    QVERIFY(pid > 0);
    QCOMPARE(::kill(pid, SIGSTOP), 0);
    auto resume = qScopeGuard([pid] { ::kill(pid, SIGCONT); });
    std::future<PortalScreenshot::Result> shot = std::async(std::launch::async, [] { return PortalScreenshot::take(4000); });
    QTest::qWait(1000);
    const QStringList users{kdePicture(QStringLiteral("Screenshot_20261229_013700.png")), kdePicture(QStringLiteral("Screenshot-1.png")),
                            QDir::home().filePath(QStringLiteral("Screenshot from today.png")),
                            QDir::home().filePath(QStringLiteral("Screenshot.png"))};
    const auto removeThem = qScopeGuard([&users] {
      for (const QString& path : users) QFile::remove(path);
    });
    for (const QString& path : users) {
      QImage own(16, 16, QImage::Format_RGB32);
      own.fill(QColor(7, 8, 9));
      QVERIFY(own.save(path));
    }
    const QMap<QString, QByteArray> expected = WaylandSession::picturesFolderNow();  // KDE, stopped, wrote nothing yet
    QVERIFY(shot.wait_for(std::chrono::seconds(30)) == std::future_status::ready);
    QCOMPARE(shot.get().answer.outcome, PortalRequest::Answer::Outcome::timedOut);
    for (const QString& path : users) QVERIFY2(QFile::exists(path), qPrintable(path));
    // Going on, KDE answers late, naming its file, and that one goes.
    resume.dismiss();
    QCOMPARE(::kill(pid, SIGCONT), 0);
    QTRY_COMPARE_WITH_TIMEOUT(WaylandSession::picturesFolderNow(), expected, 20000);
  }

  // KDE's own screenshot tool names the user's screenshots as KDE's backend names the one it writes
  // for us: one saved while our request waits for its answer, before its bound or after, is the
  // user's, and stays; the file KDE's late answer names goes.
  void anotherProgramsScreenshotMeanwhileStays() {
    const pid_t pid = pid_t(KdeDesktop::portalBackendPid());
    QVERIFY(pid > 0);
    QCOMPARE(::kill(pid, SIGSTOP), 0);
    auto resume = qScopeGuard([pid] { ::kill(pid, SIGCONT); });
    const QDateTime asked = QDateTime::currentDateTime();
    std::future<PortalScreenshot::Result> shot = std::async(std::launch::async, [] { return PortalScreenshot::take(3000); });
    const QByteArray othersBytes("\x89PNG\r\n\x1a\nanother program's screenshot");
    const auto saveOthers = [&othersBytes](const QString& name) {
      QFile file(kdePicture(name));
      return file.open(QIODevice::NewOnly) && file.write(othersBytes) > 0;
    };
    const QStringList others{DesktopScreenshotNames::kdeName(asked.addSecs(2)), DesktopScreenshotNames::kdeName(asked.addSecs(40))};
    const auto removeThem = qScopeGuard([&others] {
      for (const QString& name : others) QFile::remove(kdePicture(name));
    });
    QTest::qWait(1000);
    QVERIFY(saveOthers(others.at(0)));  // while the request waits for its answer
    QVERIFY(shot.wait_for(std::chrono::seconds(30)) == std::future_status::ready);
    QCOMPARE(shot.get().answer.outcome, PortalRequest::Answer::Outcome::timedOut);
    QVERIFY(saveOthers(others.at(1)));  // once it is owed its late answer
    QMap<QString, QByteArray> expected = m_pictures;
    for (const QString& name : others) expected.insert(name, QCryptographicHash::hash(othersBytes, QCryptographicHash::Sha256).toHex());
    QTest::qWait(500);
    QCOMPARE(WaylandSession::picturesFolderNow(), expected);
    resume.dismiss();
    QCOMPARE(::kill(pid, SIGCONT), 0);
    // KDE's answer came and its file went (the request is over), not a moment before.
    QTRY_COMPARE_WITH_TIMEOUT(DesktopScreenshotRequest::openCount(), 0, 20000);
    QCOMPARE(WaylandSession::picturesFolderNow(), expected);
  }

  // KDE's backend answers "cancelled" for its own failures too (here: no Pictures folder to write
  // into), with no dialog shown: the still fails as the desktop's, not as the user's cancel.
  void kdesOwnFailureIsNotTheUsersCancel() {
    const QString pictures = kdePicture(QString());
    const QString away = QDir::home().filePath(QStringLiteral("Pictures.away"));
    QVERIFY(QDir().rename(pictures, away));
    const auto putBack = qScopeGuard([&] { QDir().rename(away, pictures); });
    const StillPicture still = CompositorStills::displayStill(CompositorStills::testDisplays().value(0));
    QVERIFY(!still.ok());
    QVERIFY(still.failure);
    QVERIFY2(still.failure->kind == StillFailure::Kind::failed, qPrintable(still.failure->message));
    QVERIFY2(still.failure->message.contains(QLatin1String("the desktop gave no screenshot")), qPrintable(still.failure->message));
  }

 private:
  QMap<QString, QByteArray> m_pictures;
};

QUILLORA_TEST_MAIN(TestPortalStillsKdeSession)
#include "test_portal_stills_kde_session.moc"
