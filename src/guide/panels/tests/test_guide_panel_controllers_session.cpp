// The guide panel controllers on the test session's two monitors: placement under the pointer,
// pin and place kept by a second present, Escape only in the panel, the chooser and guide pair,
// the chooser's fixed size against the window manager, and the screenshot pair's levels.
#include "platform/testing/test_registry.h"

#include "guide/panels/views/guide_explanation_card.h"
#include "guide/panels/views/guide_panel_content_views.h"
#include "guide/panels/views/guide_panel_controllers.h"
#include "guide/panels/views/guide_panels_installer.h"
#include "guide_windows/guide_panel_doors.h"
#include "guide_windows/tests/fixtures/guide_window_rig.h"
#include "guide_windows/views/screenshot_guide_panels.h"
#include "platform/testing/test_environment.h"
#include "settings_window/guides/views/format_info_popup_view.h"
#include "ui/theme/views/archiver_compact_icon_button.h"
#include "ui/theme/views/themed_buttons.h"
#include "web/browser/views/launch_picker_header.h"
#include "web/browser/views/launch_picker_option_card.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <memory>

namespace {

QScreen* secondMonitor() {
  for (QScreen* screen : QGuiApplication::screens())
    if (screen->geometry().x() >= 1920) return screen;
  return nullptr;
}

void pointAt(QScreen* screen) {
  QCursor::setPos(screen->geometry().center());
  QTRY_VERIFY(QGuiApplication::screenAt(QCursor::pos()) == screen);
}

// The panel's centre lies on the screen's available area's centre (within a pixel of rounding).
bool centredOn(const QWidget* panel, const QScreen* screen) {
  const QPoint delta = panel->geometry().center() - screen->availableGeometry().center();
  return std::abs(delta.x()) <= 1 && std::abs(delta.y()) <= 1;
}

bool staysOnTop(const QWidget* window) { return window->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

}  // namespace

class GuidePanelControllersSessionTest : public QObject {
  Q_OBJECT

  std::unique_ptr<GuideWindowRig> m_rig;

 private slots:
  void initTestCase() {
    m_rig = std::make_unique<GuideWindowRig>();
    GuidePanels::install();
  }
  void init() { QUILLORA_REQUIRE_SESSION(); }
  void cleanup() {
    ColorVisionGuidePanelController::shared().close();
    DisplayQualityGuidePanelController::shared().close();
    DisplayQualityGuideChooserPanelController::shared().close();
    ScreenshotFormatGuidePanelController::shared().close();
    ScreenshotAvailabilityGuidePanelController::shared().close();
  }
  void cleanupTestCase() { m_rig.reset(); }

  void presentKeepsPlaceAndPinUntilEscape() {
    QScreen* m2 = secondMonitor();
    QVERIFY(m2);
    pointAt(m2);
    auto& controller = ColorVisionGuidePanelController::shared();
    GuidePanelDoors::present(GuidePanelDoor::colorVision);
    BrowserLaunchPickerPanel* panel = controller.panel();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    QCOMPARE(panel->size(), QSize(520, 640));
    QTRY_VERIFY(centredOn(panel, m2));
    QVERIFY(qobject_cast<ColorVisionGuideView*>(controller.contentView()));

    // Moved and pinned: presenting again keeps both, with fresh content.
    const QPoint moved = panel->pos() + QPoint(-200, -40);
    panel->move(moved);
    QTRY_COMPARE(panel->pos(), moved);
    controller.togglePin();
    QVERIFY(controller.pinState().isPinned());
    QVERIFY(staysOnTop(panel));
    QWidget* firstView = controller.contentView();
    controller.present();
    QVERIFY(controller.contentView() != firstView);
    QCOMPARE(panel->pos(), moved);
    QVERIFY(controller.pinState().isPinned());
    QVERIFY(staysOnTop(panel));

    // Escape in another of our windows stays there.
    QLineEdit other;
    other.setWindowTitle(QStringLiteral("other"));
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    other.setText(QStringLiteral("kept"));
    QTest::keyClick(&other, Qt::Key_Escape);
    QVERIFY(panel->isVisible());

    // Escape in the panel closes it: unpinned, content dropped.
    panel->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(panel));
    QTest::keyClick(panel, Qt::Key_Escape);
    QTRY_VERIFY(!panel->isVisible());
    QVERIFY(!controller.pinState().isPinned());
    QVERIFY(!staysOnTop(panel));
    QVERIFY(!controller.contentView());
    QVERIFY(!controller.hasKeyMonitor());

    // Reopened: unpinned and centred under the pointer again.
    controller.present();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    QTRY_VERIFY(centredOn(panel, m2));
    QVERIFY(!controller.pinState().isPinned());
  }

