#include "platform/testing/test_registry.h"

#include "app/tests/quillora_app_process.h"

#include "platform/foundation/user_defaults.h"
#include "platform/testing/media_tools.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/solid_colour_window.h"
#include "platform/testing/status_notifier_menu.h"
#include "platform/testing/status_notifier_watcher.h"
#include "platform/testing/test_build_paths.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/test_windows.h"
#include "recording/overlays/region_recording_finder_thumbnail.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>
#include <QtTest>
#include <memory>

namespace {

void regionDoorXdo(const QStringList& arguments) { SessionTools::output(QStringLiteral("xdotool"), arguments); }

// Press, move in steps, release: as a hand drags.
void regionDoorDrag(QuilloraAppProcess& app, QPoint from, QPoint to) {
  regionDoorXdo({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y())});
  app.pump(150);
  regionDoorXdo({QStringLiteral("mousedown"), QStringLiteral("1")});
  app.pump(150);
  for (int i = 1; i <= 5; ++i) {
    const QPoint at = from + (to - from) * i / 5;
    regionDoorXdo({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    app.pump(80);
  }
  regionDoorXdo({QStringLiteral("mouseup"), QStringLiteral("1")});
  app.pump(300);
}

// The visible windows of ours with the title, as "x,y,w,h".
QStringList regionDoorWindows(const QString& title) {
  QStringList frames;
  for (const QString& id : SessionTools::visibleWindowsTitled(title)) {
    const QHash<QString, int> values = SessionTools::windowGeometry(id);
    frames << QStringLiteral("%1,%2,%3,%4").arg(values.value(QStringLiteral("X"))).arg(values.value(QStringLiteral("Y")))
                  .arg(values.value(QStringLiteral("WIDTH"))).arg(values.value(QStringLiteral("HEIGHT")));
  }
  frames.sort();
  return frames;
}

// The windows with the title once they are `expected`, or as they stand after `timeoutMs`: the
// application shows and hides them at once, the X server and window manager in their own time.
QStringList regionDoorWindowsOnceThey(QuilloraAppProcess& app, const QString& title, const QStringList& expected,
                                      int timeoutMs = 10000) {
  QElapsedTimer timer;
  timer.start();
  QStringList frames = regionDoorWindows(title);
  while (frames != expected && timer.elapsed() < timeoutMs) {
    app.pump(100);
    frames = regionDoorWindows(title);
  }
  return frames;
}

QStringList regionDoorMovies() {
  QStringList movies;
  for (const QFileInfo& info : QDir(QDir::home().filePath(QStringLiteral("Videos")))
                                   .entryInfoList({QStringLiteral("*.mov"), QStringLiteral("*.mp4")}, QDir::Files))
    movies << info.absoluteFilePath();
  return movies;
}

QSize regionDoorVideoSize(const QString& movie) {
  for (const QJsonValue& stream : MediaTools::ffprobe(movie).value(QStringLiteral("streams")).toArray())
    if (stream.toObject().value(QStringLiteral("codec_type")).toString() == QLatin1String("video"))
      return {stream.toObject().value(QStringLiteral("width")).toInt(), stream.toObject().value(QStringLiteral("height")).toInt()};
  return {};
}

void seedRegionDoorSettings(const QString& target) {
  UserDefaults seed(QStringLiteral("com.orbitalquarry.Quillora"), qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/quillora"));
  seed.set(QStringLiteral("RecordingEngine"), QStringLiteral("sc"));
  seed.set(QStringLiteral("RecordingTarget"), target);
  seed.set(QStringLiteral("LastMobilityCoreRecordingTarget"), target);
  seed.set(QStringLiteral("RecordMicrophone"), false);
  QVERIFY(seed.synchronize());
}

// How far `seen` is from `expected` dimmed by the veil (black at 0.4: each channel at 0.6, or as
// is with `veiled` false), in the worst channel.
int regionDoorVeilError(QRgb seen, QRgb expected, bool veiled) {
  const double keep = veiled ? 0.6 : 1.0;
  return std::max({std::abs(qRed(seen) - int(qRed(expected) * keep + 0.5)),
                   std::abs(qGreen(seen) - int(qGreen(expected) * keep + 0.5)),
                   std::abs(qBlue(seen) - int(qBlue(expected) * keep + 0.5))});
}

}  // namespace

class RegionRecordingDoorsSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }

