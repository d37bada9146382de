// The availability guide through the doors the running application opens it by: the guide window
// "screenshotAvailability" and the screenshot-availability panel, as start-up installs them.
#include "platform/testing/test_registry.h"

#include "guide/magnifier/mini_magnifier_session.h"
#include "guide/magnifier/views/mini_magnifier_host.h"
#include "guide/magnifier/views/mini_magnifier_toggle_button.h"
#include "guide/panels/views/guide_panels_installer.h"
#include "guide/panels/views/screenshot_availability_guide_sheet.h"
#include "guide/panels/views/screenshot_availability_guide_view.h"
#include "guide_windows/tests/fixtures/guide_window_rig.h"
#include "guide_windows/views/screenshot_guide_panels.h"
#include "platform/testing/test_environment.h"
#include "ui/controls/views/informational_cards.h"
#include "ui/theme/views/archiver_compact_icon_button.h"
#include "ui/windows/views/quillora_borderless_window_movement_controller.h"
#include "web/browser/views/browser_launch_picker_panel.h"
#include "web/browser/views/launch_picker_header.h"

#include <QPushButton>
#include <QTest>
#include <memory>

class GuidePanelsDoorsSessionTest : public QObject {
  Q_OBJECT

  // The panel keeps its view (and the settings it reads) for the run.
  std::unique_ptr<GuideWindowRig> m_rig;

 private slots:
  void initTestCase() {
    m_rig = std::make_unique<GuideWindowRig>();
    m_rig->settings.setWebCaptureNetworkEnabled(true);
    GuidePanels::install();
  }
  void init() { QUILLORA_REQUIRE_SESSION(); }
  void cleanupTestCase() {
    ScreenshotAvailabilityGuidePanelController::shared().close();
    m_rig.reset();
  }

  void guideWindowShowsThePage() {
    GuideWindowController* controller = GuideWindowController::show(GuideWindowID::screenshotAvailability);
    QVERIFY(controller);
    QVERIFY(QTest::qWaitForWindowExposed(controller->window()));
    auto* sheet = controller->window()->findChild<ScreenshotAvailabilityGuideSheet*>();
    QVERIFY(sheet);
    QCOMPARE(sheet->cards().size(), 7);
    QCOMPARE(sheet->cards().last()->content().method, QStringLiteral("Web Capture"));
    GuideWindowRig::closeAll();
  }

  // The panel: the framed view, a lens that holds the panel still, the pin, and Done.
  void panelShowsTheFramedView() {
    auto& controller = ScreenshotAvailabilityGuidePanelController::shared();
    controller.present();
    QWidget* panel = controller.panel();
    QVERIFY(panel);
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    auto* view = panel->findChild<ScreenshotAvailabilityGuideView*>();
    QVERIFY(view);
    QCOMPARE(view->header()->title(), QStringLiteral("Screenshot Availability"));
    QCOMPARE(view->header()->subtitle(), QStringLiteral("Which display mode supports each capture type"));
    QCOMPARE(view->sheet()->cards().size(), 7);

    MiniMagnifierSession& session = GuidePanels::magnifierSession(&controller);
    QVERIFY(!session.isOn());
    QTest::mouseClick(view->magnifierToggle(), Qt::LeftButton);
    QVERIFY(session.isOn());
    QTRY_VERIFY(view->magnifierHost()->isLensShown());
    QVERIFY(QuilloraBorderlessWindowMovementController::isMovementSuppressed(panel));

    BrowserLaunchPickerPanelPinState& pin = GuidePanels::pinState(&controller);
    view->header()->pinButton()->click();
    QVERIFY(pin.isPinned());
    QVERIFY(panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    view->header()->pinButton()->click();
    QVERIFY(!pin.isPinned());

    QTest::mouseClick(view->doneButton(), Qt::LeftButton);
    QTRY_VERIFY(!panel->isVisible());
    QVERIFY(!QuilloraBorderlessWindowMovementController::isMovementSuppressed(panel));

    // Presented again: the same view, the lens as it was left.
    controller.present();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    QCOMPARE(panel->findChild<ScreenshotAvailabilityGuideView*>(), view);
    QVERIFY(session.isOn());
    QTRY_VERIFY(QuilloraBorderlessWindowMovementController::isMovementSuppressed(panel));
    panel->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(panel));
    QTest::keyClick(panel, Qt::Key_Escape);
    QTRY_VERIFY(!panel->isVisible());
  }
};

QUILLORA_TEST_MAIN(GuidePanelsDoorsSessionTest)
#include "test_guide_panels_doors_session.moc"
