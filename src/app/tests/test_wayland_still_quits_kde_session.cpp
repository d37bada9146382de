// A quit a moment after a full-screen still asked by its hot key, on KDE's own portal: KDE goes
// on with a request the quit closed and writes its screenshot into Pictures all the same.
#include "platform/testing/test_registry.h"

#include "app/tests/desktop_still_quits.h"
#include "platform/desktop/portal_global_shortcuts.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/wayland_session.h"

#include <QtTest>

class WaylandStillQuitsKdeSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QUILLORA_REQUIRE_KDE_SESSION(); }

  void aQuitJustAfterAStillLeavesPicturesAsTheUserHadIt_data() { DesktopStillQuits::doorRows(); }
  void aQuitJustAfterAStillLeavesPicturesAsTheUserHadIt() {
    QFETCH(QString, door);
    QFETCH(int, delayMs);
    DesktopStillQuits::quitJustAfterAStill(door, delayMs, QStringLiteral("⌨️ Global shortcuts: the desktop bound"), [] {
      return KdeDesktop::invokeShortcut(QLatin1String(PortalGlobalShortcuts::kSessionToken), QStringLiteral("screenshot_fullscreen"));
    });
  }

  void aQuitWhileAPickerTakesItsStillLeavesPicturesAsTheUserHadIt_data() { DesktopStillQuits::pickerDoorRows(); }
  void aQuitWhileAPickerTakesItsStillLeavesPicturesAsTheUserHadIt() {
    QFETCH(QString, stillDoor);
    QFETCH(int, delayMs);
    DesktopStillQuits::quitJustAfterAStill(
        QStringLiteral("SIGTERM"), delayMs, QStringLiteral("⌨️ Global shortcuts: the desktop bound"), [stillDoor] { return DesktopStillQuits::openPickerDoor(stillDoor); },
        QStringLiteral("multi"));
  }

  // Another program's screenshot saved while the desktop takes ours is the user's, and stays: only
  // the file the desktop's answer names goes.
  void anotherProgramsScreenshotDuringTheQuitStays_data() { DesktopStillQuits::anotherProgramRows(); }
  void anotherProgramsScreenshotDuringTheQuitStays() {
    QFETCH(QString, door);
    QFETCH(int, delayMs);
    DesktopStillQuits::quitJustAfterAStill(
        door, delayMs, QStringLiteral("⌨️ Global shortcuts: the desktop bound"),
        [] {
          return KdeDesktop::invokeShortcut(QLatin1String(PortalGlobalShortcuts::kSessionToken), QStringLiteral("screenshot_fullscreen"));
        },
        QStringLiteral("single"), [](QMap<QString, QByteArray>& users) {
          return DesktopStillQuits::anotherProgramSaves(users, QDateTime::currentDateTime().addSecs(30).toString(QStringLiteral("'Screenshot_'yyyyMMdd_HHmmss'.png'")));
        });
  }
};

QUILLORA_TEST_MAIN(WaylandStillQuitsKdeSessionTest)
#include "test_wayland_still_quits_kde_session.moc"