  void hotKeyRecordsADraggedRegion() {
    TestEnvironment::IsolatedHome home;
    seedRegionDoorSettings(QStringLiteral("region"));
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));

    regionDoorXdo({QStringLiteral("key"), QStringLiteral("super+shift+r")});
    QVERIFY2(app.waitForLine(QStringLiteral("📺 MobilityCoreRegionSelector: Created overlays on 2 screen(s)")), qPrintable(app.log()));
    const QStringList overlays{QStringLiteral("0,0,1920,1080"), QStringLiteral("1920,0,1920,1080")};
    QCOMPARE(regionDoorWindowsOnceThey(app, QStringLiteral("RegionSelectionOverlay"), overlays), overlays);
    const QStringList killSwitches{QStringLiteral("1838,998,58,58"), QStringLiteral("3758,998,58,58")};
    QCOMPARE(regionDoorWindowsOnceThey(app, QStringLiteral("RegionKillSwitchPanel"), killSwitches), killSwitches);

    regionDoorDrag(app, {2100, 300}, {2400, 500});
    QVERIFY2(app.waitForLine(QStringLiteral("✅ MobilityCoreRegionSelector: Selected region on display")), qPrintable(app.log()));
    QVERIFY2(app.waitForLine(QStringLiteral("✅ MobilityCore recording started successfully")), qPrintable(app.log()));
    QVERIFY(app.contains(QStringLiteral("🎬 Quillora: Set pending region: (180, 300, 300, 200)")));
    QVERIFY(regionDoorWindowsOnceThey(app, QStringLiteral("RegionSelectionOverlay"), {}).isEmpty());
    // While it records, the kill switch stands on M-2 only; a double click stops once.
    const QStringList m2KillSwitch{QStringLiteral("3758,998,58,58")};
    QCOMPARE(regionDoorWindowsOnceThey(app, QStringLiteral("RegionKillSwitchPanel"), m2KillSwitch), m2KillSwitch);
    app.pump(1000);
    regionDoorXdo({QStringLiteral("mousemove"), QStringLiteral("3787"), QStringLiteral("1027"), QStringLiteral("click"),
                   QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("1")});
    QVERIFY2(app.waitForLine(QStringLiteral("📢 Notification sent: Recording Saved"), 30000), qPrintable(app.log()));
    QCOMPARE(app.count(QStringLiteral("🛑 RegionKillSwitch: Stopping all region captures")), 1);
    QVERIFY(regionDoorWindowsOnceThey(app, QStringLiteral("RegionKillSwitchPanel"), {}).isEmpty());

    const QStringList movies = regionDoorMovies();
    QCOMPARE(movies.size(), 1);
    QCOMPARE(regionDoorVideoSize(movies.first()), QSize(300, 200));
    QTRY_VERIFY_WITH_TIMEOUT(
        QFileInfo::exists(RegionRecordingFinderThumbnail::thumbnailPath(QUrl::fromLocalFile(movies.first()))), 10000);
  }

  // The selector is open and a pause is held for its start: Stop (the tray's) and the recording
  // hot key pressed again each withdraw the start and close the selector, once, and the pause
  // goes with its start: the next recording runs unpaused.
  void aStopWhileTheRegionIsChosenClosesTheSelector_data() {
    QTest::addColumn<QString>("door");
    QTest::newRow("the hot key again") << "hotkey";
    QTest::newRow("the tray's Stop") << "tray";
  }
  void aStopWhileTheRegionIsChosenClosesTheSelector() {
    QFETCH(QString, door);
    TestEnvironment::IsolatedHome home;
    seedRegionDoorSettings(QStringLiteral("region"));
    StatusNotifierWatcher watcher;
    QVERIFY(watcher.waitUntilReady());
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log().right(4000)));
    QTRY_VERIFY_WITH_TIMEOUT(!watcher.items().isEmpty(), 20000);
    const QString tray = watcher.items().first();
    const QStringList overlays{QStringLiteral("0,0,1920,1080"), QStringLiteral("1920,0,1920,1080")};

    regionDoorXdo({QStringLiteral("key"), QStringLiteral("super+shift+r")});
    QCOMPARE(regionDoorWindowsOnceThey(app, QStringLiteral("RegionSelectionOverlay"), overlays), overlays);
    regionDoorXdo({QStringLiteral("key"), QStringLiteral("super+shift+p")});
    QVERIFY2(app.waitForLine(QStringLiteral("Pause held until the recording whose target is being chosen starts")),
             qPrintable(app.log().right(4000)));
    if (door == QLatin1String("hotkey")) {
      regionDoorXdo({QStringLiteral("key"), QStringLiteral("super+shift+r")});
    } else {
      bool clicked = false;
      for (QDeadlineTimer deadline(5000); !clicked && !deadline.hasExpired();) {
        clicked = StatusNotifierMenu::clickEntry(tray, StatusNotifierMenu::menuPath(tray), QStringLiteral("Stop Recording"));
        if (!clicked) app.pump(100);
      }
      QVERIFY2(clicked, "the tray's menu shows no Stop while the region is chosen");
    }
    app.pump(1500);
    QCOMPARE(app.count(QStringLiteral("📺 MobilityCoreRegionSelector: Created overlays on")), 1);  // not opened again
    QVERIFY2(regionDoorWindowsOnceThey(app, QStringLiteral("RegionSelectionOverlay"), {}).isEmpty(), qPrintable(app.log().right(4000)));
    QVERIFY(!app.contains(QStringLiteral("Not currently recording")));
    QVERIFY2(app.contains(QStringLiteral("the start is withdrawn")), qPrintable(app.log().right(4000)));

    regionDoorXdo({QStringLiteral("key"), QStringLiteral("super+shift+r")});
    QCOMPARE(regionDoorWindowsOnceThey(app, QStringLiteral("RegionSelectionOverlay"), overlays), overlays);
    regionDoorDrag(app, {300, 300}, {700, 600});
    QVERIFY2(app.waitForLine(QStringLiteral("✅ MobilityCore recording started successfully")), qPrintable(app.log().right(4000)));
    app.pump(1500);
    regionDoorXdo({QStringLiteral("key"), QStringLiteral("super+shift+r")});
    QVERIFY2(app.waitForLine(QStringLiteral("📢 Notification sent: Recording Saved"), 30000), qPrintable(app.log().right(4000)));
    QVERIFY2(!app.contains(QStringLiteral("Screen recording paused")), qPrintable(app.log().right(4000)));
    QCOMPARE(regionDoorMovies().size(), 1);
  }

  // No compositing manager runs: the selector shows the screen as it was, dimmed outside the
  // rectangle being drawn and as is inside it, on the session's X server and on one without the
  // Composite extension (no translucent windows at all).
  void withoutACompositorTheSelectorShowsTheScreenUnderItsVeil_data() {
    QTest::addColumn<bool>("plainServer");
    QTest::newRow("the session's X server") << false;
    QTest::newRow("an X server without Composite") << true;
  }
  void withoutACompositorTheSelectorShowsTheScreenUnderItsVeil() {
    QFETCH(bool, plainServer);
    TestEnvironment::IsolatedHome home;
    seedRegionDoorSettings(QStringLiteral("region"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QProcess server;
    std::unique_ptr<SolidColourWindow> red, blue;
    if (plainServer) {
      const QString display = QStringLiteral(":%1").arg(300 + QCoreApplication::applicationPid() % 600);
      server.setProgram(QStringLiteral("Xvfb"));
      server.setArguments({display, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x800x24"),
                           QStringLiteral("-extension"), QStringLiteral("Composite"), QStringLiteral("-nolisten"),
                           QStringLiteral("tcp")});
      server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
      server.start();
      QVERIFY(server.waitForStarted());
      QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X") + display.mid(1)), 10000);
      environment.insert(QStringLiteral("DISPLAY"), display);
    } else {
      red = std::make_unique<SolidColourWindow>(QColor(220, 40, 40));
      blue = std::make_unique<SolidColourWindow>(QColor(40, 90, 230));
      red->setGeometry(100, 100, 400, 300);
      blue->setGeometry(500, 100, 400, 300);
      red->show();
      blue->show();
      QTest::qWait(800);
    }
    const auto onDisplay = [&](const QString& program, const QStringList& arguments) {
      QProcess process;
      process.setProcessEnvironment(environment);
      process.setStandardInputFile(QProcess::nullDevice());
      process.start(program, arguments);
      if (!process.waitForFinished(20000)) process.kill(), process.waitForFinished();
    };
    // What the plain server shows: one red window over all of it.
    TestWindows desk;
    if (plainServer) {
      const QByteArray sessionDisplay = qgetenv("DISPLAY");
      qputenv("DISPLAY", environment.value(QStringLiteral("DISPLAY")).toUtf8());
      const bool started = desk.start({QStringLiteral("Desk:Desk:1280x800:dc2828:unmanaged")});
      qputenv("DISPLAY", sessionDisplay);
      QVERIFY(started);
    }
    const auto grab = [&](const QString& name) {
      const QString path = QDir::home().filePath(name);
      onDisplay(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path});
      return QImage(path).convertToFormat(QImage::Format_RGB32);
    };
    const auto xdo = [&](const QStringList& arguments) { onDisplay(QStringLiteral("xdotool"), arguments); };

    QuilloraAppProcess app(testBuildPath(QUILLORA_EXECUTABLE), {}, environment);
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
    app.pump(300);
    const QImage before = grab(QStringLiteral("before.png"));
    QVERIFY(!before.isNull());
    QVERIFY2(qRed(before.pixel(350, 250)) > 200, qPrintable(QColor(before.pixel(350, 250)).name()));

    xdo({QStringLiteral("key"), QStringLiteral("super+shift+r")});
    QVERIFY2(app.waitForLine(QStringLiteral("📺 MobilityCoreRegionSelector: Created overlays on")), qPrintable(app.log()));
    app.pump(500);
    xdo({QStringLiteral("mousemove"), QStringLiteral("300"), QStringLiteral("150")});
    app.pump(150);
    xdo({QStringLiteral("mousedown"), QStringLiteral("1")});
    app.pump(150);
    for (int i = 1; i <= 5; ++i) {
      xdo({QStringLiteral("mousemove"), QString::number(300 + 80 * i), QString::number(150 + 40 * i)});
      app.pump(80);
    }
    app.pump(500);
    const QImage during = grab(QStringLiteral("during.png"));
    // The right button ends the selection without a recording.
    xdo({QStringLiteral("click"), QStringLiteral("3")});
    xdo({QStringLiteral("mouseup"), QStringLiteral("1")});
    QVERIFY2(app.waitForLine(QStringLiteral("🎬 Region selection cancelled")), qPrintable(app.log()));
    app.stop();
    if (plainServer) {
      server.terminate();
      server.waitForFinished(5000);
    }
    QCOMPARE(during.size(), before.size());

    // Inside the rectangle (300,150)-(700,350), and outside it (on the session's server: on both
    // windows, and on the desktop of the second monitor).
    struct Probe {
      QPoint at;
      bool veiled;
    };
    QStringList wrong;
    // And the corners of each display's kill switch (58 px, 24 px in from its bottom-right corner):
    // the screen under the veil, not a black square around the round button.
    for (const Probe& probe : {Probe{{350, 250}, false}, Probe{{650, 250}, false}, Probe{{150, 150}, true},
                               Probe{{850, 380}, true}, Probe{{2500, 600}, true}, Probe{{1840, 1000}, true},
                               Probe{{3760, 1000}, true}, Probe{{1200, 720}, true}}) {
      if (!during.rect().contains(probe.at)) continue;
      const QRgb seen = during.pixel(probe.at);
      const QRgb was = before.pixel(probe.at);
      if (regionDoorVeilError(seen, was, probe.veiled) > 6)
        wrong << QStringLiteral("(%1,%2) %3: %4 over %5")
                     .arg(probe.at.x())
                     .arg(probe.at.y())
                     .arg(probe.veiled ? QStringLiteral("veiled") : QStringLiteral("clear"), QColor(seen).name(),
                          QColor(was).name());
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
  }

  void hotKeyRecordsThreeRegionsAfterTheSetupDialog() {
    TestEnvironment::IsolatedHome home;
    seedRegionDoorSettings(QStringLiteral("multiRegion"));
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
    regionDoorXdo({QStringLiteral("mousemove"), QStringLiteral("900"), QStringLiteral("100")});

    regionDoorXdo({QStringLiteral("key"), QStringLiteral("super+shift+r")});
    QVERIFY2(app.waitForLine(QStringLiteral("🎯 MobilityCoreRegionSelector: Starting multi-region selection")), qPrintable(app.log()));
    QStringList dialog;
    QElapsedTimer shown;
    shown.start();
    const QString dialogTitle = QStringLiteral("How many regions\\?");
    while ((dialog = SessionTools::visibleWindowsTitled(dialogTitle)).isEmpty() && shown.elapsed() < 10000) app.pump(100);
    QVERIFY2(!dialog.isEmpty(), qPrintable(app.log()));
    regionDoorXdo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), dialog.first()});
    app.pump(300);
    regionDoorXdo({QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("9")});
    app.pump(200);
    regionDoorXdo({QStringLiteral("key"), QStringLiteral("BackSpace"), QStringLiteral("3"), QStringLiteral("Return")});
    QVERIFY2(app.waitForLine(QStringLiteral("📺 MobilityCoreRegionSelector: Multi-region session started — 3 region(s), mic slot 1")),
             qPrintable(app.log()));
    const QStringList sessionPanel{QStringLiteral("24,330,260,420")};
    QCOMPARE(regionDoorWindowsOnceThey(app, QStringLiteral("Regions"), sessionPanel), sessionPanel);
    const QStringList overlays{QStringLiteral("0,0,1920,1080"), QStringLiteral("1920,0,1920,1080")};
    QCOMPARE(regionDoorWindowsOnceThey(app, QStringLiteral("MultiRegionSelectionOverlay"), overlays), overlays);

    regionDoorDrag(app, {2000, 100}, {2300, 300});
    regionDoorDrag(app, {600, 100}, {900, 300});
    regionDoorDrag(app, {3000, 600}, {3300, 800});
    QVERIFY2(app.waitForLine(QStringLiteral("✅ MobilityCoreRegionSelector: All 3 regions selected")), qPrintable(app.log()));
    QVERIFY2(app.waitForLine(QStringLiteral("✅ MobilityCore recording started successfully")), qPrintable(app.log()));
    QVERIFY(app.contains(QStringLiteral("🎬 Quillora: Set pending multi-region targets: 3, mic slot: 1")));
    app.pump(1500);
    regionDoorXdo({QStringLiteral("key"), QStringLiteral("super+shift+r")});
    QVERIFY2(app.waitForLine(QStringLiteral("📢 Notification sent: Recording Saved"), 30000), qPrintable(app.log()));
    const QStringList movies = regionDoorMovies();
    QCOMPARE(movies.size(), 3);
    for (const QString& movie : movies) QCOMPARE(regionDoorVideoSize(movie), QSize(300, 200));
  }
};

QUILLORA_TEST_MAIN(RegionRecordingDoorsSessionTest)
#include "test_region_recording_doors_session.moc"
