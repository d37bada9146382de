// Stills on GNOME's own desktop: gnome-shell with GNOME's portal backends, whose screenshot service
// writes its picture into Pictures and whose chooser the test answers through the compositor's
// remote-desktop input. The pictures must be the compositor's own, and nothing of them may stay
// behind on disk.
#include "platform/testing/test_registry.h"
#include "platform/capture/tests/compositor_stills.h"
#include "platform/capture/portal/portal_still_source.h"
#include "platform/capture/portal/screenshot_permission.h"
#include "platform/capture/randr_monitors.h"
#include "platform/capture/still_source.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/wayland_session.h"

#include <QCryptographicHash>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <atomic>
#include <future>

namespace {

using CompositorStills::failureOf;
using CompositorStills::TestDisplay;

QList<TestDisplay> gnomeTestDisplays() { return CompositorStills::testDisplays(); }

// The screenshot permission the portal's store keeps for applications outside a sandbox: "yes",
// "no", or empty when there is none.
QString keptScreenshotPermission() {
  const QString store = QStringLiteral("org.freedesktop.impl.portal.PermissionStore");
  QDBusMessage lookup = QDBusMessage::createMethodCall(store, QStringLiteral("/org/freedesktop/impl/portal/PermissionStore"),
                                                       store, QStringLiteral("Lookup"));
  lookup.setArguments({QStringLiteral("screenshot"), QStringLiteral("screenshot")});
  const QDBusMessage reply = QDBusConnection::sessionBus().call(lookup, QDBus::Block, 5000);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
  QMap<QString, QStringList> permissions;
  reply.arguments().constFirst().value<QDBusArgument>() >> permissions;
  return permissions.value(QString()).value(0);
}

// The answer to the desktop's "Allow Applications to Take Screenshots?", whose Deny has the focus.
bool answerScreenshotQuestion(bool allow) {
  return GnomeDesktop::pressKeys(allow ? QStringList{QStringLiteral("Tab"), QStringLiteral("Return")}
                                       : QStringList{QStringLiteral("Return")});
}

}  // namespace

// The screenshot permission unset and the shell's question left up by an asker that is gone, the
// notices about it counted; the test's end answers what is still up and allows screenshots again.
struct HeldBackByAGoneAsker {
  std::shared_ptr<std::atomic<int>> told = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<std::atomic<int>> untold = std::make_shared<std::atomic<int>>(0);
  bool ready = false;

  HeldBackByAGoneAsker() {
    if (!GnomeDesktop::setScreenshotsAllowed(false)) return;
    ScreenshotPermission::setOtherDialogNotice([told = told] { ++*told; }, [untold = untold] { ++*untold; });
    ready = GnomeDesktop::leaveAccessDialogOfAGoneAsker();
  }
  ~HeldBackByAGoneAsker() {
    ScreenshotPermission::setOtherDialogNotice({});
    for (int i = 0; i < 3 && ScreenshotPermission::isAsking(); ++i) GnomeDesktop::pressKeys({QStringLiteral("Escape")});
    GnomeDesktop::setScreenshotsAllowed(true);
  }
  HeldBackByAGoneAsker(const HeldBackByAGoneAsker&) = delete;
  HeldBackByAGoneAsker& operator=(const HeldBackByAGoneAsker&) = delete;
};

