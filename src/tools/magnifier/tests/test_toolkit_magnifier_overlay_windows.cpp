#include "platform/testing/test_registry.h"
#include "fixtures/magnifier_settings_rig.h"
#include "tools/magnifier/toolkit_magnifier_screens.h"
#include "tools/magnifier/views/toolkit_magnifier_overlay_window.h"
#include "tools/magnifier/views/toolkit_magnifier_overlay_window_manager.h"

#include <QTest>

namespace {

QList<ToolkitMagnifierScreen> sideBySide() {
  ToolkitMagnifierScreen left{1, QRectF(0, 0, 1440, 900), 1, 60, true};
  ToolkitMagnifierScreen right{2, QRectF(1440, 0, 1440, 900), 1, 60, false};
  return {left, right};
}

}  // namespace

class ToolkitMagnifierOverlayWindowsTest : public QObject {
  Q_OBJECT
 private slots:
  void lensGoesOnTheDisplayUnderItsCentreOnly() {
    MagnifierSettingsRig rig;
    ToolkitMagnifierState state(rig.create(), rig.scheduler);
    state.setEnabled(true);
    ToolkitMagnifierScreens screens(&sideBySide);
    ToolkitMagnifierOverlayWindowManager manager(screens, *rig.settings);
    manager.setCompositingAvailable(true);
    manager.showAll();
    QCOMPARE(manager.surfaceIDs(), (QList<quint32>{1, 2}));
    QVERIFY(ToolkitMagnifierOverlayWindowManager::isOverlayVisible());
    QCOMPARE(ToolkitMagnifierOverlayWindowManager::visibleWindowNumbers().size(), 2);

    manager.update(QImage(), state, QPointF(500, 400));
    QCOMPARE(manager.surface(1)->lensRect(), std::optional(QRectF(388, 288, 224, 224)));
    QCOMPARE(manager.surface(2)->lensRect(), std::nullopt);
    QVERIFY(!manager.surface(1)->isFrozenBadgeShown());

    // Across the border within one frame; the display it left keeps no trace.
    manager.update(QImage(), state, QPointF(1500, 400));
    QCOMPARE(manager.surface(1)->lensRect(), std::nullopt);
    QCOMPARE(manager.surface(2)->lensRect(), std::optional(QRectF(1500 - 1440 - 112, 288, 224, 224)));

    state.sessionLensCenter = QPointF(1500, 400);
    state.setFrozen(true);
    manager.update(QImage(), state, QPointF(1500, 400));
    QVERIFY(manager.surface(2)->isFrozenBadgeShown());
    // Its top-right corner 6 inside the lens square's, outside a circle.
    QCOMPARE(manager.surface(2)->badgeRect(), QRectF(172 - 58, 294, 52, 18));

    manager.hideAll();
    QVERIFY(!ToolkitMagnifierOverlayWindowManager::isOverlayVisible());
    QVERIFY(ToolkitMagnifierOverlayWindowManager::visibleWindowNumbers().isEmpty());
  }

  void displaysComeAndGo() {
    MagnifierSettingsRig rig;
    ToolkitMagnifierState state(rig.create(), rig.scheduler);
    QList<ToolkitMagnifierScreen> connected = sideBySide();
    ToolkitMagnifierScreens screens([&] { return connected; });
    ToolkitMagnifierOverlayWindowManager manager(screens, *rig.settings);
    manager.setCompositingAvailable(true);
    manager.showAll();
    connected.removeLast();
    screens.refresh();
    QCOMPARE(manager.surfaceIDs(), QList<quint32>{1});
    QCOMPARE(ToolkitMagnifierOverlayWindowManager::visibleWindowNumbers().size(), 1);
    connected << ToolkitMagnifierScreen{3, QRectF(1440, 0, 1920, 1080), 1, 60, false};
    screens.refresh();
    QVERIFY(manager.surface(3)->isVisible());  // at once, while shown
    QCOMPARE(ToolkitMagnifierOverlayWindowManager::visibleWindowNumbers().size(), 2);
  }

  void withoutCompositingOnlyTheLensDisplayIsMapped() {
    MagnifierSettingsRig rig;
    ToolkitMagnifierState state(rig.create(), rig.scheduler);
    ToolkitMagnifierScreens screens(&sideBySide);
    ToolkitMagnifierOverlayWindowManager manager(screens, *rig.settings);
    manager.setCompositingAvailable(false);
    manager.showAll();
    manager.update(QImage(), state, QPointF(500, 400));
    QVERIFY(manager.surface(1)->isVisible());
    QVERIFY(!manager.surface(2)->isVisible());
    QCOMPARE(ToolkitMagnifierOverlayWindowManager::visibleWindowNumbers().size(), 1);
    QCOMPARE(manager.surface(1)->focusCompositor().dimmingOpacity(), 0.0);  // focus mode off here
  }
};

QUILLORA_TEST_MAIN(ToolkitMagnifierOverlayWindowsTest)
#include "test_toolkit_magnifier_overlay_windows.moc"
