// Screenshots of the real application on a real Wayland desktop (mutter with XWayland, PipeWire,
// the portal front end and the session's test backend), driven through its doors: the launcher's
// `quillora --action`, the tray menu on a tray host, and the session bus. Each picture is compared
// with mutter's own frame of the same display, taken through GStreamer.
#include "platform/testing/test_registry.h"

#include "app/tests/app_bus_actions.h"
#include "app/tests/quillora_app_process.h"
#include "capture/screenshot/desktop_capture_notice.h"
#include "platform/desktop/tests/fixtures/dbus_mock_calls.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/test_build_paths.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/tray_host.h"
#include "platform/testing/wayland_session.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <csignal>

namespace {

const QColor kRed(230, 40, 20);

QStringList savedFiles(const QString& home, const QString& pattern) {
  QStringList paths;
  QDirIterator it(home, {pattern}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) paths << it.next();
  paths.sort();
  return paths;
}

QStringList screenshots(const QString& home) { return savedFiles(home, QStringLiteral("*Screenshot *.png")); }

bool xdotool(const QStringList& arguments) { return QProcess::execute(QStringLiteral("/usr/bin/xdotool"), arguments) == 0; }

bool launcherAction(const QString& name) {
  QProcess launcher;
  launcher.start(testBuildPath(QUILLORA_EXECUTABLE), {QStringLiteral("--action"), name});
  return launcher.waitForFinished(30000) && launcher.exitCode() == 0;
}

// The notifications shown since the log was made: the stand-in's record is cleared first.
class NoticeLog {
 public:
  NoticeLog() { clearDBusMockCalls(kNotifications, kNotificationsPath); }
  QStringList titled(const QString& title) const {
    QStringList bodies;
    for (const DBusMockCall& call : dbusMockCalls(kNotifications, kNotificationsPath, QStringLiteral("Notify")))
      if (call.arguments.value(3).toString() == title) bodies << call.arguments.value(4).toString();
    return bodies;
  }
  QString all() const {
    QStringList lines;
    for (const DBusMockCall& call : dbusMockCalls(kNotifications, kNotificationsPath, QStringLiteral("Notify")))
      lines << call.arguments.value(3).toString() + QStringLiteral(": ") + call.arguments.value(4).toString();
    return lines.join(QLatin1Char('\n'));
  }

 private:
  const QString kNotifications = QStringLiteral("org.freedesktop.Notifications");
  const QString kNotificationsPath = QStringLiteral("/org/freedesktop/Notifications");
};

// A stop of ours (a cancel, a quit) is no failure to tell the user of.
void expectNothingSaidOfAScreenshot(const NoticeLog& notices) {
  QVERIFY2(notices.titled(QStringLiteral("Screenshot Not Saved")).isEmpty() &&
               notices.titled(QStringLiteral("Screenshot Failed")).isEmpty(),
           qPrintable(notices.all()));
}

int portalCalls(const QString& method) {
  int n = 0;
  for (const QJsonValue& call : TestPortalBackend::calls())
    n += call.toObject().value(QStringLiteral("method")).toString() == method;
  return n;
}

QString history() {
  QFile file(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/QuilloraLogs/activity.json"));
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The picture matches mutter's own frame of the same display, and shows the window's colour where
// the window is.
void expectTheDesktopsPixels(const QString& path, const QString& connector, const QRect& window) {
  const QImage shot(path);
  QVERIFY2(!shot.isNull(), qPrintable(path));
  QCOMPARE(shot.size(), QSize(1920, 1080));
  const QImage reference = WaylandSession::mutterFrame(connector);
  const double differing = WaylandSession::differingFraction(shot, reference);
  QVERIFY2(differing <= 0.01, qPrintable(QStringLiteral("%1: %2 % of the pixels differ from mutter's frame")
                                             .arg(QFileInfo(path).fileName())
                                             .arg(differing * 100)));
  if (!window.isEmpty()) QVERIFY(WaylandSession::isSolid(shot, window, kRed));
}

// What the desktop's screenshot folder (the session's Pictures folder, whatever HOME a test sets)
// holds now.
QStringList picturesNow() {
  static const QString folder = qEnvironmentVariable("QUILLORA_TEST_SESSION_DIR") + QStringLiteral("/home/Pictures");
  return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

// The desktop's permission store, where the portal keeps its answer to "may this application take
// screenshots?" (for an application outside a sandbox, under the empty id).
QDBusMessage permissionStore(const QString& method, const QVariantList& arguments) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.impl.portal.PermissionStore"), QStringLiteral("/org/freedesktop/impl/portal/PermissionStore"),
      QStringLiteral("org.freedesktop.impl.portal.PermissionStore"), method);
  call.setArguments(arguments);
  return QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
}

// The kept answer for us: "yes", "no", or empty when none is kept.
QString keptScreenshotAnswer() {
  const QDBusMessage reply =
      permissionStore(QStringLiteral("Lookup"), {QStringLiteral("screenshot"), QStringLiteral("screenshot")});
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
  QMap<QString, QStringList> permissions;
  reply.arguments().constFirst().value<QDBusArgument>() >> permissions;
  return permissions.value(QString()).value(0);
}

class WaylandApp {
 public:
  explicit WaylandApp(const QString& displayMode) {
    UserDefaults seed(QStringLiteral("com.orbitalquarry.Quillora"),
                      qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/quillora"));
    seed.set(QStringLiteral("DisplayMode"), displayMode);
    seed.set(QStringLiteral("ShowInformationNotes"), false);
    (void)seed.synchronize();
    app = std::make_unique<QuilloraAppProcess>();
  }
  bool ready() { return app->waitForLine(QStringLiteral("✅ App Shortcuts parameters refreshed"), 60000); }
  std::unique_ptr<QuilloraAppProcess> app;
};

}  // namespace

class WaylandScreenshotsSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QUILLORA_REQUIRE_WAYLAND_SESSION(); }

