// Stills on KDE's own portal: KWin with xdg-desktop-portal-kde, whose screenshot service writes
// its picture into Pictures under a name of the second it was taken (Screenshot_<date>_<time>.png)
// and never asks the user first. The pictures must be KWin's own, and nothing of them may stay
// behind on disk; a file that was there before the request is never ours to remove.
#include "platform/testing/test_registry.h"
#include "platform/capture/tests/compositor_stills.h"
#include "platform/capture/still_source.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/wayland_session.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTest>

#include <csignal>
#include <future>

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
    const QDBusReply<uint> backend =
        QDBusConnection::sessionBus().interface()->servicePid(QStringLiteral("org.freedesktop.impl.portal.desktop.kde"));
    QVERIFY(backend.isValid() && backend.value() > 0);
    const pid_t pid = pid_t(backend.value());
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

  // KDE names its file for the second of the request and writes over a file of that name: one the
  // user had there was there before the request, so it stays where it is (its bytes are KDE's now),
  // and no other file is touched.
  void aFileOfTheNameKdePicksStays() {
    const QDateTime now = QDateTime::currentDateTime();
    QStringList taken;
    for (int second = 0; second < 6; ++second) {
      taken << now.addSecs(second).toString(QStringLiteral("'Screenshot_'yyyyMMdd_HHmmss'.png'"));
      QVERIFY(saveOwnPicture(taken.last()));
    }
    const auto removeThem = qScopeGuard([&taken] {
      for (const QString& name : taken) QFile::remove(kdePicture(name));
    });
    const QMap<QString, QByteArray> before = WaylandSession::picturesFolderNow();
    const StillPicture still = CompositorStills::displayStill(CompositorStills::testDisplays().value(0));
    QVERIFY2(still.ok(), qPrintable(CompositorStills::failureOf(still)));
    const QMap<QString, QByteArray> after = WaylandSession::picturesFolderNow();
    QCOMPARE(after.keys(), before.keys());
    int overwritten = 0;
    for (auto it = before.cbegin(); it != before.cend(); ++it)
      if (after.value(it.key()) != it.value()) {
        QVERIFY2(taken.contains(it.key()), qPrintable(it.key()));
        ++overwritten;
      }
    QCOMPARE(overwritten, 1);  // KDE's write, over the one of the request's second
  }

 private:
  QMap<QString, QByteArray> m_pictures;
};

QUILLORA_TEST_MAIN(TestPortalStillsKdeSession)
#include "test_portal_stills_kde_session.moc"
