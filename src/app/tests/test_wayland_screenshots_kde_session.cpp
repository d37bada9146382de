// Screenshots of the real application on KDE's own portal (KWin with xdg-desktop-portal-kde),
// driven through its doors (the launcher's `quillora --action`, the session bus, a selection
// dragged with the pointer): each picture is KWin's own, the copy KDE's screenshot service wrote
// into Pictures for it is gone, and the user's own files there keep their bytes. KDE never asks
// before a still, so the first one is saved at once, with nothing asked of the user.
#include "platform/testing/test_registry.h"

#include "app/tests/desktop_screenshot_checks.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/wayland_session.h"

#include <QtTest>

class WaylandScreenshotsKdeSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_KDE_SESSION();
    // Named as GNOME names its screenshots, and as KDE names them, from long ago.
    QVERIFY(DesktopScreenshots::saveOwnPicture(QStringLiteral("Screenshot.png")));
    QVERIFY(DesktopScreenshots::saveOwnPicture(QStringLiteral("Screenshot_20250101_120000.png")));
  }

  // The session's first still: full screen from the launcher, then a selection over the frozen
  // still.
  void fullScreenAndSelectionAreKWinsPixels() { DesktopScreenshots::verifyFullScreenAndSelection(); }

  void allDisplaysAreKWinsPixels() { DesktopScreenshots::verifyAllDisplays(); }
};

QUILLORA_TEST_MAIN(WaylandScreenshotsKdeSessionTest)
#include "test_wayland_screenshots_kde_session.moc"