  void init() { QVERIFY(TestPortalBackend::setAnswer(QStringLiteral("all"), QStringLiteral("approve"))); }

  // The launcher's entry and the tray menu take the full screen: the desktop's own pixels, the
  // application's windows through XWayland.
  void fullScreenShowsTheDesktop() {
    TestEnvironment::IsolatedHome home;
    WaylandColourWindow window(kRed, QSize(400, 300), QStringLiteral("full screen"));
    const QRect where = window.waitUntilShown();
    QVERIFY2(!where.isEmpty() && where.right() < 1920, "the window is not on the first display");
    WaylandApp quillora(QStringLiteral("single"));
    QVERIFY2(quillora.ready(), qPrintable(quillora.app->log()));
    QVERIFY2(quillora.app->contains(QStringLiteral("🪟 Wayland session")), qPrintable(quillora.app->log()));
    NoticeLog notices;

    QVERIFY(launcherAction(QStringLiteral("take-screenshot")));
    QVERIFY2(quillora.app->waitForLine(QStringLiteral("✅ Full screenshot saved")), qPrintable(quillora.app->log().right(3000)));
    QTRY_COMPARE_WITH_TIMEOUT(screenshots(home.path()).size(), 1, 10000);
    expectTheDesktopsPixels(screenshots(home.path()).first(), QStringLiteral("Meta-0"), where);
    QVERIFY(history().contains(QFileInfo(screenshots(home.path()).first()).fileName()));
    QTRY_COMPARE_WITH_TIMEOUT(notices.titled(QStringLiteral("Screenshot Captured")).size(), 1, 30000);

    // The tray menu, on a tray host running through XWayland.
    if (TrayHost::executable().isEmpty()) QSKIP("trayer is not installed (scripts/bootstrap)");
    TrayHost tray;
    QVERIFY(tray.start());
    std::optional<QPoint> icon;
    QTRY_VERIFY2_WITH_TIMEOUT((icon = TrayHost::iconCentre(QStringLiteral("Quillora"))).has_value(),
                              qPrintable(TrayHost::windowTree()), 15000);
    quillora.app->pump(1100);  // the next name gets its own second
    QVERIFY2(TrayHost::openMenu(*icon, QStringLiteral("Quillora")), "the tray menu never showed");
    // The first item: "Screenshot Full Screen".
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return")}));
    QTRY_COMPARE_WITH_TIMEOUT(screenshots(home.path()).size(), 2, 30000);
    tray.stop();
    expectTheDesktopsPixels(screenshots(home.path()).last(), QStringLiteral("Meta-0"), where);
  }

