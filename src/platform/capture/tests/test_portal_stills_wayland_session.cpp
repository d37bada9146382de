// Stills on a real Wayland desktop (mutter, PipeWire and the portal front end, with the session's
// test backend in place of the desktop's dialogs): the session's still source is the portal's,
// and its pictures are mutter's own.
#include "platform/testing/test_registry.h"
#include "platform/capture/capture_exclusion_registry.h"
#include "platform/capture/portal/portal_screen_cast.h"
#include "platform/capture/portal/portal_still_source.h"
#include "platform/desktop/portal_request.h"
#include "platform/capture/randr_monitors.h"
#include "platform/capture/still_source.h"
#include "platform/testing/colour_window_process.h"
#include "platform/testing/test_build_paths.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/wayland_session.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <future>

namespace {

// The portal is asked off the interface thread, as the capture workers ask it.
template <typename Work>
auto offThread(Work work) {
  return std::async(std::launch::async, work).get();
}

StillPicture displayStill(quint32 displayID) {
  return offThread([displayID] {
    StillSource& source = StillSource::forSession();
    return source.display(displayID, source.answerTimeoutMs());
  });
}

// XWayland's monitors and mutter's, matched by where they are: Meta-0 at the origin.
struct PortalTestDisplay {
  quint32 id = 0;
  QRect geometry;
  QString connector;
};

QList<PortalTestDisplay> portalTestDisplays() {
  QList<PortalTestDisplay> result;
  for (const RandrMonitor& monitor : RandrMonitors::current())
    result.append({monitor.displayID, monitor.geometry,
                   monitor.geometry.x() == 0 ? QStringLiteral("Meta-0") : QStringLiteral("Meta-1")});
  std::sort(result.begin(), result.end(), [](const PortalTestDisplay& a, const PortalTestDisplay& b) { return a.geometry.x() < b.geometry.x(); });
  return result;
}

int callsOf(const QString& method, const QString& key = {}, const QString& value = {}) {
  int n = 0;
  for (const QJsonValue& call : TestPortalBackend::calls()) {
    const QJsonObject object = call.toObject();
    if (object.value(QStringLiteral("method")).toString() != method) continue;
    if (!key.isEmpty() && object.value(key).toString() != value) continue;
    ++n;
  }
  return n;
}

// Where the session's desktop writes its screenshots, as GNOME's does.
QString picturesFolder() { return QDir::home().filePath(QStringLiteral("Pictures")); }

// Every file in the Pictures folder with a digest of its bytes.
QMap<QString, QByteArray> picturesNow() { return WaylandSession::picturesFolderNow(); }

}  // namespace