  void chooserAndGuide() {
    QScreen* m2 = secondMonitor();
    QVERIFY(m2);
    pointAt(m2);
    auto& chooser = DisplayQualityGuideChooserPanelController::shared();
    auto& guide = DisplayQualityGuidePanelController::shared();
    GuidePanelDoors::present(GuidePanelDoor::displayQualityChooser);
    QVERIFY(QTest::qWaitForWindowExposed(chooser.panel()));
    QCOMPARE(chooser.panel()->size(), QSize(480, 400));
    QCOMPARE(DisplayQualityGuideChooserPanelController::activeChooser(), &chooser);
    auto* chooserView = qobject_cast<DisplayQualityGuideChooserView*>(chooser.contentView());
    QVERIFY(chooserView);
    QCOMPARE(chooserView->optionCards().size(), 2);

    QTest::mouseClick(chooserView->optionCards()[1], Qt::LeftButton);
    QTRY_VERIFY(!chooser.panel()->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(guide.panel()));
    auto* guideView = qobject_cast<DisplayQualityGuideView*>(guide.contentView());
    QVERIFY(guideView);
    QCOMPARE(guideView->header()->subtitle(), QStringLiteral("Multi-Display Mode"));
    QCOMPARE(guideView->methodCards().size(), 8);
    QVERIFY(DisplayQualityGuidePanelController::isGuidePresented());

    // Asked for the chooser while the guide shows: the guide comes forward, no chooser.
    chooser.present();
    QVERIFY(!chooser.panel()->isVisible());
    QVERIFY(guide.panel()->isVisible());

    // The guide follows the settings while open.
    m_rig->settings.setRecordingEngine(QStringLiteral("sc"));
    m_rig->settings.setWebRecordingNetworkEnabled(true);
    QTRY_COMPARE(guideView->methodCards().size(), 9);
    m_rig->settings.setWebRecordingNetworkEnabled(false);

    // Back: the guide goes, the chooser comes freshly placed.
    chooser.panel()->move(0, 0);
    QTest::mouseClick(guideView->backButton(), Qt::LeftButton);
    QTRY_VERIFY(!guide.panel()->isVisible());
    QVERIFY(!DisplayQualityGuidePanelController::isGuidePresented());
    QVERIFY(QTest::qWaitForWindowExposed(chooser.panel()));
    QTRY_VERIFY(centredOn(chooser.panel(), m2));
  }

  // The window manager may not resize the chooser: it goes back to 480 x 400 about its centre.
  void chooserSizeIsFixed() {
    auto& chooser = DisplayQualityGuideChooserPanelController::shared();
    chooser.present();
    QWidget* panel = chooser.panel();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    QProcess xdotool;
    xdotool.start(QStringLiteral("/usr/bin/xdotool"),
                  {QStringLiteral("windowsize"), QString::number(panel->winId()), QStringLiteral("600"),
                   QStringLiteral("500")});
    QVERIFY(xdotool.waitForFinished(10000));
    QTRY_COMPARE(panel->size(), QSize(480, 400));
    QTest::qWait(200);
    QCOMPARE(panel->size(), QSize(480, 400));
  }

  // A pinned format panel lifts the availability panel to its level; the availability pin stays
  // off. Dismissing the format identifier hides the format panel.
  void screenshotPair() {
    auto& format = ScreenshotFormatGuidePanelController::shared();
    auto& availability = ScreenshotAvailabilityGuidePanelController::shared();
    format.present();
    QVERIFY(QTest::qWaitForWindowExposed(format.panel()));
    auto* view = format.panel()->findChild<ScreenshotFormatGuideView*>();
    QVERIFY(view);
    // A borderless panel, resizable from its edges up to 8000 x 6000.
    QVERIFY(format.panel()->windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(format.panel()->minimumSize(), QSize(820, 520));
    QVERIFY(format.panel()->maximumWidth() >= 8000 && format.panel()->maximumHeight() >= 6000);
    QCOMPARE(view->header()->title(), QStringLiteral("Screenshot Formats"));
    auto* info = qobject_cast<FormatInfoPopupView*>(view->middle());
    QVERIFY(info);
    QVERIFY(!info->showsHeading());
    view->header()->pinButton()->click();
    QVERIFY(staysOnTop(format.panel()));

    QTest::mouseClick(info->availabilityButton(), Qt::LeftButton);
    QVERIFY(QTest::qWaitForWindowExposed(availability.panel()));
    QVERIFY(staysOnTop(availability.panel()));
    QVERIFY(!GuidePanels::pinState(&availability).isPinned());
    QVERIFY(format.panel()->isVisible());

    GuideWindowController::dismiss(GuideWindowID::screenshotFormat);
    QVERIFY(!format.panel()->isVisible());
    // Hidden means unpinned.
    QVERIFY(!GuidePanels::pinState(&format).isPinned());
  }

  void doorsReachTheirPanels() {
    GuidePanelDoors::present(GuidePanelDoor::startBehavior, QStringLiteral("appcore"));
    auto& start = StartBehaviorGuidePanelController::shared();
    QVERIFY(QTest::qWaitForWindowExposed(start.panel()));
    auto* startView = qobject_cast<StartBehaviorGuideView*>(start.contentView());
    QVERIFY(startView);
    QCOMPARE(startView->header()->subtitle(), QStringLiteral("Applies to AppCore."));
    // Asked for another engine while showing: the content follows it.
    GuidePanelDoors::present(GuidePanelDoor::startBehavior, QStringLiteral("cameracore"));
    QCOMPARE(qobject_cast<StartBehaviorGuideView*>(start.contentView())->recordingEngine(), QStringLiteral("cameracore"));
    start.close();

    for (GuidePanelDoor door : {GuidePanelDoor::recordingFormat, GuidePanelDoor::interfaceTheme,
                                GuidePanelDoor::engineComparison}) {
      GuidePanelDoors::present(door);
    }
    for (GuidePanelController* controller :
         std::initializer_list<GuidePanelController*>{&RecordingFormatGuidePanelController::shared(),
                                                      &InterfaceThemeGuidePanelController::shared(),
                                                      &EngineComparisonGuidePanelController::shared()}) {
      QVERIFY(QTest::qWaitForWindowExposed(controller->panel()));
      QVERIFY(controller->contentView());
      controller->close();
      QVERIFY(!controller->panel()->isVisible());
    }
    QCOMPARE(InterfaceThemeGuidePanelController::shared().panel()->size(), QSize(520, 620));
  }
};

QUILLORA_TEST_MAIN(GuidePanelControllersSessionTest)
#include "test_guide_panel_controllers_session.moc"