class TestPortalStillsGnomeSession : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_GNOME_SESSION();
    // The user allowed screenshots once before; a file of their own is in Pictures under the name
    // GNOME gives its first screenshot.
    QVERIFY(GnomeDesktop::setScreenshotsAllowed(true));
    QImage own(64, 48, QImage::Format_RGB32);
    own.fill(QColor(1, 2, 3));
    QVERIFY(own.save(QDir::home().filePath(QStringLiteral("Pictures/Screenshot.png"))));
    m_pictures = WaylandSession::picturesFolderNow();
    QCOMPARE(m_pictures.size(), 1);
  }

  // Whatever a still asked of the desktop, the copy of the desktop its service wrote for us is
  // gone, and the user's own Screenshot.png keeps its bytes.
  void cleanup() { QCOMPARE(WaylandSession::picturesFolderNow(), m_pictures); }

  // Each display, the whole desktop and a selection of it are what the shell itself shows.
  void stillsAreTheShellsOwnPixels() { CompositorStills::verifyStillsAreTheCompositorsOwn(m_pictures); }

  // A GTK window chosen in GNOME's chooser comes without the black its transparent shadow would
  // flatten to: the corner is transparent, or the picture is the window alone.
  void aGtkWindowStillHasNoBlackBorder() {
    QVERIFY(StillSource::forSession().desktopChoosesWindows());
    const QColor blue(20, 56, 220);
    GtkColourWindow window(blue, QSize(320, 240), QStringLiteral("gtk still"));
    const QRect where = window.waitUntilShown();
    QVERIFY2(!where.isEmpty(), "the GTK window never showed in the shell's frames");
    std::future<QList<StillPicture>> stills =
        std::async(std::launch::async, [] { return StillSource::forSession().chosenWindows(false, 60000); });
    // Before the future's end, which waits for the chooser's answer with no clock: a share that
    // never reached the chooser fails here instead of holding the test to its time limit.
    const auto ended = qScopeGuard([] { PortalStillSource::withdrawWindowChoice(); });
    QVERIFY2(GnomeDesktop::shareInChooser(0, 60000), "the share never reached the desktop's chooser");
    QVERIFY2(stills.wait_for(std::chrono::seconds(90)) == std::future_status::ready,
             "the window's still never came after the share in the chooser");
    const QList<StillPicture> got = stills.get();
    QCOMPARE(got.size(), 1);
    QVERIFY2(got[0].ok(), qPrintable(failureOf(got[0])));
    const QImage still = got[0].image.convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!WaylandSession::boundsOfColour(still, blue).isEmpty());
    for (const QPoint corner : {QPoint(0, 0), QPoint(still.width() - 1, 0), QPoint(0, still.height() - 1),
                                QPoint(still.width() - 1, still.height() - 1)}) {
      const QRgb pixel = still.pixel(corner);
      const bool black = qAlpha(pixel) == 255 && qMax(qMax(qRed(pixel), qGreen(pixel)), qBlue(pixel)) < 24;
      QVERIFY2(!black, qPrintable(QStringLiteral("a black corner at (%1, %2) of a %3x%4 still")
                                      .arg(corner.x())
                                      .arg(corner.y())
                                      .arg(still.width())
                                      .arg(still.height())));
    }
  }

  // The user takes longer over the desktop's first "Allow Applications to Take Screenshots?" than
  // the portal's own front end waits for it (25 s): the still waits for the answer all the same,
  // the Allow is kept, and the next still asks nothing.
  void aLateAllowInTheFirstDialogTakesTheStillAndIsKept() {
    QVERIFY(GnomeDesktop::setScreenshotsAllowed(false));
    const auto restore = qScopeGuard([] { GnomeDesktop::setScreenshotsAllowed(true); });
    const TestDisplay display = gnomeTestDisplays().value(0);
    std::future<StillPicture> first = std::async(std::launch::async, [&display] {
      StillSource& source = StillSource::forSession();
      return source.display(display.id, source.answerTimeoutMs());
    });
    // The still waits for the question with no clock: a failed check ends that wait.
    const auto endWait = qScopeGuard([] { StillSource::forSession().withdrawUserQuestionWaits(); });
    QTest::qWait(32000);
    QVERIFY2(first.wait_for(std::chrono::seconds(0)) == std::future_status::timeout, "the still gave up while the desktop asked");
    QVERIFY(answerScreenshotQuestion(true));
    QVERIFY(first.wait_for(std::chrono::seconds(30)) == std::future_status::ready);
    const StillPicture still = first.get();
    QVERIFY2(still.ok(), qPrintable(failureOf(still)));
    QCOMPARE(still.image.size(), display.geometry.size());
    QCOMPARE(keptScreenshotPermission(), QStringLiteral("yes"));

    std::future<StillPicture> next = std::async(std::launch::async, [&display] {
      StillSource& source = StillSource::forSession();
      return source.display(display.id, source.answerTimeoutMs());
    });
    QVERIFY2(next.wait_for(std::chrono::seconds(20)) == std::future_status::ready, "the next still asked again");
    QVERIFY2(next.get().ok(), "the next still failed");
  }

  // A screenshot question the shell still shows for an asker that is gone (it shows one at a time)
  // holds the still back, untimed, without a request the desktop would never answer and with a
  // word for the user once: the answer another asker keeps lets it go on; else, once that dialog
  // is answered or closed, the still's own question is asked and followed.
  void aQuestionLeftUpByAnotherAskerIsWaitedOut_data() {
    QTest::addColumn<bool>("otherAskerKeepsIt");
    QTest::newRow("another asker keeps the answer") << true;
    QTest::newRow("its asker is gone") << false;
  }
  void aQuestionLeftUpByAnotherAskerIsWaitedOut() {
    QFETCH(bool, otherAskerKeepsIt);
    const HeldBackByAGoneAsker held;
    QVERIFY(held.ready);
    const auto& told = held.told;
    const auto& untold = held.untold;
    LogCapture log;
    PortalRequestWatch requests(QStringLiteral("org.freedesktop.portal.Screenshot"), QStringLiteral("Screenshot"));
    const TestDisplay display = gnomeTestDisplays().value(0);
    std::future<StillPicture> still = std::async(std::launch::async, [&display] {
      StillSource& source = StillSource::forSession();
      return source.display(display.id, source.answerTimeoutMs());
    });
    // Whatever fails below, the still's wait ends with the test.
    const auto endWait = qScopeGuard([] { StillSource::forSession().withdrawUserQuestionWaits(); });
    QTest::qWait(3000);
    QVERIFY2(still.wait_for(std::chrono::seconds(0)) == std::future_status::timeout, "the still did not wait");
    QCOMPARE(requests.count(), 0);
    QVERIFY(ScreenshotPermission::isAsking());
    QCOMPARE(told->load(), 1);
    QCOMPARE(untold->load(), 0);
    const QString ownQuestion = QStringLiteral("📷 Screenshot permission: waiting for the user's answer");
    QCOMPARE(log.count(ownQuestion), 0);

    if (otherAskerKeepsIt) {
      QVERIFY(GnomeDesktop::setScreenshotsAllowed(true));
    } else {
      QVERIFY(answerScreenshotQuestion(true));  // reaches nobody: nothing is kept
      QTRY_COMPARE_WITH_TIMEOUT(log.count(ownQuestion), 1, 10000);
      QTest::qWait(1000);  // the still's own dialog up
      QCOMPARE(untold->load(), 1);  // the word about the other one is taken back as ours shows
      QCOMPARE(keptScreenshotPermission(), QString());
      QVERIFY(answerScreenshotQuestion(true));
    }
    QVERIFY2(still.wait_for(std::chrono::seconds(30)) == std::future_status::ready, "the still never went on");
    const StillPicture picture = still.get();
    QVERIFY2(picture.ok(), qPrintable(failureOf(picture)));
    QCOMPARE(picture.image.size(), display.geometry.size());
    QCOMPARE(keptScreenshotPermission(), QStringLiteral("yes"));
    QCOMPARE(requests.count(), 1);
    QCOMPARE(told->load(), 1);
    QCOMPARE(untold->load(), 1);
    QCOMPARE(log.count(ownQuestion), otherAskerKeepsIt ? 0 : 1);
    if (otherAskerKeepsIt) {
      QVERIFY(answerScreenshotQuestion(false));  // the one left up goes
      QTest::qWait(1000);
    }
  }

  // Stills held back by a dialog left up by a gone asker: the user is told once, however many
  // wait. One whose asker withdraws (a lens closed) stops waiting at once; a still nobody wants
  // any more is then neither asked for nor taken once that dialog goes, while one another caller
  // still wants goes on. The word is taken back once none waits for that dialog.
  void aStillNobodyWantsIsNeitherAskedForNorTaken_data() {
    QTest::addColumn<bool>("anotherStillWaits");
    QTest::newRow("its only asker withdraws") << false;
    QTest::newRow("another still still wants it") << true;
  }
  void aStillNobodyWantsIsNeitherAskedForNorTaken() {
    QFETCH(bool, anotherStillWaits);
    const HeldBackByAGoneAsker held;
    QVERIFY(held.ready);
    const auto& told = held.told;
    const auto& untold = held.untold;
    LogCapture log;
    PortalRequestWatch requests(QStringLiteral("org.freedesktop.portal.Screenshot"), QStringLiteral("Screenshot"));
    const auto lens = std::make_shared<PortalRequest::Withdrawal>();
    std::future<std::optional<StillPicture>> lensStill = std::async(std::launch::async, [lens] {
      StillSource& source = StillSource::forSession();
      return source.desktop(source.answerTimeoutMs(), lens);
    });
    const auto endWait = qScopeGuard([] { StillSource::forSession().withdrawUserQuestionWaits(); });
    QTest::qWait(1500);
    // A second still joins the wait (it shares the one screenshot): still one word to the user.
    std::future<std::optional<StillPicture>> other;
    if (anotherStillWaits)
      other = std::async(std::launch::async, [] { return StillSource::forSession().desktop(StillSource::forSession().answerTimeoutMs()); });
    QTest::qWait(1500);
    QVERIFY2(lensStill.wait_for(std::chrono::seconds(0)) == std::future_status::timeout, "the still did not wait");
    QCOMPARE(told->load(), 1);

    lens->withdraw();
    QVERIFY2(lensStill.wait_for(std::chrono::seconds(2)) == std::future_status::ready, "the withdrawn still kept waiting");
    const std::optional<StillPicture> withdrawn = lensStill.get();
    QVERIFY(withdrawn && withdrawn->failure);
    QCOMPARE(int(withdrawn->failure->kind), int(StillFailure::Kind::withdrawn));
    const QString ownQuestion = QStringLiteral("📷 Screenshot permission: waiting for the user's answer");
    if (!anotherStillWaits) QTRY_COMPARE_WITH_TIMEOUT(untold->load(), 1, 2000);
    QVERIFY(answerScreenshotQuestion(true));  // the one left up goes: reaches nobody
    if (!anotherStillWaits) {
      QTest::qWait(3000);
      QCOMPARE(log.count(ownQuestion), 0);
      QCOMPARE(requests.count(), 0);
      QCOMPARE(keptScreenshotPermission(), QString());
      QVERIFY(!ScreenshotPermission::isAsking());
    } else {
      QTRY_COMPARE_WITH_TIMEOUT(log.count(ownQuestion), 1, 10000);
      QTest::qWait(1000);  // its own dialog up
      QVERIFY(answerScreenshotQuestion(true));
      QVERIFY2(other.wait_for(std::chrono::seconds(30)) == std::future_status::ready, "the other still never went on");
      const std::optional<StillPicture> picture = other.get();
      QVERIFY(picture);
      QVERIFY2(picture->ok(), qPrintable(failureOf(*picture)));
      QCOMPARE(requests.count(), 1);
    }
    QCOMPARE(told->load(), 1);
    QCOMPARE(untold->load(), 1);
  }

  // An answer given once nobody waits for it any more (the wait withdrawn) is kept too; a Deny as
  // a refusal, which the next still meets at once.
  void anAnswerAfterTheWaitEndedIsKept() {
    QVERIFY(GnomeDesktop::setScreenshotsAllowed(false));
    const auto restore = qScopeGuard([] { GnomeDesktop::setScreenshotsAllowed(true); });
    const auto withdrawal = std::make_shared<PortalRequest::Withdrawal>();
    std::future<bool> settled = std::async(std::launch::async, [withdrawal] { return ScreenshotPermission::settle(withdrawal); });
    QTRY_VERIFY_WITH_TIMEOUT(ScreenshotPermission::isAsking(), 10000);
    QTest::qWait(1500);  // the dialog up
    withdrawal->withdraw();
    QVERIFY(settled.wait_for(std::chrono::seconds(5)) == std::future_status::ready);
    QVERIFY(!settled.get());
    QVERIFY(ScreenshotPermission::isAsking());
    QVERIFY(answerScreenshotQuestion(false));
    QTRY_COMPARE_WITH_TIMEOUT(keptScreenshotPermission(), QStringLiteral("no"), 10000);
    QVERIFY(!ScreenshotPermission::isAsking());

    const TestDisplay display = gnomeTestDisplays().value(0);
    std::future<StillPicture> next = std::async(std::launch::async, [&display] {
      StillSource& source = StillSource::forSession();
      return source.display(display.id, source.answerTimeoutMs());
    });
    QVERIFY2(next.wait_for(std::chrono::seconds(20)) == std::future_status::ready, "the next still asked again");
    const StillPicture refused = next.get();
    QVERIFY(refused.failure);
    QCOMPARE(refused.failure->kind, StillFailure::Kind::refused);
  }

 private:
  QMap<QString, QByteArray> m_pictures;
};

QUILLORA_TEST_MAIN(TestPortalStillsGnomeSession)
#include "test_portal_stills_gnome_session.moc"
