// The ways into the real application on a real Wayland desktop (mutter with XWayland, PipeWire,
// the portal front end and the session's test backend): the hot keys the desktop binds through its
// global-shortcuts portal, and the tray icon as a StatusNotifierItem, with its menu over
// com.canonical.dbusmenu, read and clicked as a desktop's panel does.
#include "platform/testing/test_registry.h"

#include "app/tests/app_bus_actions.h"
#include "app/tests/quillora_app_process.h"
#include "app/tests/wayland_doors_support.h"
#include "app/tests/wayland_recording_support.h"
#include "hotkeys/hotkey_manager.h"
#include "platform/desktop/tests/fixtures/dbus_mock_calls.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/status_notifier_menu.h"
#include "platform/testing/status_notifier_watcher.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/wayland_session.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>
#include <functional>

// Named: the area compiles in unity batches.
namespace WaylandDoors {

// The picture is the desktop's own: it matches mutter's frame of the first display.
void expectMutterPixels(const QString& path) {
  const QImage shot(path);
  QVERIFY2(!shot.isNull(), qPrintable(path));
  QCOMPARE(shot.size(), QSize(1920, 1080));
  const double differing = WaylandSession::differingFraction(shot, WaylandSession::mutterFrame(QStringLiteral("Meta-0")));
  QVERIFY2(differing <= 0.01, qPrintable(QStringLiteral("%1 % of the pixels differ from mutter's frame").arg(differing * 100)));
}

// Waits, by the clock (a frame of mutter's takes a while), for a frame of the monitor that `holds`.
bool waitForFrame(const QString& monitor, const std::function<bool(const QImage&)>& holds, int timeoutMs = 30000) {
  const QDeadlineTimer deadline(timeoutMs);
  do {
    const QImage frame = WaylandSession::mutterFrame(monitor).convertToFormat(QImage::Format_RGB32);
    if (!frame.isNull() && holds(frame)) return true;
    QTest::qWait(100);
  } while (!deadline.hasExpired());
  return false;
}

using StatusNotifierMenu::callItem;
using StatusNotifierMenu::menuEntries;

}  // namespace WaylandDoors

namespace wd = WaylandDoors;

class WaylandDoorsSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QUILLORA_REQUIRE_WAYLAND_SESSION(); }

  void init() {
    QVERIFY(TestPortalBackend::setAnswer(QStringLiteral("all"), QStringLiteral("approve")));
    QVERIFY(TestPortalBackend::setShortcutsDesktop(QStringLiteral("standard")));
  }
  void cleanup() { QVERIFY(TestPortalBackend::setShortcutsDesktop(QStringLiteral("standard"))); }

  // At start the desktop is asked to bind every hot key; its Activated runs the hot key's action.
  void theHotKeysAreTheDesktopsGlobalShortcuts() {
    TestEnvironment::IsolatedHome home;
    QVERIFY(TestPortalBackend::clearCalls());
    // The screen engine recording the main display.
    QVERIFY(WaylandRecordingSupport::seed(QStringLiteral("sc"), QStringLiteral("main")));
    std::unique_ptr<QuilloraAppProcess> quillora = wd::startSeededQuillora();
    QVERIFY2(quillora->waitForLine(QStringLiteral("⌨️ Global shortcuts: the desktop bound"), 60000),
             qPrintable(quillora->log()));
    const QMap<QString, QString> bound = TestPortalBackend::lastBoundShortcuts();
    QCOMPARE(QStringList(bound.keys()), wd::defaultShortcutIds());
    QCOMPARE(bound.value(QStringLiteral("screenshot_fullscreen")), QStringLiteral("SHIFT+LOGO+3"));

    QVERIFY(TestPortalBackend::activateShortcut(QStringLiteral("screenshot_fullscreen")));
    QVERIFY2(quillora->waitForLine(QStringLiteral("✅ Full screenshot saved"), 30000), qPrintable(quillora->log().right(3000)));
    QTRY_COMPARE_WITH_TIMEOUT(wd::savedScreenshots(home.path()).size(), 1, 10000);
    wd::expectMutterPixels(wd::savedScreenshots(home.path()).first());

    // Start/stop recording: a real movie of the display, through the desktop's screen cast.
    QVERIFY(TestPortalBackend::activateShortcut(QStringLiteral("recording_toggle")));
    QVERIFY2(quillora->waitForLine(QStringLiteral("🎯 Screen Recording triggered from: hotkey"), 30000),
             qPrintable(quillora->log().right(3000)));
    QVERIFY2(quillora->waitForLine(QStringLiteral("✅ MobilityCore recording started successfully"), 60000),
             qPrintable(quillora->log().right(3000)));
    quillora->pump(3000);
    QVERIFY(TestPortalBackend::activateShortcut(QStringLiteral("recording_toggle")));
    QVERIFY2(quillora->waitForLine(QStringLiteral("📢 Notification sent: Recording Saved"), 60000),
             qPrintable(quillora->log().right(3000)));
    const QStringList movies = WaylandRecordingSupport::movies();
    QCOMPARE(movies.size(), 1);
    QVERIFY2(WaylandRecordingSupport::movieSeconds(movies.first()) >= 2, qPrintable(movies.first()));
    QVERIFY(!WaylandSession::movieFrame(movies.first(), 1).isNull());
  }

  // A desktop that binds the hot keys given with the session (KDE Plasma 5.27, whose BindShortcuts
  // binds nothing and opens its Shortcuts settings): at each start every hot key is bound by then,
  // runs when pressed, and the desktop's settings never open.
  void aDesktopThatBindsWithTheSessionBindsEveryHotKeyAtEachStart() {
    TestEnvironment::IsolatedHome home;
    QVERIFY(TestPortalBackend::setShortcutsDesktop(QStringLiteral("kde-5.27")));
    QVERIFY(TestPortalBackend::clearCalls());
    const QStringList expected = wd::defaultShortcutIds();
    for (int start = 1; start <= 2; ++start) {
      std::unique_ptr<QuilloraAppProcess> quillora = wd::startSeededQuillora();
      QVERIFY2(quillora->waitForLine(QStringLiteral("⌨️ Global shortcuts: the desktop bound"), 60000),
               qPrintable(quillora->log()));
      QVERIFY2(quillora->contains(QStringLiteral("⌨️ Global shortcuts: the desktop bound %1 shortcuts").arg(expected.size())),
               qPrintable(quillora->log().split(u'\n').filter(QStringLiteral("Global shortcuts")).join(u'\n')));
      QVERIFY(TestPortalBackend::activateShortcut(QStringLiteral("screenshot_fullscreen")));
      QVERIFY2(quillora->waitForLine(QStringLiteral("✅ Full screenshot saved"), 30000), qPrintable(quillora->log().right(3000)));
      QTRY_COMPARE_WITH_TIMEOUT(wd::savedScreenshots(home.path()).size(), start, 10000);
    }
    QStringList sessions, pages;
    for (const QJsonValue& value : TestPortalBackend::calls()) {
      const QJsonObject call = value.toObject();
      if (call.value(QStringLiteral("portal")).toString() != QLatin1String("globalshortcuts")) continue;
      const QString method = call.value(QStringLiteral("method")).toString();
      if (method == QLatin1String("BindShortcuts"))
        pages << call.value(QStringLiteral("options")).toObject().value(QStringLiteral("opened")).toString();
      if (method != QLatin1String("CreateSession")) continue;
      QStringList ids;
      for (const QJsonValue& shortcut : call.value(QStringLiteral("options")).toObject().value(QStringLiteral("shortcuts")).toArray())
        ids << shortcut.toArray().at(0).toString();
      ids.sort();
      QCOMPARE(ids, expected);
      sessions << method;
    }
    QCOMPARE(sessions.size(), 2);
    QVERIFY2(pages.isEmpty(), qPrintable(QStringLiteral("BindShortcuts opened ") + pages.join(u' ')));
  }

  // The selection's veil dims both displays, the desktop's own window beneath it too; the
  // magnifier's lens over that window shows its red, not XWayland's black.
  void theSelectionAndTheLensCoverTheDesktop() {
    TestEnvironment::IsolatedHome home;
    const QColor red(230, 40, 20);
    WaylandColourWindow window(red, QSize(400, 300), QStringLiteral("beneath"));
    const QRect where = window.waitUntilShown();
    QVERIFY2(!where.isEmpty() && where.right() < 1920, "the window is not on the first display");
    // A lens of 224 points at twice the size.
    std::unique_ptr<QuilloraAppProcess> quillora = wd::startSeededQuillora(
        {}, {{QStringLiteral("ToolkitMagnifierZoomLevel"), 2.0}, {QStringLiteral("ToolkitMagnifierSize"), 224.0}});
    QVERIFY2(quillora->waitForLine(QStringLiteral("✅ App Shortcuts parameters refreshed"), 60000), qPrintable(quillora->log()));
    const QRect middle(400, 100, 1000, 600);
    const double before[2] = {WaylandSession::meanBrightness(WaylandSession::mutterFrame(QStringLiteral("Meta-0")), middle),
                              WaylandSession::meanBrightness(WaylandSession::mutterFrame(QStringLiteral("Meta-1")), middle)};

    QVERIFY(callAppAction(QStringLiteral("TakeScreenshot"), {QStringLiteral("selection")}));
    QVERIFY2(quillora->waitForLine(QStringLiteral("🚀 HOTKEY: screencapture started (interactive=yes)"), 30000),
             qPrintable(quillora->log()));
    QTRY_VERIFY_WITH_TIMEOUT(!SessionTools::visibleWindowsTitled(QStringLiteral("quillora-screencapture selection")).isEmpty(),
                             30000);
    for (int i = 0; i < 2; ++i)
      QVERIFY2(wd::waitForFrame(QStringLiteral("Meta-%1").arg(i),
                                [&](const QImage& frame) { return WaylandSession::meanBrightness(frame, middle) < before[i] - 20; }),
               qPrintable(QStringLiteral("display %1 is not dimmed").arg(i)));
    QVERIFY(QProcess::execute(QStringLiteral("/usr/bin/xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")}) == 0);
    QTRY_VERIFY_WITH_TIMEOUT(SessionTools::visibleWindowsTitled(QStringLiteral("quillora-screencapture selection")).isEmpty(),
                             20000);

    // The lens, by its bus door, where the pointer is: 30 pixels inside the window's right edge.
    // Magnified twice, the window's red reaches 60 pixels right of the pointer, where the
    // desktop beyond the window shows without the lens.
    const QPoint pointer(where.right() - 30, where.center().y());
    QVERIFY(QProcess::execute(QStringLiteral("/usr/bin/xdotool"),
                              {QStringLiteral("mousemove"), QString::number(pointer.x()), QString::number(pointer.y())}) == 0);
    const QRect beyond(pointer + QPoint(40, -10), QSize(15, 20));
    QVERIFY(!WaylandSession::isSolid(WaylandSession::mutterFrame(QStringLiteral("Meta-0")).convertToFormat(QImage::Format_RGB32),
                                     beyond, red, 12));
    QVERIFY(callAppAction(QStringLiteral("ToggleMagnifier")));
    QVERIFY2(wd::waitForFrame(QStringLiteral("Meta-0"),
                              [&](const QImage& frame) { return WaylandSession::isSolid(frame, beyond, red, 12); }),
             "the lens does not show the window's red magnified");
    QVERIFY(callAppAction(QStringLiteral("ToggleMagnifier")));
  }

  // The desktop writes its picture for the selection's still and never answers: once the tool
  // stops waiting, the notice says the desktop did not answer (not that a file is missing). The
  // file it wrote is named by no answer and this backend is not GNOME's, whose names alone are
  // known: it is not taken for ours (the user's own screenshots bear such names too). In the
  // session's own home, where the desktop writes, as on a real one.
  void aSelectionTheDesktopNeverAnswersSaysSo() {
    std::unique_ptr<QuilloraAppProcess> quillora = wd::startSeededQuillora();
    QVERIFY2(quillora->waitForLine(QStringLiteral("✅ App Shortcuts parameters refreshed"), 60000), qPrintable(quillora->log()));
    const QDir pictures(QDir::home().filePath(QStringLiteral("Pictures")));
    const QStringList before = pictures.entryList(QDir::Files | QDir::Hidden);
    WaylandRecordingSupport::clearNotices();
    QVERIFY(TestPortalBackend::setAnswer(QStringLiteral("screenshot"), QStringLiteral("silent")));
    QVERIFY(callAppAction(QStringLiteral("TakeScreenshot"), {QStringLiteral("selection")}));
    QTRY_VERIFY_WITH_TIMEOUT(pictures.entryList(QDir::Files | QDir::Hidden) != before, 20000);  // written, unanswered
    const auto notSaved = [] {
      return WaylandRecordingSupport::notices().filter(QRegularExpression(QStringLiteral("^Screenshot Not Saved\n")));
    };
    QTRY_VERIFY_WITH_TIMEOUT(!notSaved().isEmpty(), 80000);
    QCOMPARE(notSaved(), QStringList{QStringLiteral("Screenshot Not Saved\nScreenshot was not saved: the desktop did not answer in time.")});
    QStringList after = pictures.entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : before) QVERIFY2(after.removeOne(name), qPrintable(name));
    QCOMPARE(after.size(), 1);  // the desktop's own, unanswered
    QVERIFY(wd::savedScreenshots(QDir::homePath()).isEmpty());
  }

  // The default icon is near-white, which a light panel does not show: while the user keeps it,
  // the item names the symbolic icon installed with the application, which the panel paints in
  // its own foreground colour; the picture stays for a panel that takes no names. Run from the
  // build no theme holds the name, and none is sent.
  void theDefaultTrayIconIsOneThePanelPaints() {
    for (const bool installed : {false, true}) {
      TestEnvironment::IsolatedHome home;
      if (installed)
        QVERIFY(StatusNotifierWatcher::installSymbolicIcon(home.filePath(QStringLiteral(".local/share")),
                                                           QStringLiteral("quillora-symbolic")));
      StatusNotifierWatcher watcher;
      QVERIFY(watcher.waitUntilReady());
      std::unique_ptr<QuilloraAppProcess> quillora = wd::startSeededQuillora();
      QVERIFY2(quillora->waitForLine(QStringLiteral("✅ App Shortcuts parameters refreshed"), 60000), qPrintable(quillora->log()));
      QStringList items;
      QTRY_VERIFY_WITH_TIMEOUT(!(items = watcher.items()).isEmpty(), 20000);
      QTRY_VERIFY_WITH_TIMEOUT(!StatusNotifierWatcher::itemIcon(items.first()).isNull(), 10000);
      QCOMPARE(StatusNotifierWatcher::itemProperty(items.first(), QStringLiteral("IconName")).toString(),
               installed ? QStringLiteral("quillora-symbolic") : QString());
    }
  }

  // With a panel that shows StatusNotifierItems, the tray icon is one: a coloured icon, a menu
  // over dbusmenu whose first entry takes a screenshot, and Activate opens the menu too.
  void theTrayIsAStatusNotifierItem() {
    TestEnvironment::IsolatedHome home;
    StatusNotifierWatcher watcher;
    QVERIFY(watcher.waitUntilReady());
    // A green icon chosen in the settings.
    std::unique_ptr<QuilloraAppProcess> quillora = wd::startSeededQuillora(QStringLiteral("#20C040FF"));
    QVERIFY2(quillora->waitForLine(QStringLiteral("✅ App Shortcuts parameters refreshed"), 60000), qPrintable(quillora->log()));
    QStringList items;
    QTRY_VERIFY_WITH_TIMEOUT(!(items = watcher.items()).isEmpty(), 20000);
    const QString item = items.first();

    const QImage icon = StatusNotifierWatcher::itemIcon(item);
    QVERIFY2(!icon.isNull(), "the item has no icon");
    int opaque = 0, green = 0;
    for (int y = 0; y < icon.height(); ++y)
      for (int x = 0; x < icon.width(); ++x) {
        const QRgb p = icon.pixel(x, y);
        if (qAlpha(p) <= 128) continue;
        ++opaque;
        green += qGreen(p) > qRed(p) + 60 && qGreen(p) > qBlue(p) + 60;
      }
    QVERIFY2(opaque > icon.width() * icon.height() / 20, "the item's icon is blank");
    QVERIFY2(green > opaque / 2, qPrintable(QStringLiteral("%1 of %2 pixels in the icon's colour").arg(green).arg(opaque)));
    // The colour the user chose is what the panel shows: no theme icon stands in for it.
    QCOMPARE(StatusNotifierWatcher::itemProperty(item, QStringLiteral("IconName")).toString(), QString());

    const QString menuPath = StatusNotifierWatcher::itemProperty(item, QStringLiteral("Menu")).value<QDBusObjectPath>().path();
    QVERIFY2(!menuPath.isEmpty(), "the item has no menu");
    QList<QPair<int, QString>> entries;
    QTRY_VERIFY_WITH_TIMEOUT(!(entries = wd::menuEntries(item, menuPath)).isEmpty(), 10000);
    QVERIFY2(entries.first().second.contains(QStringLiteral("Screenshot")), qPrintable(entries.first().second));

    // The panel's click on the icon: the menu opens.
    QCOMPARE(wd::callItem(item, QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.kde.StatusNotifierItem"),
                    QStringLiteral("Activate"), {0, 0})
                 .type(),
             QDBusMessage::ReplyMessage);
    quillora->pump(600);
    // The first item, from the keyboard.
    QCOMPARE(QProcess::execute(QStringLiteral("/usr/bin/xdotool"), {QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return")}), 0);
    QTRY_COMPARE_WITH_TIMEOUT(wd::savedScreenshots(home.path()).size(), 1, 30000);
    wd::expectMutterPixels(wd::savedScreenshots(home.path()).first());
    quillora->pump(1100);  // the next name gets its own second

    // The panel's own menu: the first entry clicked.
    QDBusMessage event = QDBusMessage::createMethodCall(item, menuPath, QStringLiteral("com.canonical.dbusmenu"),
                                                        QStringLiteral("Event"));
    event.setArguments({entries.first().first, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(QString())),
                        uint(0)});
    QCOMPARE(QDBusConnection::sessionBus().call(event, QDBus::Block, 10000).type(), QDBusMessage::ReplyMessage);
    QTRY_COMPARE_WITH_TIMEOUT(wd::savedScreenshots(home.path()).size(), 2, 30000);
    wd::expectMutterPixels(wd::savedScreenshots(home.path()).last());
    // With a tray there is nothing to say about reaching the application without one.
    quillora->pump(4500);
    QVERIFY2(!quillora->contains(QStringLiteral("No tray on this desktop")), qPrintable(quillora->log().right(2000)));
  }

  // With no tray of either kind the application says how to reach it.
  void withoutATrayTheApplicationSaysHowToReachIt() {
    TestEnvironment::IsolatedHome home;
    const QString notifications = QStringLiteral("org.freedesktop.Notifications");
    const QString path = QStringLiteral("/org/freedesktop/Notifications");
    clearDBusMockCalls(notifications, path);
    std::unique_ptr<QuilloraAppProcess> quillora = wd::startSeededQuillora();
    QVERIFY2(quillora->waitForLine(QStringLiteral("No tray on this desktop"), 60000), qPrintable(quillora->log()));
    QString body;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
          for (const DBusMockCall& call : dbusMockCalls(notifications, path, QStringLiteral("Notify")))
            if (call.arguments.value(3).toString() == QLatin1String("Quillora Is Running")) body = call.arguments.value(4).toString();
          return !body.isEmpty();
        }(),
        10000);
    QVERIFY2(body.contains(QStringLiteral("quillora-action take-screenshot")), qPrintable(body));
  }

  // Last: the front end is started again without the portal for the rest of this process. A
  // desktop without global shortcuts: the log says the keys are not global, and the command the
  // Keyboard Shortcuts tab gives runs the action from anywhere.
  void withoutThePortalTheCommandsRunTheActions() {
    PortalFrontEndWithout frontEnd({QStringLiteral("org.freedesktop.impl.portal.GlobalShortcuts")});
    QVERIFY(frontEnd.isReady());
    TestEnvironment::IsolatedHome home;
    std::unique_ptr<QuilloraAppProcess> quillora = wd::startSeededQuillora();
    QVERIFY2(quillora->waitForLine(QStringLiteral("⌨️ Global shortcuts: this desktop has no global-shortcuts portal"), 60000),
             qPrintable(quillora->log()));
    QVERIFY2(!quillora->contains(QStringLiteral("the desktop bound")), qPrintable(quillora->log()));
    QProcess command;
    command.start(testBuildPath(QUILLORA_ACTION_LAUNCHER), {QStringLiteral("screenshot-fullscreen")});
    QVERIFY(command.waitForFinished(30000));
    QCOMPARE(command.exitCode(), 0);
    QVERIFY2(quillora->waitForLine(QStringLiteral("✅ Full screenshot saved"), 30000), qPrintable(quillora->log().right(3000)));
    QTRY_COMPARE_WITH_TIMEOUT(wd::savedScreenshots(home.path()).size(), 1, 10000);
    wd::expectMutterPixels(wd::savedScreenshots(home.path()).first());
  }
};

QUILLORA_TEST_MAIN(WaylandDoorsSessionTest)
#include "test_wayland_doors_wayland_session.moc"
