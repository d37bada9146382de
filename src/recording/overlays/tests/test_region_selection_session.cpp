// The region selections and their kill switches against the real X server, window manager and
// capture code, with xdotool as the user's hand.
#include "platform/testing/test_registry.h"

#include "platform/capture/capture_exclusion_registry.h"
#include "platform/capture/display_helpers.h"
#include "platform/capture/xcb_still_capture.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/solid_colour_window.h"
#include "platform/testing/test_environment.h"
#include "recording/overlays/views/region_kill_switch_panels.h"
#include "fixtures/region_selection_rig.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <memory>

namespace {

void regionXdo(const QStringList& arguments) { SessionTools::output(QStringLiteral("/usr/bin/xdotool"), arguments); }

// Press at `from`, move in steps with the event loop running, release at `to`.
void regionDrag(QPoint from, QPoint to, int button = 1) {
  regionXdo({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y())});
  QTest::qWait(100);
  regionXdo({QStringLiteral("mousedown"), QString::number(button)});
  QTest::qWait(120);
  for (int i = 1; i <= 5; ++i) {
    const QPoint at = from + (to - from) * i / 5;
    regionXdo({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    QTest::qWait(60);
  }
  regionXdo({QStringLiteral("mouseup"), QString::number(button)});
  QTest::qWait(250);
}

QList<RegionSelectionScreen> sessionRegionScreens() {
  // The session's monitors, in the order of their left edges (M-1, M-2).
  QList<RegionSelectionScreen> screens = RegionSelectionScreen::current();
  std::sort(screens.begin(), screens.end(), [](const auto& a, const auto& b) { return a.frame.x() < b.frame.x(); });
  return screens;
}

}  // namespace

class RegionSelectionSessionTest : public QObject {
  Q_OBJECT

  std::unique_ptr<RegionSelectionRig> rig;
  std::unique_ptr<RegionKillSwitchPanels> panels;

  quint32 m2() const { return sessionRegionScreens().at(1).displayID; }

 private slots:
  void init() {
    QUILLORA_REQUIRE_SESSION();
    QCOMPARE(QGuiApplication::screens().size(), 2);
    rig = std::make_unique<RegionSelectionRig>(&sessionRegionScreens);
    rig->useRealPointer = true;
    rig->connected.clear();
    for (const RegionSelectionScreen& screen : sessionRegionScreens()) rig->connected.insert(screen.displayID);
    RegionKillSwitchPanels::Services s;
    s.settings = rig->base.settings.get();
    s.center = &rig->base.center;
    s.defaults = rig->base.defaults.get();
    s.exclusions = &CaptureExclusionRegistry::shared();
    s.screens = [] {
      QList<RegionKillSwitchPanels::Screen> screens;
      for (QScreen* screen : QGuiApplication::screens())
        screens.append({displayID(screen), QRectF(screen->geometry()), QRectF(screen->availableGeometry())});
      return screens;
    };
    s.context = [this] {
      RegionKillSwitchPolicy::Context c;
      c.recordingTarget = QStringLiteral("multiRegion");
      c.recordingEngine = QStringLiteral("sc");
      c.isSelectionActive = rig->selector->isSelectionActive();
      c.isMultiRegionSelectionActive = rig->selector->isMultiRegionSessionActive();
      return c;
    };
    s.selectionDisplayIDs = [this] { return rig->selector->selectionDisplayIDs(); };
    s.cancelActiveSelection = [this] {
      rig->selector->cancelMultiRegionSelection();
      rig->coordinator->endSession();
    };
    panels = std::make_unique<RegionKillSwitchPanels>(std::move(s));
    RegionKillSwitchPresenter::shared().setPresentation(panels.get());
  }
  void cleanup() {
    panels.reset();
    rig.reset();
    OverlayTestRig::flushDeletes();
  }

  void aDragOnTheSecondMonitorSelectsAnEvenDisplayLocalRegion() {
    std::vector<std::optional<std::pair<QRectF, quint32>>> answers;
    rig->selector->startSelection([&](auto result) { answers.push_back(result); });
    QCOMPARE(rig->selector->overlays().size(), 2);
    for (RegionSelectionOverlay* overlay : rig->selector->overlays()) QVERIFY(QTest::qWaitForWindowExposed(overlay));
    // A kill switch on each monitor, above the overlays.
    QTRY_COMPARE(panels->panelDisplayIDs().size(), 2);
    QCOMPARE(panels->panelFor(sessionRegionScreens().at(0).displayID)->geometry(), QRect(1838, 998, 58, 58));
    QCOMPARE(panels->panelFor(m2())->geometry(), QRect(3758, 998, 58, 58));

    regionDrag({2100, 300}, {2400, 500});
    QTRY_COMPARE(answers.size(), size_t(1));
    QVERIFY(answers.front());
    QCOMPARE(answers.front()->first, QRectF(180, 300, 300, 200));
    QCOMPARE(answers.front()->second, m2());
    QVERIFY(rig->selector->overlays().isEmpty());
    QTRY_VERIFY(panels->panelDisplayIDs().isEmpty());
  }

