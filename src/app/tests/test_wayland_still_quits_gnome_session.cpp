// A quit a moment after a full-screen still asked on the session bus, on GNOME's own portal:
// GNOME goes on with a request the quit withdrew and writes its screenshot into Pictures (as
// Screenshot-<N>.png) all the same.
#include "platform/testing/test_registry.h"

#include "app/tests/app_bus_actions.h"
#include "app/tests/desktop_still_quits.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/wayland_session.h"

#include <QtTest>

class WaylandStillQuitsGnomeSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_GNOME_SESSION();
    QVERIFY(GnomeDesktop::setScreenshotsAllowed(true));
  }

  void aQuitJustAfterAStillLeavesPicturesAsTheUserHadIt_data() { DesktopStillQuits::doorRows(); }
  void aQuitJustAfterAStillLeavesPicturesAsTheUserHadIt() {
    QFETCH(QString, door);
    QFETCH(int, delayMs);
    DesktopStillQuits::quitJustAfterAStill(door, delayMs, DesktopScreenshots::kReady, [] {
      return bool(callAppAction(QStringLiteral("TakeScreenshot"), {QStringLiteral("fullscreen")}));
    });
  }

  void aQuitWhileAPickerTakesItsStillLeavesPicturesAsTheUserHadIt_data() { DesktopStillQuits::pickerDoorRows(); }
  void aQuitWhileAPickerTakesItsStillLeavesPicturesAsTheUserHadIt() {
    QFETCH(QString, stillDoor);
    QFETCH(int, delayMs);
    DesktopStillQuits::quitJustAfterAStill(
        QStringLiteral("SIGTERM"), delayMs, DesktopScreenshots::kReady, [stillDoor] { return DesktopStillQuits::openPickerDoor(stillDoor); },
        QStringLiteral("multi"));
  }

  // Another program's screenshot saved while the desktop takes ours is the user's, and stays: only
  // the file the desktop's answer names goes.
  void anotherProgramsScreenshotDuringTheQuitStays_data() { DesktopStillQuits::anotherProgramRows(); }
  void anotherProgramsScreenshotDuringTheQuitStays() {
    QFETCH(QString, door);
    QFETCH(int, delayMs);
    DesktopStillQuits::quitJustAfterAStill(
        door, delayMs, DesktopScreenshots::kReady,
        [] { return bool(callAppAction(QStringLiteral("TakeScreenshot"), {QStringLiteral("fullscreen")})); },
        QStringLiteral("single"), [](QMap<QString, QByteArray>& users) {
          return DesktopStillQuits::anotherProgramSaves(users, QStringLiteral("Screenshot-9.png"));
        });
  }
};

QUILLORA_TEST_MAIN(WaylandStillQuitsGnomeSessionTest)
#include "test_wayland_still_quits_gnome_session.moc"