  // One display (the display picker's card) and all displays, over the session bus.
  void oneAndAllDisplays() {
    TestEnvironment::IsolatedHome home;
    WaylandColourWindow window(kRed, QSize(400, 300), QStringLiteral("displays"));
    const QRect where = window.waitUntilShown();
    QVERIFY(!where.isEmpty());
    WaylandApp quillora(QStringLiteral("multi"));
    QVERIFY2(quillora.ready(), qPrintable(quillora.app->log()));

    // One display: the display picker (our own window, through XWayland), its first card, Capture.
    QVERIFY(callAppAction(QStringLiteral("TakeScreenshot"), {QStringLiteral("currentDisplay")}));
    QStringList picker;
    QTRY_VERIFY_WITH_TIMEOUT(!(picker = SessionTools::visibleWindowsTitled(QStringLiteral("Focus Display"))).isEmpty(),
                             20000);
    const QHash<QString, int> frame = SessionTools::windowGeometry(picker.first());
    const QPoint origin(frame.value(QStringLiteral("X")), frame.value(QStringLiteral("Y")));
    quillora.app->pump(500);
    // The panel's fixed layout: the first display's card, then the Capture button.
    const QPoint card = origin + QPoint(190, 205), capture = origin + QPoint(616, 34);
    QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(card.x()), QString::number(card.y()),
                     QStringLiteral("click"), QStringLiteral("1")}));
    quillora.app->pump(300);
    QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(capture.x()), QString::number(capture.y()),
                     QStringLiteral("click"), QStringLiteral("1")}));
    QTRY_COMPARE_WITH_TIMEOUT(screenshots(home.path()).size(), 1, 30000);
    const QString one = screenshots(home.path()).first();
    // Named as the desktop names the display (its display configuration), not by its XWayland output.
    QVERIFY2(QFileInfo(one).fileName().startsWith(QStringLiteral("Screenshot MetaVendor ")), qPrintable(one));
    expectTheDesktopsPixels(one, QStringLiteral("Meta-0"), where);
    QFile::remove(one);

    // All displays at once: one question to the desktop, a file per display.
    QVERIFY(TestPortalBackend::clearCalls());
    QVERIFY(callAppAction(QStringLiteral("TakeScreenshot"), {QStringLiteral("allDisplays")}));
    QTRY_COMPARE_WITH_TIMEOUT(screenshots(home.path()).size(), 2, 30000);
    const QStringList both = screenshots(home.path());
    // Named for their displays in order: the first display first.
    expectTheDesktopsPixels(both[0], QStringLiteral("Meta-0"), where);
    expectTheDesktopsPixels(both[1], QStringLiteral("Meta-1"), {});
    int screenshotsAsked = 0;
    for (const QJsonValue& call : TestPortalBackend::calls())
      screenshotsAsked += call.toObject().value(QStringLiteral("method")).toString() == QLatin1String("Screenshot");
    QCOMPARE(screenshotsAsked, 1);
  }

  // The selection is drawn over a frozen still of the desktop, then cut from it.
  void aSelectionIsCutFromTheDesktopsStill() {
    TestEnvironment::IsolatedHome home;
    WaylandColourWindow window(kRed, QSize(400, 300), QStringLiteral("selection"));
    const QRect where = window.waitUntilShown();
    QVERIFY(!where.isEmpty());
    WaylandApp quillora(QStringLiteral("single"));
    QVERIFY2(quillora.ready(), qPrintable(quillora.app->log()));
    const QImage reference = WaylandSession::mutterFrame(QStringLiteral("Meta-0"));

    QVERIFY(callAppAction(QStringLiteral("TakeScreenshot"), {QStringLiteral("selection")}));
    QVERIFY2(quillora.app->waitForLine(QStringLiteral("🚀 HOTKEY: screencapture started (interactive=yes)")),
             qPrintable(quillora.app->log()));
    QTRY_VERIFY_WITH_TIMEOUT(!SessionTools::visibleWindowsTitled(QStringLiteral("quillora-screencapture selection")).isEmpty(),
                             30000);
    // From a little outside the window to a little inside it.
    const QRect drag(where.topLeft() - QPoint(50, 40), where.center());
    QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(drag.left()), QString::number(drag.top()),
                     QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove"),
                     QString::number(drag.left() + 20), QString::number(drag.top() + 20), QStringLiteral("mousemove"),
                     QString::number(drag.right()), QString::number(drag.bottom()), QStringLiteral("mouseup"),
                     QStringLiteral("1")}));
    QVERIFY2(quillora.app->waitForLine(QStringLiteral("✅ Screenshot saved: ")), qPrintable(quillora.app->log().right(3000)));
    const QStringList saved = screenshots(home.path());
    QCOMPARE(saved.size(), 1);
    const QImage shot(saved.first());
    QVERIFY(qAbs(shot.width() - drag.width()) <= 2 && qAbs(shot.height() - drag.height()) <= 2);
    const QRect cut(drag.topLeft(), shot.size());
    const double differing = WaylandSession::differingFraction(shot, reference.copy(cut));
    QVERIFY2(differing <= 0.01, qPrintable(QStringLiteral("%1 % of the pixels differ").arg(differing * 100)));
    QVERIFY(WaylandSession::isSolid(shot, where.intersected(cut).translated(-cut.topLeft()), kRed));
  }

  // A window through the desktop's own chooser: the picture is the window, its size and colour.
  // A window with a client-side shadow (GTK's on GNOME) keeps it transparent in a format with
  // alpha, and loses it in one without: never a black frame.
  void aWindowThroughTheDesktopsChooser_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<int>("shadow");
    QTest::addColumn<QSize>("size");
    QTest::newRow("png") << QStringLiteral("PNG") << QStringLiteral("png") << 0 << QSize(360, 240);
    QTest::newRow("png, shadowed") << QStringLiteral("PNG") << QStringLiteral("png") << 24 << QSize(408, 288);
    QTest::newRow("jpeg, shadowed") << QStringLiteral("JPEG") << QStringLiteral("jpg") << 24 << QSize(360, 240);
  }

  void aWindowThroughTheDesktopsChooser() {
    QFETCH(QString, format);
    QFETCH(QString, extension);
    QFETCH(int, shadow);
    QFETCH(QSize, size);
    TestEnvironment::IsolatedHome home;
    {
      UserDefaults seed(QStringLiteral("com.orbitalquarry.Quillora"),
                        qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/quillora"));
      seed.set(QStringLiteral("ScreenshotFormat"), format);
      QVERIFY(seed.synchronize());
    }
    WaylandApp quillora(QStringLiteral("single"));
    QVERIFY2(quillora.ready(), qPrintable(quillora.app->log()));
    NoticeLog notices;
    // Shown last, it has the focus: what this desktop's chooser offers.
    WaylandColourWindow window(kRed, QSize(360, 240), QStringLiteral("window"), 0, shadow);
    QVERIFY(!window.waitUntilShown().isEmpty());
    QVERIFY(callAppAction(QStringLiteral("TakeScreenshot"), {QStringLiteral("window")}));
    const QString pattern = QStringLiteral("Window Screenshot *.") + extension;
    if (!quillora.app->waitServing([&] { return !savedFiles(home.path(), pattern).isEmpty(); }, 30000)) {
      quillora.app->printTail();
      qInfo("the portal's backend answered: %s", QJsonDocument(TestPortalBackend::calls()).toJson(QJsonDocument::Compact).constData());
    }
    QCOMPARE(savedFiles(home.path(), pattern).size(), 1);
    const QImage shot = QImage(savedFiles(home.path(), pattern).first()).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(shot.size(), size);
    const QRect body = QRect(QPoint(0, 0), size).adjusted(size.width() > 360 ? shadow : 0, size.height() > 240 ? shadow : 0,
                                                           size.width() > 360 ? -shadow : 0, size.height() > 240 ? -shadow : 0);
    // A JPEG's edges blur a little into their neighbours.
    const bool lossy = extension == QLatin1String("jpg");
    QVERIFY(WaylandSession::isSolid(shot, lossy ? body.adjusted(2, 2, -2, -2) : body, kRed, lossy ? 8 : 2));
    if (size.width() > 360) {
      QCOMPARE(qAlpha(shot.pixel(0, 0)), 0);
      QCOMPARE(qAlpha(shot.pixel(shot.width() - 1, shot.height() - 1)), 0);
    }
    QTRY_COMPARE_WITH_TIMEOUT(notices.titled(QStringLiteral("Window Screenshot Captured")).size(), 1, 30000);
  }

  // A "Deny" the desktop keeps (GNOME asks once): the notice says how to be asked again, and the
  // command it names forgets the kept answer, so that the next screenshot asks and is saved.
  void aKeptDenyIsSaidAndCanBeForgotten() {
    TestEnvironment::IsolatedHome home;
    QVERIFY(permissionStore(QStringLiteral("SetPermission"),
                            {QStringLiteral("screenshot"), true, QStringLiteral("screenshot"), QString(),
                             QStringList{QStringLiteral("no")}})
                .type() == QDBusMessage::ReplyMessage);
    QCOMPARE(keptScreenshotAnswer(), QStringLiteral("no"));
    WaylandApp quillora(QStringLiteral("single"));
    QVERIFY2(quillora.ready(), qPrintable(quillora.app->log()));
    NoticeLog notices;
    QVERIFY(launcherAction(QStringLiteral("take-screenshot")));
    QTRY_COMPARE_WITH_TIMEOUT(notices.titled(QStringLiteral("Screenshot Not Saved")).size(), 1, 30000);
    QVERIFY2(notices.titled(QStringLiteral("Screenshot Not Saved")).first().contains(
                 QStringLiteral("run “quillora --reset-screenshot-permission” to be asked again")),
             qPrintable(notices.all()));

    QProcess reset;
    reset.start(testBuildPath(QUILLORA_EXECUTABLE), {QStringLiteral("--reset-screenshot-permission")});
    QVERIFY(reset.waitForFinished(10000));
    QCOMPARE(reset.exitCode(), 0);
    QVERIFY2(reset.readAllStandardOutput().contains("will ask again"), "the command did not say what it did");
    QCOMPARE(keptScreenshotAnswer(), QString());
    QVERIFY(launcherAction(QStringLiteral("take-screenshot")));
    QTRY_COMPARE_WITH_TIMEOUT(screenshots(home.path()).size(), 1, 30000);
    QCOMPARE(keptScreenshotAnswer(), QStringLiteral("yes"));  // asked, and allowed
  }

  // The user allows the desktop's screenshot only after we stopped waiting for it: the desktop
  // writes its picture of the whole desktop all the same, and that file goes once its answer comes.
  void aLateAnswersFileIsRemoved() {
    TestEnvironment::IsolatedHome home;
    WaylandApp quillora(QStringLiteral("single"));
    QVERIFY2(quillora.ready(), qPrintable(quillora.app->log()));
    const QStringList before = picturesNow();
    QVERIFY2(QFileInfo::exists(qEnvironmentVariable("QUILLORA_TEST_SESSION_DIR") + QStringLiteral("/home/Pictures")),
             "the session has no Pictures folder");
    NoticeLog notices;
    QVERIFY(TestPortalBackend::clearCalls());
    QVERIFY(TestPortalBackend::setAnswer(QStringLiteral("screenshot"), QStringLiteral("late")));
    QVERIFY(launcherAction(QStringLiteral("take-screenshot")));
    QTRY_COMPARE_WITH_TIMEOUT(notices.titled(QStringLiteral("Screenshot Not Saved")).size(), 1, 75000);
    const auto written = [] {
      for (const QJsonValue& call : TestPortalBackend::calls())
        if (call.toObject().value(QStringLiteral("method")).toString() == QLatin1String("Screenshot") &&
            call.toObject().value(QStringLiteral("response")).toInt() == 0)
          return true;
      return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(written(), 30000);
    quillora.app->pump(2000);
    QVERIFY2(picturesNow() == before, qPrintable(picturesNow().join(QLatin1Char(' ')) + QStringLiteral("\n") +
                                                 quillora.app->log().right(2000)));
    QVERIFY(savedFiles(home.path(), QStringLiteral("*.png")).isEmpty());
  }

  // The desktop writes its picture of the whole desktop and never answers: once we stop waiting,
  // that file goes all the same, and the notice blames the desktop's silence, not the display.
  void anUnansweredRequestsFileIsRemovedAndTheNoticeSaysSo() {
    TestEnvironment::IsolatedHome home;
    WaylandApp quillora(QStringLiteral("single"));
    QVERIFY2(quillora.ready(), qPrintable(quillora.app->log()));
    // One answered first: the desktop's folder is known from its answer, as Pictures is at home.
    QVERIFY(launcherAction(QStringLiteral("take-screenshot")));
    QTRY_COMPARE_WITH_TIMEOUT(screenshots(home.path()).size(), 1, 30000);
    quillora.app->pump(1000);
    const QStringList before = picturesNow();
    NoticeLog notices;
    QVERIFY(TestPortalBackend::clearCalls());
    QVERIFY(TestPortalBackend::setAnswer(QStringLiteral("screenshot"), QStringLiteral("silent")));
    const auto restore = qScopeGuard([] { TestPortalBackend::setAnswer(QStringLiteral("screenshot"), QStringLiteral("approve")); });
    QVERIFY(launcherAction(QStringLiteral("take-screenshot")));
    QTRY_VERIFY_WITH_TIMEOUT(picturesNow() != before, 20000);  // written, unanswered
    QTRY_COMPARE_WITH_TIMEOUT(notices.titled(QStringLiteral("Screenshot Not Saved")).size(), 1, 75000);
    const QString said = notices.titled(QStringLiteral("Screenshot Not Saved")).constFirst();
    QVERIFY2(said.contains(QLatin1String("the desktop did not answer in time")), qPrintable(said));
    QVERIFY2(!said.contains(QLatin1String("display")), qPrintable(said));
    QVERIFY2(picturesNow() == before, qPrintable(picturesNow().join(QLatin1Char(' ')) + QStringLiteral("\n") +
                                                 quillora.app->log().right(2000)));
    QCOMPARE(screenshots(home.path()).size(), 1);
  }

  // The desktop says no, or the user cancels its dialog: nothing is written, nothing is recorded,
  // and the notice says why.
  void aRefusalOrACancelSavesNothingAndSaysWhy_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("windowNotice");  // the window chooser's refusal is no kept screenshot permission
    QTest::newRow("refused") << QStringLiteral("refuse") << DesktopCaptureNotice::refused()
                             << QStringLiteral("The desktop did not allow the window to be captured.");
    QTest::newRow("cancelled") << QStringLiteral("cancel") << QStringLiteral("The screenshot was cancelled.")
                               << QStringLiteral("The screenshot was cancelled.");
  }

  void aRefusalOrACancelSavesNothingAndSaysWhy() {
    QFETCH(QString, answer);
    QFETCH(QString, notice);
    QFETCH(QString, windowNotice);
    TestEnvironment::IsolatedHome home;
    WaylandApp quillora(QStringLiteral("single"));
    QVERIFY2(quillora.ready(), qPrintable(quillora.app->log()));
    QVERIFY(TestPortalBackend::setAnswer(QStringLiteral("all"), answer));
    NoticeLog notices;

    QVERIFY(launcherAction(QStringLiteral("take-screenshot")));
    QTRY_COMPARE_WITH_TIMEOUT(notices.titled(QStringLiteral("Screenshot Not Saved")), QStringList{notice}, 30000);
    // The selection's still and a window share the answer.
    QVERIFY(callAppAction(QStringLiteral("TakeScreenshot"), {QStringLiteral("selection")}));
    QTRY_COMPARE_WITH_TIMEOUT(notices.titled(QStringLiteral("Screenshot Not Saved")), (QStringList{notice, notice}), 30000);
    QVERIFY(callAppAction(QStringLiteral("TakeScreenshot"), {QStringLiteral("window")}));
    QTRY_COMPARE_WITH_TIMEOUT(notices.titled(QStringLiteral("Screenshot Not Saved")),
                              (QStringList{notice, notice, windowNotice}), 30000);
    quillora.app->pump(1000);
    QVERIFY2(notices.titled(QStringLiteral("Screenshot Not Saved")).size() == 3, qPrintable(notices.all()));
    QVERIFY(savedFiles(home.path(), QStringLiteral("*.png")).isEmpty());
    QVERIFY(!history().contains(QStringLiteral("Screenshot")));
  }

  // The lens reads the screen through the same permission: a refusal is said, with how to be
  // asked again, once for the opening.
  void theMagnifiersRefusalSaysHowToAllowIt() {
    TestEnvironment::IsolatedHome home;
    WaylandApp quillora(QStringLiteral("single"));
    QVERIFY2(quillora.ready(), qPrintable(quillora.app->log()));
    QVERIFY(TestPortalBackend::setAnswer(QStringLiteral("screenshot"), QStringLiteral("refuse")));
    NoticeLog notices;
    QVERIFY(callAppAction(QStringLiteral("ToggleMagnifier")));
    QTRY_COMPARE_WITH_TIMEOUT(notices.titled(QStringLiteral("Magnifier Not Available")),
                              QStringList{DesktopCaptureNotice::magnifierRefused()}, 30000);
    quillora.app->pump(1500);
    QCOMPARE(notices.titled(QStringLiteral("Magnifier Not Available")).size(), 1);
    QVERIFY(callAppAction(QStringLiteral("ToggleMagnifier")));
  }

  // A quit while the desktop still asks about a still (its window chooser, or its screenshot
  // dialog): the request is closed, so the dialog goes and the desktop writes nothing, nothing
  // says the screenshot failed, and the process ends soon after, its bus name free for the next
  // copy.
  void aQuitWhileTheDesktopAsksEnds_data() {
    QTest::addColumn<QString>("portal");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("request");
    QTest::newRow("window chooser") << QStringLiteral("screencast") << QStringLiteral("window") << QStringLiteral("Start");
    QTest::newRow("screenshot") << QStringLiteral("screenshot") << QStringLiteral("fullscreen")
                                << QStringLiteral("Screenshot");
  }

  void aQuitWhileTheDesktopAsksEnds() {
    QFETCH(QString, portal);
    QFETCH(QString, kind);
    QFETCH(QString, request);
    TestEnvironment::IsolatedHome home;
    WaylandApp quillora(QStringLiteral("single"));
    QVERIFY2(quillora.ready(), qPrintable(quillora.app->log()));
    WaylandColourWindow window(kRed, QSize(360, 240), QStringLiteral("held"));
    QVERIFY(!window.waitUntilShown().isEmpty());
    QVERIFY(TestPortalBackend::clearCalls());
    QVERIFY(TestPortalBackend::setAnswer(portal, QStringLiteral("hold")));
    QVERIFY(callAppAction(QStringLiteral("TakeScreenshot"), {kind}));
    QTRY_COMPARE_WITH_TIMEOUT(portalCalls(request), 1, 20000);
    NoticeLog notices;

    QVERIFY(::kill(pid_t(quillora.app->processId()), SIGTERM) == 0);
    QVERIFY2(quillora.app->waitForExit(20000), qPrintable(quillora.app->log().right(3000)));
    QCOMPARE(portalCalls(QStringLiteral("Request.Close")), 1);
    expectNothingSaidOfAScreenshot(notices);
    QVERIFY(savedFiles(home.path(), QStringLiteral("*.png")).isEmpty());
  }

  // Cancelling while the desktop's chooser is open for a window still closes the chooser at once;
  // nothing is saved, and nothing is said of it: the stop was the user's own.
  void aCancelWithTheChooserOpenWithdrawsIt_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("window") << QStringLiteral("window");
    QTest::newRow("windows") << QStringLiteral("multiWindow");
  }

  void aCancelWithTheChooserOpenWithdrawsIt() {
    QFETCH(QString, kind);
    TestEnvironment::IsolatedHome home;
    WaylandApp quillora(QStringLiteral("single"));
    QVERIFY2(quillora.ready(), qPrintable(quillora.app->log()));
    WaylandColourWindow window(kRed, QSize(360, 240), QStringLiteral("held"));
    QVERIFY(!window.waitUntilShown().isEmpty());
    NoticeLog notices;
    QVERIFY(TestPortalBackend::clearCalls());
    QVERIFY(TestPortalBackend::setAnswer(QStringLiteral("screencast"), QStringLiteral("hold")));
    QVERIFY(callAppAction(QStringLiteral("TakeScreenshot"), {kind}));
    QTRY_COMPARE_WITH_TIMEOUT(portalCalls(QStringLiteral("Start")), 1, 20000);

    QVERIFY(launcherAction(QStringLiteral("cancel-selection")));
    QTRY_COMPARE_WITH_TIMEOUT(portalCalls(QStringLiteral("Request.Close")), 1, 15000);
    quillora.app->pump(1500);
    expectNothingSaidOfAScreenshot(notices);
    QVERIFY(savedFiles(home.path(), QStringLiteral("*.png")).isEmpty());
  }

  // On GNOME a withdrawn chooser stays up (closing it would crash the desktop's portal): a window
  // still asked for meanwhile opens no second chooser over it, and its notice says why and what to
  // do; once that chooser is answered, the next one is asked and saved.
  void aChooserLeftOpenIsSaidWithWhatToDo_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("saved");
    QTest::newRow("window") << QStringLiteral("window") << QStringLiteral("Window Screenshot Captured");
    QTest::newRow("windows") << QStringLiteral("multiWindow") << QStringLiteral("Multi-Window Screenshot Captured");
  }

  void aChooserLeftOpenIsSaidWithWhatToDo() {
    QFETCH(QString, kind);
    QFETCH(QString, saved);
    TestEnvironment::IsolatedHome home;
    QVERIFY(TestPortalBackend::actAsGnome(true));
    const auto restore = qScopeGuard([] {
      TestPortalBackend::actAsGnome(false);
      TestPortalBackend::answerHeld(QStringLiteral("cancel"));
      TestPortalBackend::setAnswer(QStringLiteral("screencast"), QStringLiteral("approve"));
    });
    WaylandApp quillora(QStringLiteral("single"));
    QVERIFY2(quillora.ready(), qPrintable(quillora.app->log()));
    WaylandColourWindow window(kRed, QSize(360, 240), QStringLiteral("held"));
    QVERIFY(!window.waitUntilShown().isEmpty());
    QVERIFY(TestPortalBackend::clearCalls());
    QVERIFY(TestPortalBackend::setAnswer(QStringLiteral("screencast"), QStringLiteral("hold")));
    QVERIFY(callAppAction(QStringLiteral("TakeScreenshot"), {kind}));
    QTRY_COMPARE_WITH_TIMEOUT(portalCalls(QStringLiteral("Start")), 1, 20000);
    QVERIFY(launcherAction(QStringLiteral("cancel-selection")));
    quillora.app->pump(1500);
    QCOMPARE(portalCalls(QStringLiteral("Request.Close")), 0);

    NoticeLog notices;
    QVERIFY(callAppAction(QStringLiteral("TakeScreenshot"), {kind}));
    // The start's own "Quillora Is Running" (no tray here) comes 4 s after the start, which may be now.
    QTRY_VERIFY_WITH_TIMEOUT(!notices.titled(QStringLiteral("Screenshot Not Saved")).isEmpty(), 30000);
    quillora.app->pump(500);
    QCOMPARE(notices.titled(QStringLiteral("Screenshot Not Saved")),
             QStringList{DesktopCaptureNotice::windowChooserStillOpen()});
    QVERIFY2(notices.titled(QStringLiteral("Screenshot Failed")).isEmpty(), qPrintable(notices.all()));
    QCOMPARE(portalCalls(QStringLiteral("CreateSession")), 1);

    QVERIFY(TestPortalBackend::answerHeld(QStringLiteral("cancel")));
    QVERIFY(TestPortalBackend::setAnswer(QStringLiteral("screencast"), QStringLiteral("approve")));
    quillora.app->pump(1000);
    QVERIFY(callAppAction(QStringLiteral("TakeScreenshot"), {kind}));
    QTRY_COMPARE_WITH_TIMEOUT(notices.titled(saved).size(), 1, 30000);
    QCOMPARE(portalCalls(QStringLiteral("CreateSession")), 2);
  }
};

QUILLORA_TEST_MAIN(WaylandScreenshotsSessionTest)
#include "test_wayland_screenshots_wayland_session.moc"
