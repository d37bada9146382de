// The chrome and its edit control without a window manager: what they show follows the session
// and the colour-vision settings at once.
#include "platform/testing/test_registry.h"

#include "guide_windows/views/guide_window_chrome.h"
#include "guide_windows/views/guide_window_controller.h"
#include "guide_windows/views/screenshot_preview_edit_control.h"
#include "settings/store/system_colors.h"
#include "fixtures/guide_window_rig.h"

#include <QTest>

class GuideWindowChromeTest : public QObject {
  Q_OBJECT
 private slots:
  void theWebPreviewEditControlNamesTheWebCaptureAndFollowsColourVision() {
    GuideWindowRig rig;
    GuideWindowController* controller = GuideWindowController::show(GuideWindowID::webCapturePreview);
    QVERIFY(controller);
    ScreenshotPreviewEditControl* edit = controller->chrome()->editControl();
    QVERIFY(edit->isVisibleTo(controller->window()));
    QCOMPARE(edit->toolTip(), QStringLiteral("Edit web capture"));
    QCOMPARE(edit->systemImage(), QStringLiteral("pencil.tip.crop.circle"));
    const QColor blue = edit->accent();

    rig.settings.setBlueYellowColorblindModeEnabled(true);
    QVERIFY(edit->accent() != blue);
    QCOMPARE(edit->accent(), edit->effectiveAccent());

    edit->click();
    edit->click();
    QVERIFY(!controller->session().isScreenshotEditing());
    QCOMPARE(edit->toolTip(), QStringLiteral("Edit web capture"));
    edit->click();
    QCOMPARE(edit->accessibleName(), QStringLiteral("Exit web capture editor"));
    QCOMPARE(edit->systemImage(), QStringLiteral("pencil.tip.crop.circle.fill"));
    QVERIFY(edit->isProminent());
  }

  void contentNeverShrinksTheWindowBelowItsMinimum() {
    GuideWindowRig rig;
    GuideWindowController* controller = GuideWindowController::show(GuideWindowID::quitProtection);
    QVERIFY(controller);
    controller->window()->resize(100, 100);
    QCOMPARE(controller->window()->size(), QSize(520, 420));
    QCOMPARE(controller->chrome()->minimumSize(), QSize(520, 420));
  }
};

QUILLORA_TEST_MAIN(GuideWindowChromeTest)
#include "test_guide_window_chrome.moc"
