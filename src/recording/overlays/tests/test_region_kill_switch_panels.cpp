#include "platform/testing/test_registry.h"

#include "recording/manager/region_capture_session_snapshot.h"
#include "recording/overlays/views/region_kill_switch_panels.h"
#include "fixtures/overlay_test_rig.h"

#include <QTest>
#include <memory>

class RegionKillSwitchPanelsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<OverlayTestRig> rig;
  std::unique_ptr<RegionKillSwitchPanels> panels;
  RegionKillSwitchPolicy::Context context;
  QList<quint32> selectionIDs{1, 2};
  int cancels = 0;
  int stops = 0;
  int visibilityPosts = 0;

  void setContext(const QString& target, const QString& engine, bool recording, MobilityCoreState state, bool selection) {
    context = {};
    context.recordingTarget = target;
    context.recordingEngine = engine;
    context.isRecording = recording;
    context.engineState = state;
    context.isSelectionActive = selection;
  }

 private slots:
  void init() {
    rig = std::make_unique<OverlayTestRig>();
    cancels = stops = visibilityPosts = 0;
    RegionCaptureSessionSnapshot::shared().displayIDs.clear();
    RegionKillSwitchState::shared().setStopping(false);
    RegionKillSwitchPanels::Services s;
    s.settings = rig->settings.get();
    s.center = &rig->center;
    s.defaults = rig->defaults.get();
    s.exclusions = &rig->exclusions;
    s.screens = [] {
      return QList<RegionKillSwitchPanels::Screen>{{1, QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1080)},
                                                   {2, QRectF(1920, 0, 1920, 1080), QRectF(1920, 0, 1920, 1080)}};
    };
    s.context = [this] { return context; };
    s.selectionDisplayIDs = [this] { return selectionIDs; };
    s.cancelActiveSelection = [this] {
      ++cancels;
      context.isSelectionActive = false;
    };
    s.stopRecording = [this] { ++stops; };
    panels = std::make_unique<RegionKillSwitchPanels>(std::move(s));
    RegionKillSwitchPresenter::shared().setPresentation(panels.get());
    rig->center.addObserver(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"), [this](const Notification&) {
      ++visibilityPosts;
    });
  }
  void cleanup() {
    panels.reset();
    rig.reset();
  }

  void aSelectionShowsAPanelOnEveryDisplay() {
    setContext(QStringLiteral("multiRegion"), QStringLiteral("sc"), false, MobilityCoreState::idle, true);
    RegionKillSwitchPresenter::shared().update();
    QCOMPARE(panels->panelDisplayIDs().size(), 2);
    QCOMPARE(panels->panelFor(1)->geometry(), QRect(1838, 998, 58, 58));
    QCOMPARE(panels->panelFor(2)->geometry(), QRect(3758, 998, 58, 58));
    QVERIFY(RegionKillSwitchPresenter::shared().isAnyPanelVisible());
    const QList<quint32> published = RegionKillSwitchPresenter::shared().visibleWindowNumbers();
    QCOMPARE(published.size(), 2);
    for (quint32 id : published) QVERIFY(rig->exclusions.windows().contains(id));
    QVERIFY(visibilityPosts > 0);

    // A click abandons the selection and stops nothing.
    panels->panelFor(2)->button()->setFocus();
    QTest::mouseClick(panels->panelFor(2)->button(), Qt::LeftButton);
    QCOMPARE(cancels, 1);
    QCOMPARE(stops, 0);
    QVERIFY(!panels->isStopInProgress());
    QVERIFY(panels->panelDisplayIDs().isEmpty());
    QTRY_VERIFY(!RegionKillSwitchPresenter::shared().isAnyPanelVisible());
    QTRY_VERIFY(rig->exclusions.windows().isEmpty());
  }

  void aDoubleClickStopsOnceAndStoppingRemovesThePanels() {
    setContext(QStringLiteral("multiRegion"), QStringLiteral("sc"), true, MobilityCoreState::recording, false);
    RegionCaptureSessionSnapshot::shared().displayIDs = {1, 2};
    RegionKillSwitchPresenter::shared().update();
    QCOMPARE(panels->panelDisplayIDs().size(), 2);
    QTest::mouseClick(panels->panelFor(1)->button(), Qt::LeftButton);
    QTest::mouseClick(panels->panelFor(1)->button(), Qt::LeftButton);
    panels->cancelAllRegionCaptures();
    QCOMPARE(stops, 1);
    QVERIFY(RegionKillSwitchState::shared().isStopping());
    QVERIFY(RegionCaptureSessionSnapshot::shared().displayIDs.isEmpty());

    const int postsBefore = visibilityPosts;
    rig->center.post(QStringLiteral("MobilityCoreStateChanged"), QVariant::fromValue(MobilityCoreState::stopping));
    QVERIFY(panels->panelDisplayIDs().isEmpty());
    QVERIFY(!RegionKillSwitchState::shared().isStopping());
    QVERIFY(!panels->isStopInProgress());
    QTRY_VERIFY(!RegionKillSwitchPresenter::shared().isAnyPanelVisible());
    QVERIFY(visibilityPosts > postsBefore);
  }

  void engineStatesGateTheStop() {
    // Recording flag set but the engine only ready: a click does nothing.
    setContext(QStringLiteral("region"), QStringLiteral("sc"), true, MobilityCoreState::ready, false);
    panels->cancelAllRegionCaptures();
    QCOMPARE(stops, 0);
    // "ready" leaves the panels as they are.
    RegionCaptureSessionSnapshot::shared().displayIDs = {2};
    setContext(QStringLiteral("region"), QStringLiteral("sc"), true, MobilityCoreState::recording, false);
    RegionKillSwitchPresenter::shared().update();
    QCOMPARE(panels->panelDisplayIDs(), QList<quint32>{2});
    rig->center.post(QStringLiteral("MobilityCoreStateChanged"), QVariant::fromValue(MobilityCoreState::ready));
    QCOMPARE(panels->panelDisplayIDs(), QList<quint32>{2});
  }

  void otherTargetsAndEnginesShowNone_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("engine");
    QTest::newRow("window") << QStringLiteral("window") << QStringLiteral("sc");
    QTest::newRow("appcore") << QStringLiteral("multiRegion") << QStringLiteral("appcore");
  }
  void otherTargetsAndEnginesShowNone() {
    QFETCH(QString, target);
    QFETCH(QString, engine);
    setContext(target, engine, true, MobilityCoreState::recording, true);
    RegionCaptureSessionSnapshot::shared().displayIDs = {1};
    RegionKillSwitchPresenter::shared().update();
    QVERIFY(panels->panelDisplayIDs().isEmpty());
    QVERIFY(!RegionKillSwitchPresenter::shared().isAnyPanelVisible());
  }

  void aStoredOriginIsKeptInsideItsDisplay() {
    RegionKillSwitchPanels::saveOrigin(*rig->defaults, 2, {5000, 10});
    QCOMPARE(rig->defaults->doubleValue(QStringLiteral("RegionKillSwitchOriginX_2")), 5000.0);
    setContext(QStringLiteral("region"), QStringLiteral("sc"), false, MobilityCoreState::idle, true);
    selectionIDs = {2};
    RegionKillSwitchPresenter::shared().update();
    QCOMPARE(panels->panelFor(2)->pos(), QPoint(3758, 24));
    selectionIDs = {1, 2};
  }
};

QUILLORA_TEST_MAIN(RegionKillSwitchPanelsTest)
#include "test_region_kill_switch_panels.moc"
