// The features guide, Privacy & Credits and the navigation diagrams as their guide windows show
// them.
#include "platform/testing/test_registry.h"

#include "guide/contents/guide_window_contents.h"
#include "guide_windows/layout/views/feature_guide_anchor.h"
#include "guide/views/about_privacy_and_credits_content.h"
#include "guide/views/feature_navigation_diagrams.h"
#include "guide/views/feature_guide_search_views.h"
#include "guide/views/quillora_features_guide_view.h"
#include "guide_windows/tests/fixtures/guide_window_rig.h"
#include "guide_windows/views/guide_window_chrome.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

class FeatureGuideWindowsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { GuideWindowContents::registerAll(); }

  void theFeaturesGuideFillsItsWindowWithoutTheCoordinator() {
    GuideWindowRig rig;
    GuideWindowController* controller =
        GuideWindowController::show(GuideWindowID::quilloraFeatures, std::nullopt, FeatureGuideFocus{"menuBar", {}});
    QVERIFY(controller);
    auto* guide = qobject_cast<QuilloraFeaturesGuideView*>(controller->chrome()->content());
    QVERIFY(guide);
    QVERIFY(!controller->chrome()->scrollCoordinator());
    QVERIFY(QTest::qWaitForWindowExposed(controller->window()));
    // It scrolls by itself: it takes the whole content area rather than its own height.
    QTRY_COMPARE(guide->height(), controller->chrome()->contentArea()->height());
    QVERIFY(guide->scrollTargetWidget(QStringLiteral("featureGuide.home")));
    QCOMPARE(guide->scrollArea()->verticalScrollBar()->value(), 0);
  }

  void privacyAndCreditsShowItsRows() {
    GuideWindowRig rig;
    GuideWindowController* controller = GuideWindowController::show(GuideWindowID::privacyAndCredits);
    QVERIFY(qobject_cast<AboutPrivacyAndCreditsContent*>(controller->chrome()->content()));
    QVERIFY(qobject_cast<QScrollArea*>(controller->chrome()->contentArea()));
    QCOMPARE(controller->window()->windowTitle(), QStringLiteral("Privacy & Credits"));
  }

  void everyDiagramOpensOnItsAnchor_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("anchor");
    QTest::newRow("app behavior") << int(GuideWindowID::featureNavAppBehavior) << "quitProtection";
    QTest::newRow("settings sections") << int(GuideWindowID::featureNavSettingsSections) << "hubKeyboard";
    QTest::newRow("appearance") << int(GuideWindowID::featureNavAppearance) << "menuBar";
    QTest::newRow("built-in tools") << int(GuideWindowID::featureNavBuriedTools) << "toolSection";
    QTest::newRow("recording map") << int(GuideWindowID::featureNavRecordingDepth) << "howCaptureStarts";
  }
  void everyDiagramOpensOnItsAnchor() {
    QFETCH(int, id);
    QFETCH(QString, anchor);
    GuideWindowRig rig;
    GuideWindowController* controller =
        GuideWindowController::show(GuideWindowID(id), std::nullopt, FeatureGuideFocus{anchor, QStringLiteral("Test")});
    QVERIFY(controller);
    auto* diagram = qobject_cast<FeatureNavigationDiagramHost*>(controller->chrome()->content());
    QVERIFY(diagram);
    QCOMPARE(diagram->title(), GuideWindowIDs::title(GuideWindowID(id)));
    FeatureGuideScrollCoordinator* coordinator = controller->chrome()->scrollCoordinator();
    QVERIFY(coordinator);
    QTRY_COMPARE(coordinator->highlightedAnchorId(), std::optional<QString>(anchor));
    QVERIFY(coordinator->highlightOverlay());
    QCOMPARE(coordinator->highlightOverlay()->parentWidget(), FeatureGuideAnchor::find(diagram, anchor));
  }
};

QUILLORA_TEST_MAIN(FeatureGuideWindowsTest)
#include "test_feature_guide_windows.moc"