  // A busy application reads the drag's events after the hand has moved on: the selection is
  // where the hand pressed and released, not where the pointer is when the events are read.
  void aDragReadLateSelectsWhereTheHandDragged() {
    std::vector<std::optional<std::pair<QRectF, quint32>>> answers;
    rig->selector->startSelection([&](auto result) { answers.push_back(result); });
    for (RegionSelectionOverlay* overlay : rig->selector->overlays()) QVERIFY(QTest::qWaitForWindowExposed(overlay));
    QTest::qWait(200);
    // One xdotool run, no event loop meanwhile: every event waits until the drag is over.
    regionXdo({QStringLiteral("mousemove"), QStringLiteral("2100"), QStringLiteral("300"), QStringLiteral("mousedown"),
               QStringLiteral("1"), QStringLiteral("mousemove"), QStringLiteral("2250"), QStringLiteral("400"),
               QStringLiteral("mousemove"), QStringLiteral("2400"), QStringLiteral("500"), QStringLiteral("mouseup"),
               QStringLiteral("1"), QStringLiteral("mousemove"), QStringLiteral("300"), QStringLiteral("900")});
    QTRY_COMPARE(answers.size(), size_t(1));
    QVERIFY(answers.front());
    QCOMPARE(answers.front()->first, QRectF(180, 300, 300, 200));
    QCOMPARE(answers.front()->second, m2());
  }

  void aRightClickCancelsAndASmallDragStaysOpen() {
    std::vector<std::optional<std::pair<QRectF, quint32>>> answers;
    rig->selector->startSelection([&](auto result) { answers.push_back(result); });
    for (RegionSelectionOverlay* overlay : rig->selector->overlays()) QVERIFY(QTest::qWaitForWindowExposed(overlay));
    regionDrag({300, 300}, {399, 600});
    QCOMPARE(rig->notifications.size(), size_t(1));
    QVERIFY(answers.empty());
    regionXdo({QStringLiteral("mousemove"), QStringLiteral("700"), QStringLiteral("700"), QStringLiteral("click"),
               QStringLiteral("3")});
    QTRY_COMPARE(answers.size(), size_t(1));
    QVERIFY(!answers.front());
  }

  void aSessionOverBothMonitorsAndNothingOfItInStills() {
    rig->base.settings->setShowMultiRegionSessionPanel(true);
    SolidColourWindow beneath(QColor(0, 200, 0));
    beneath.setGeometry(0, 0, 1920, 1080);
    beneath.show();
    QVERIFY(QTest::qWaitForWindowExposed(&beneath));
    // Keep the real pointer away from where the panel opens.
    regionXdo({QStringLiteral("mousemove"), QStringLiteral("900"), QStringLiteral("200")});
    QTest::qWait(200);

    std::vector<std::pair<std::optional<std::vector<RegionTarget>>, int>> answers;
    rig->selector->startMultiRegionSelection([&](auto regions, int mic) { answers.emplace_back(regions, mic); });
    rig->answerSetup(3, 2);
    MultiRegionSessionPanel* panel = rig->panel->panel();
    QVERIFY(panel);
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    QCOMPARE(panel->geometry(), QRect(24, 330, 260, 420));
    for (MultiRegionSelectionOverlay* overlay : rig->coordinator->selectionOverlays())
      QVERIFY(QTest::qWaitForWindowExposed(overlay));
    QTRY_COMPARE(panels->panelDisplayIDs().size(), 2);
    QTest::qWait(300);

    // Overlays, session panel and kill switches are all in the exclusions: the still shows the
    // green window beneath them, undimmed.
    XcbStillCapture capture;
    QVERIFY(capture.isConnected());
    capture.prepareForExclusions();
    QTest::qWait(300);
    const QImage still = capture.grabScreenRect(QRect(0, 0, 1920, 1080), false,
                                                CaptureExclusionRegistry::shared().windows() + rig->base.exclusions.windows());
    QVERIFY(!still.isNull());
    for (QPoint p : {QPoint(100, 500) /* panel */, QPoint(1860, 1020) /* kill switch */, QPoint(1000, 100) /* veil */})
      QCOMPARE(QColor(still.pixel(p)), QColor(0, 200, 0));

    regionDrag({2000, 100}, {2300, 300});
    QTRY_COMPARE(rig->selector->multiRegionTargets().size(), size_t(1));
    // Only M-2 keeps its kill switch once a region is on it alone.
    QTRY_COMPARE(panels->panelDisplayIDs(), QList<quint32>{m2()});
    regionDrag({600, 100}, {900, 300});
    QTRY_COMPARE(rig->selector->multiRegionTargets().size(), size_t(2));
    QCOMPARE(rig->coordinator->activeSessionModel()->countText(), QStringLiteral("2 / 3"));
    regionDrag({3000, 600}, {3300, 800});
    QTRY_COMPARE(answers.size(), size_t(1));
    const auto& [regions, mic] = answers.front();
    QVERIFY(regions);
    QCOMPARE(regions->size(), size_t(3));
    QCOMPARE((*regions)[0].displayID, m2());
    QCOMPARE((*regions)[0].rect, QRectF(80, 100, 300, 200));
    QCOMPARE((*regions)[1].displayID, sessionRegionScreens().at(0).displayID);
    QCOMPARE((*regions)[2].rect, QRectF(1080, 600, 300, 200));
    QCOMPARE(mic, 2);
    QVERIFY(!rig->panel->panel());
    QTRY_VERIFY(rig->coordinator->selectionOverlays().isEmpty());
  }

  void aKillSwitchClickCancelsTheSelection() {
    std::vector<std::optional<std::pair<QRectF, quint32>>> answers;
    rig->selector->startSelection([&](auto result) { answers.push_back(result); });
    QTRY_COMPARE(panels->panelDisplayIDs().size(), 2);
    RegionKillSwitchPanel* panel = panels->panelFor(m2());
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    QTest::qWait(300);
    const QPoint centre = panel->geometry().center();
    regionXdo({QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y()),
               QStringLiteral("click"), QStringLiteral("1")});
    QTRY_COMPARE(answers.size(), size_t(1));
    QVERIFY(!answers.front());
    QVERIFY(!panels->isStopInProgress());
    QTRY_VERIFY(!RegionKillSwitchPresenter::shared().isAnyPanelVisible());
  }
};

QUILLORA_TEST_MAIN(RegionSelectionSessionTest)
#include "test_region_selection_session.moc"
