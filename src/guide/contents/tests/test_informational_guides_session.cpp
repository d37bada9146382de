// The informational guides as the running application opens them: by identifier through the
// guide window controller, and the screenshot guides' panels.
#include "platform/testing/scaled_test_child.h"
#include "platform/testing/test_registry.h"

#include "guide/contents/guide_window_contents.h"
#include "guide_windows/layout/views/informational_guide_grid.h"
#include "guide_windows/tests/fixtures/guide_window_rig.h"
#include "guide_windows/views/guide_window_chrome.h"
#include "guide_windows/views/guide_window_controller.h"
#include "guide_windows/views/screenshot_guide_panels.h"
#include "ui/controls/views/informational_cards.h"
#include "ui/controls/views/settings_text.h"
#include "settings_window/guides/views/display_quality_popup_view.h"
#include "settings_window/guides/views/engine_comparison_popup_view.h"
#include "settings_window/guides/views/format_info_popup_view.h"
#include "ui/theme/views/themed_buttons.h"

#include <QApplication>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

namespace {

template <typename View>
View* contentOf(GuideWindowID id) {
  QWidget* window = GuideWindowController::windowFor(id);
  return window ? window->findChild<View*>() : nullptr;
}

}  // namespace

class InformationalGuidesSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { GuideWindowContents::registerAll(); }

  // One window however often it is asked for; the engines in three columns where they fit, two
  // where they do not.
  void engineComparisonWindow() {
    GuideWindowRig rig;
    GuideWindowController* first = GuideWindowController::show(GuideWindowID::engineComparison);
    GuideWindowController* second = GuideWindowController::show(GuideWindowID::engineComparison);
    QVERIFY(first);
    QCOMPARE(second, first);
    QCOMPARE(GuideWindowController::openControllers().size(), 1);
    QWidget* window = first->window();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(first->chrome()->chromeTitle(), QStringLiteral("Recording Engine Comparison"));
    auto* view = contentOf<EngineComparisonPopupView>(GuideWindowID::engineComparison);
    QVERIFY(view);
    QCOMPARE(view->cards().size(), 3);

    window->resize(1200, 800);
    QTRY_COMPARE(view->grid()->columnCount(), 3);
    const auto cards = view->cards();
    QTRY_COMPARE(cards[1]->geometry().top(), cards[0]->geometry().top());
    QCOMPARE(cards[2]->geometry().top(), cards[0]->geometry().top());
    window->resize(700, 800);
    QTRY_COMPARE(view->grid()->columnCount(), 2);
    QTRY_VERIFY(cards[2]->geometry().top() > cards[0]->geometry().bottom());
  }

  // The format guide window: six cards, the PNG card's footer, and a button that presents the
  // availability panel, bringing the same panel forward on a second press.
  void screenshotFormatWindowAndAvailabilityPanel() {
    GuideWindowRig rig;
    GuideWindowController* controller = GuideWindowController::show(GuideWindowID::screenshotFormat);
    QVERIFY(controller);
    QVERIFY(QTest::qWaitForWindowExposed(controller->window()));
    QCOMPARE(controller->chrome()->chromeTitle(), QStringLiteral("Screenshot Format Guide"));
    auto* view = contentOf<FormatInfoPopupView>(GuideWindowID::screenshotFormat);
    QVERIFY(view);
    QVERIFY(view->showsHeading());
    const QList<FormatCard*> cards = view->cards();
    QCOMPARE(cards.size(), 6);
    QVERIFY(cards[0]->footer());
    QCOMPARE(cards[0]->footer()->text(),
             QStringLiteral("The file format you select here does not apply to the in-app browsers. Those captures "
                            "always save as PNG."));
    for (int i = 1; i < cards.size(); ++i) QVERIFY(!cards[i]->footer());

    auto& availability = ScreenshotAvailabilityGuidePanelController::shared();
    availability.close();
    QSignalSpy presented(&availability, &ScreenshotGuidePanelController::presented);
    QTest::mouseClick(view->availabilityButton(), Qt::LeftButton);
    QCOMPARE(presented.count(), 1);
    QWidget* panel = availability.panel();
    QVERIFY(panel);
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    QCOMPARE(panel->windowTitle(), QStringLiteral("Screenshot Availability Guide"));
    QTest::mouseClick(view->availabilityButton(), Qt::LeftButton);
    QCOMPARE(presented.count(), 2);
    QCOMPARE(availability.panel(), panel);
    QVERIFY(panel->isVisible());

    // Dismissing the identifier through the guide windows hides the panel.
    GuideWindowController::dismiss(GuideWindowID::screenshotAvailability);
    QVERIFY(!panel->isVisible());
  }

  // At 1.5 and twice the interface scale a 1920 × 1080 screen is 1280 × 720 and 960 × 540: the
  // panel (960 × 720 where it fits) opens inside its available area all the same. The scale is
  // the process's, so a child of this test opens it.
  void theFormatPanelOpensInsideTheScreenAtLargeScales_data() {
    QTest::addColumn<QString>("scale");
    QTest::newRow("1.5×") << "1.5";
    QTest::newRow("2×") << "2";
  }
  void theFormatPanelOpensInsideTheScreenAtLargeScales() {
    QFETCH(QString, scale);
    QUILLORA_RUN_AT_SCALE("test_informational_guides_session", scale);
    GuideWindowRig rig;
    auto& formats = ScreenshotFormatGuidePanelController::shared();
    formats.present();
    QWidget* panel = formats.panel();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    const QRect area = panel->screen()->availableGeometry();
    QTRY_VERIFY2_WITH_TIMEOUT(area.contains(panel->frameGeometry()),
                              qPrintable(QStringLiteral("panel %1,%2 %3×%4 on %5,%6 %7×%8")
                                             .arg(panel->frameGeometry().x())
                                             .arg(panel->frameGeometry().y())
                                             .arg(panel->frameGeometry().width())
                                             .arg(panel->frameGeometry().height())
                                             .arg(area.x())
                                             .arg(area.y())
                                             .arg(area.width())
                                             .arg(area.height())),
                              5000);
    if (qEnvironmentVariableIsSet("QUILLORA_TEST_GRABS"))
      panel->grab().save(QStringLiteral("/tmp/format-panel-%1.png").arg(scale));
    formats.close();
  }

  // The format panel: the cards without the heading under the panel's own title.
  void screenshotFormatPanel() {
    GuideWindowRig rig;
    auto& formats = ScreenshotFormatGuidePanelController::shared();
    formats.present();
    QVERIFY(QTest::qWaitForWindowExposed(formats.panel()));
    auto* view = qobject_cast<FormatInfoPopupView*>(formats.content());
    QVERIFY(view);
    QVERIFY(!view->showsHeading());
    QCOMPARE(view->cards().size(), 6);
    QWidget* panel = formats.panel();
    formats.present();
    QCOMPARE(formats.panel(), panel);
    QTest::keyClick(panel, Qt::Key_Escape);
    QVERIFY(!panel->isVisible());
  }

  void displayQualityWindows() {
    GuideWindowRig rig;
    rig.settings.setRecordingEngine(QStringLiteral("sc"));
    rig.settings.setWebRecordingNetworkEnabled(true);
    GuideWindowController* multi = GuideWindowController::show(GuideWindowID::displayQualityMulti);
    QVERIFY(multi);
    QCOMPARE(multi->chrome()->chromeTitle(), QStringLiteral("Display & Quality Guide \u2014 Multi-Display"));
    auto* view = contentOf<DisplayQualityPopupView>(GuideWindowID::displayQualityMulti);
    QVERIFY(view);
    QCOMPARE(view->mode(), DisplayQualityGuideMode::multi);
    QCOMPARE(view->methodCards().size(), 9);
    GuideWindowController::show(GuideWindowID::displayQualitySingle);
    auto* single = contentOf<DisplayQualityPopupView>(GuideWindowID::displayQualitySingle);
    QVERIFY(single);
    QCOMPARE(single->methodCards().size(), 6);
  }
};

QUILLORA_TEST_MAIN(InformationalGuidesSessionTest)
#include "test_informational_guides_session.moc"