class TestPortalStillsWaylandSession : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QUILLORA_REQUIRE_WAYLAND_SESSION(); }

  void init() {
    QVERIFY(TestPortalBackend::setAnswer(QStringLiteral("all"), QStringLiteral("approve")));
    QVERIFY(TestPortalBackend::clearCalls());
    m_picturesBefore = picturesNow();
  }

  // Whatever a still asked of the desktop, the copy of the whole desktop it wrote for us is gone
  // and nothing else in Pictures changed.
  void cleanup() { QCOMPARE(picturesNow(), m_picturesBefore); }

  // Each display's still is what mutter itself shows there: the native window where mutter has
  // it, and within 1 % of the pixels of mutter's own frame of that display; the whole desktop
  // comes from the same one screenshot.
  void displayStillsAreTheDesktopsOwnPixels() {
    WaylandColourWindow window(QColor(230, 40, 20), QSize(400, 300), QStringLiteral("portal stills"));
    const QRect where = window.waitUntilShown();
    QVERIFY2(!where.isEmpty(), "the Wayland window never showed in mutter's frames");
    const QList<PortalTestDisplay> all = portalTestDisplays();
    QCOMPARE(all.size(), 2);

    for (const PortalTestDisplay& display : all) {
      const StillPicture still = displayStill(display.id);
      QVERIFY2(still.ok(), qPrintable(still.failure ? still.failure->message : QString()));
      QCOMPARE(still.image.size(), display.geometry.size());
      const QImage reference = WaylandSession::mutterFrame(display.connector);
      const double differing = WaylandSession::differingFraction(still.image, reference);
      QVERIFY2(differing <= 0.01, qPrintable(QStringLiteral("%1: %2 % of pixels differ").arg(display.connector).arg(differing * 100)));
      const QRect inDisplay = where.intersected(display.geometry).translated(-display.geometry.topLeft());
      if (!inDisplay.isEmpty()) QVERIFY(WaylandSession::isSolid(still.image, inDisplay, window.colour()));
    }

    const std::optional<StillPicture> wholeDesktop = offThread([] { return StillSource::forSession().desktop(60000); });
    QVERIFY(wholeDesktop && wholeDesktop->ok());
    QCOMPARE(wholeDesktop->image.size(), QSize(3840, 1080));
    QVERIFY(WaylandSession::isSolid(wholeDesktop->image, where, window.colour()));
    // One question to the desktop per still (and its access dialog at most once, the first time).
    QCOMPARE(callsOf(QStringLiteral("Screenshot")), 3);
    QVERIFY(callsOf(QStringLiteral("AccessDialog")) <= 1);
  }

  // The desktop writes its picture into Pictures, as GNOME's does, under the first free name:
  // that file is ours and goes once read; a Screenshot.png the user had there keeps its bytes,
  // and one made by anyone else while no request is out is left alone.
  void theDesktopsFileGoesAndTheUsersStays() {
    const QString users = QDir(picturesFolder()).filePath(QStringLiteral("Screenshot.png"));
    QImage own(64, 48, QImage::Format_RGB32);
    own.fill(QColor(1, 2, 3));
    QVERIFY(own.save(users));
    m_picturesBefore = picturesNow();
    QCOMPARE(m_picturesBefore.size(), 1);

    for (int round = 0; round < 2; ++round) {
      const StillPicture still = displayStill(portalTestDisplays().value(0).id);
      QVERIFY2(still.ok(), qPrintable(still.failure ? still.failure->message : QString()));
      QCOMPARE(picturesNow(), m_picturesBefore);
    }
    const std::optional<StillPicture> wholeDesktop = offThread([] { return StillSource::forSession().desktop(60000); });
    QVERIFY(wholeDesktop && wholeDesktop->ok());
    QCOMPARE(picturesNow(), m_picturesBefore);
    QCOMPARE(callsOf(QStringLiteral("Screenshot")), 3);
    QVERIFY(QFile::remove(users));
    m_picturesBefore = picturesNow();
  }

  // Two displays asked for at once (an all-displays capture) share one question to the desktop.
  void displaysAskedTogetherShareOneScreenshot() {
    const QList<PortalTestDisplay> all = portalTestDisplays();
    QCOMPARE(all.size(), 2);
    std::future<StillPicture> first =
        std::async(std::launch::async, [id = all[0].id] { return StillSource::forSession().display(id, 60000); });
    std::future<StillPicture> second =
        std::async(std::launch::async, [id = all[1].id] { return StillSource::forSession().display(id, 60000); });
    QVERIFY(first.get().ok());
    QVERIFY(second.get().ok());
    QCOMPARE(callsOf(QStringLiteral("Screenshot")), 1);
  }

  // What the desktop says is what the still says: no picture, and why.
  void aRefusalOrACancelIsAFailureThatSaysWhy_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<StillFailure::Kind>("kind");
    QTest::newRow("refused") << QStringLiteral("refuse") << StillFailure::Kind::refused;
    QTest::newRow("cancelled") << QStringLiteral("cancel") << StillFailure::Kind::cancelled;
  }

  void aRefusalOrACancelIsAFailureThatSaysWhy() {
    QFETCH(QString, answer);
    QFETCH(StillFailure::Kind, kind);
    QVERIFY(TestPortalBackend::setAnswer(QStringLiteral("screenshot"), answer));
    const StillPicture still = displayStill(portalTestDisplays().value(0).id);
    QVERIFY(!still.ok());
    QVERIFY(still.image.isNull());
    QVERIFY(still.failure);
    QCOMPARE(still.failure->kind, kind);
    const std::optional<StillPicture> wholeDesktop = offThread([] { return StillSource::forSession().desktop(60000); });
    QVERIFY(wholeDesktop && wholeDesktop->failure && wholeDesktop->failure->kind == kind);
  }

  // A window still comes from the desktop's chooser (the ScreenCast portal's window source),
  // one frame of exactly the window.
  void aWindowComesFromTheDesktopsChooser() {
    QVERIFY(StillSource::forSession().desktopChoosesWindows());
    WaylandColourWindow window(QColor(20, 60, 220), QSize(320, 240), QStringLiteral("portal window"));
    QVERIFY(!window.waitUntilShown().isEmpty());
    const QList<StillPicture> stills = offThread([] { return StillSource::forSession().chosenWindows(false, 60000); });
    QCOMPARE(stills.size(), 1);
    QVERIFY2(stills[0].ok(), qPrintable(stills[0].failure ? stills[0].failure->message : QString()));
    QCOMPARE(stills[0].image.size(), QSize(320, 240));
    QVERIFY(WaylandSession::isSolid(stills[0].image, stills[0].image.rect(), window.colour()));
    QCOMPARE(callsOf(QStringLiteral("Start"), QStringLiteral("consent"), QStringLiteral("asked")), 1);

    QVERIFY(TestPortalBackend::setAnswer(QStringLiteral("screencast"), QStringLiteral("cancel")));
    const QList<StillPicture> none = offThread([] { return StillSource::forSession().chosenWindows(false, 60000); });
    QCOMPARE(none.size(), 1);
    QVERIFY(none[0].failure && none[0].failure->kind == StillFailure::Kind::cancelled);
  }

  // The desktop's window chooser is the user's for as long as they take: the bound given is long
  // past when the user answers, and the answer is the still's.
  void aWindowChoiceWaitsForTheUserPastTheBound() {
    QVERIFY(TestPortalBackend::setAnswer(QStringLiteral("screencast"), QStringLiteral("hold")));
    const auto restore = qScopeGuard([] {
      TestPortalBackend::answerHeld(QStringLiteral("cancel"));
      TestPortalBackend::setAnswer(QStringLiteral("screencast"), QStringLiteral("approve"));
    });
    std::future<QList<StillPicture>> choice =
        std::async(std::launch::async, [] { return StillSource::forSession().chosenWindows(false, 2000); });
    // Before the future's end, which waits for the choice: a failed check must not hang there.
    const auto ended = qScopeGuard([] { PortalStillSource::withdrawWindowChoice(); });
    QTRY_COMPARE_WITH_TIMEOUT(callsOf(QStringLiteral("Start")), 1, 20000);
    QTest::qWait(4000);
    QVERIFY2(choice.wait_for(std::chrono::seconds(0)) == std::future_status::timeout,
             "the window choice ended while the desktop's chooser was still up");
    QVERIFY(TestPortalBackend::answerHeld(QStringLiteral("cancel")));
    QTRY_VERIFY_WITH_TIMEOUT(choice.wait_for(std::chrono::seconds(0)) == std::future_status::ready, 10000);
    const QList<StillPicture> stills = choice.get();
    QCOMPARE(stills.size(), 1);
    QVERIFY(stills[0].failure);
    QVERIFY2(stills[0].failure->kind == StillFailure::Kind::cancelled, qPrintable(stills[0].failure->message));
  }

  // Where closing the desktop's chooser would crash its portal (GNOME), a withdrawn window choice
  // leaves the chooser up, unclosed; a second window still meanwhile opens no second chooser over
  // it, and once the user answers that one its session is closed and the next still asks again.
  void aWithdrawnChoiceOnGnomeStaysUpAndOpensNoSecond() {
    QVERIFY(TestPortalBackend::actAsGnome(true));
    QVERIFY(TestPortalBackend::setAnswer(QStringLiteral("screencast"), QStringLiteral("hold")));
    const auto restore = qScopeGuard([] {
      TestPortalBackend::actAsGnome(false);
      TestPortalBackend::answerHeld(QStringLiteral("cancel"));
      TestPortalBackend::setAnswer(QStringLiteral("screencast"), QStringLiteral("approve"));
    });
    std::future<QList<StillPicture>> choice =
        std::async(std::launch::async, [] { return StillSource::forSession().chosenWindows(false, 60000); });
    // Before the future's end, which waits for the choice: a failed check must not hang there.
    const auto ended = qScopeGuard([] { PortalStillSource::withdrawWindowChoice(); });
    QTRY_COMPARE_WITH_TIMEOUT(callsOf(QStringLiteral("Start")), 1, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(PortalStillSource::isChoosingWindows(), 5000);
    PortalStillSource::withdrawWindowChoice();
    QTRY_VERIFY_WITH_TIMEOUT(choice.wait_for(std::chrono::seconds(0)) == std::future_status::ready, 2000);
    const QList<StillPicture> withdrawn = choice.get();
    QVERIFY(withdrawn.value(0).failure && withdrawn.value(0).failure->kind == StillFailure::Kind::withdrawn);
    QTest::qWait(500);  // the left-open request is listened for on this (the interface) thread
    QCOMPARE(PortalRequest::leftOpenCount(), 1);

    const QList<StillPicture> second = offThread([] { return StillSource::forSession().chosenWindows(false, 60000); });
    QVERIFY(second.value(0).failure);
    QCOMPARE(second[0].failure->kind, StillFailure::Kind::chooserLeftOpen);
    QVERIFY2(second[0].failure->message.contains(QStringLiteral("still open")), qPrintable(second[0].failure->message));
    QCOMPARE(callsOf(QStringLiteral("CreateSession")), 1);
    QCOMPARE(callsOf(QStringLiteral("Start")), 1);
    QCOMPARE(callsOf(QStringLiteral("Request.Close")), 0);
    QCOMPARE(callsOf(QStringLiteral("Session.Close")), 0);

    QVERIFY(TestPortalBackend::answerHeld(QStringLiteral("cancel")));
    QTRY_COMPARE_WITH_TIMEOUT(PortalRequest::leftOpenCount(), 0, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(callsOf(QStringLiteral("Session.Close")), 1, 10000);
    QVERIFY(TestPortalBackend::setAnswer(QStringLiteral("screencast"), QStringLiteral("cancel")));
    const QList<StillPicture> third = offThread([] { return StillSource::forSession().chosenWindows(false, 60000); });
    QVERIFY(third.value(0).failure && third[0].failure->kind == StillFailure::Kind::cancelled);
    QCOMPARE(callsOf(QStringLiteral("CreateSession")), 2);
  }

  // A window with a client-side shadow (GTK's, on GNOME) comes with it as the stream has it:
  // transparent at its edge, half-transparent next to the window, never flattened to black.
  void aWindowsShadowStaysTransparent() {
    const QColor blue(20, 60, 220);
    const int shadow = 24;
    WaylandColourWindow window(blue, QSize(320, 240), QStringLiteral("shadowed window"), 0, shadow);
    QVERIFY(!window.waitUntilShown().isEmpty());
    const QList<StillPicture> stills = offThread([] { return StillSource::forSession().chosenWindows(false, 60000); });
    QCOMPARE(stills.size(), 1);
    QVERIFY2(stills[0].ok(), qPrintable(stills[0].failure ? stills[0].failure->message : QString()));
    const QImage still = stills[0].image.convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(still.size(), QSize(320 + 2 * shadow, 240 + 2 * shadow));
    QVERIFY(stills[0].image.hasAlphaChannel());
    QCOMPARE(qAlpha(still.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(still.pixel(still.width() - 1, still.height() / 2)), 0);
    const int ring = qAlpha(still.pixel(shadow - 2, still.height() / 2));
    QVERIFY2(ring > 64 && ring < 192, qPrintable(QString::number(ring)));
    QVERIFY(WaylandSession::isSolid(still, QRect(shadow, shadow, 320, 240), blue));
  }

  // Our own excluded windows are off the screen while the desktop takes its picture, and back
  // afterwards.
  void excludedWindowsAreNotInTheDesktopsPicture() {
    const QColor green(20, 200, 60);
    ColourWindowProcess excluded(testBuildPath(QUILLORA_COLOUR_WINDOW), green, QRect(300, 300, 300, 200),
                                 QStringLiteral("QuilloraExcluded"));
    QVERIFY(excluded.waitUntilShown(10000));
    QRect where;
    QTRY_VERIFY_WITH_TIMEOUT((where = WaylandSession::boundsOfColour(WaylandSession::mutterFrame(), green)).width() == 300,
                             20000);
    CaptureExclusionRegistry::shared().registerWindow(excluded.windowID());
    const StillPicture still = displayStill(portalTestDisplays().value(0).id);
    CaptureExclusionRegistry::shared().unregisterWindow(excluded.windowID());
    QVERIFY(still.ok());
    QVERIFY(WaylandSession::boundsOfColour(still.image, green).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(WaylandSession::boundsOfColour(WaylandSession::mutterFrame(), green).width() == 300, 20000);
  }

  // A choice kept with persist_mode 2 comes back with its token: the desktop does not ask again.
  void aKeptChoiceNeedsNoSecondConsent() {
    const auto startWith = [](const QString& token) {
      return offThread([token] {
        PortalScreenCast cast(30000);
        if (!cast.createSession().ok()) return QString();
        PortalScreenCast::Selection selection;
        selection.types = PortalScreenCast::monitor;
        selection.persistMode = PortalScreenCast::persistUntilRevoked;
        selection.restoreToken = token;
        if (!cast.selectSources(selection).ok()) return QString();
        const PortalScreenCast::Started started = cast.start();
        return started.answer.ok() && !started.streams.isEmpty() ? started.restoreToken : QString();
      });
    };
    const QString token = startWith({});
    QVERIFY(!token.isEmpty());
    QCOMPARE(callsOf(QStringLiteral("Start"), QStringLiteral("consent"), QStringLiteral("asked")), 1);
    QVERIFY(!startWith(token).isEmpty());
    QCOMPARE(callsOf(QStringLiteral("Start"), QStringLiteral("consent"), QStringLiteral("asked")), 1);
    QCOMPARE(callsOf(QStringLiteral("Start"), QStringLiteral("consent"), QStringLiteral("restored")), 1);
  }

  // The chooser's wait has no clock, so the portal's front end leaving the bus (here: another one
  // taking its name, as a restart does) must end it, as failed and saying why. Last, as the
  // session's portal is another from here on.
  void aPortalThatLeavesEndsTheChoosersWait() {
    QVERIFY(TestPortalBackend::setAnswer(QStringLiteral("screencast"), QStringLiteral("hold")));
    const auto restore = qScopeGuard([] {
      TestPortalBackend::answerHeld(QStringLiteral("cancel"));
      TestPortalBackend::setAnswer(QStringLiteral("screencast"), QStringLiteral("approve"));
    });
    std::future<QList<StillPicture>> choice =
        std::async(std::launch::async, [] { return StillSource::forSession().chosenWindows(false, 60000); });
    // Before the future's end, which waits for the choice: a failed check must not hang there.
    const auto ended = qScopeGuard([] { PortalStillSource::withdrawWindowChoice(); });
    QTRY_COMPARE_WITH_TIMEOUT(callsOf(QStringLiteral("Start")), 1, 20000);
    // Kept running until the session ends.
    static QProcess replacement;
    replacement.start(QStringLiteral("/usr/libexec/xdg-desktop-portal"), {QStringLiteral("--replace")});
    QVERIFY(replacement.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(choice.wait_for(std::chrono::seconds(0)) == std::future_status::ready, 15000);
    const QList<StillPicture> stills = choice.get();
    QVERIFY(stills.value(0).failure);
    QCOMPARE(stills[0].failure->kind, StillFailure::Kind::failed);
    QVERIFY2(stills[0].failure->message.contains(QStringLiteral("left the bus")), qPrintable(stills[0].failure->message));
  }

 private:
  QMap<QString, QByteArray> m_picturesBefore;
};

QUILLORA_TEST_MAIN(TestPortalStillsWaylandSession)
#include "test_portal_stills_wayland_session.moc"
