#include "platform/testing/test_registry.h"

#include "platform/testing/log_capture.h"
#include "recording/overlays/multi_region_session_panel_model.h"
#include "fixtures/region_selection_rig.h"

#include <QTest>
#include <memory>

namespace {

using Pointer = MobilityCoreRegionSelector::PointerEvent;
using SelectionResult = std::optional<std::pair<QRectF, quint32>>;

struct SelectionAnswers {
  std::vector<SelectionResult> results;
  MobilityCoreRegionSelector::Completion completion() {
    return [this](SelectionResult result) { results.push_back(result); };
  }
};

struct SessionAnswers {
  std::vector<std::pair<std::optional<std::vector<RegionTarget>>, int>> results;
  MobilityCoreRegionSelector::MultiRegionCompletion completion() {
    return [this](std::optional<std::vector<RegionTarget>> regions, int mic) { results.emplace_back(regions, mic); };
  }
};

}  // namespace

class MobilityCoreRegionSelectorTest : public QObject {
  Q_OBJECT

  std::unique_ptr<RegionSelectionRig> rig;

 private slots:
  void init() { rig = std::make_unique<RegionSelectionRig>(); }
  void cleanup() { rig.reset(); }

  void dragOnTheSecondScreenAnswersADisplayLocalRegion() {
    SelectionAnswers answers;
    rig->selector->startSelection(answers.completion());
    QCOMPARE(rig->selector->overlays().size(), 2);
    for (RegionSelectionOverlay* overlay : rig->selector->overlays()) QVERIFY(overlay->isVisible());
    QVERIFY(rig->selector->isSelectionActive());
    QCOMPARE(rig->selector->selectionDisplayIDs(), (QList<quint32>{1, 2}));

    rig->at({2400, 500}, Pointer::leftDown);
    rig->at({2200, 400}, Pointer::leftDragged);
    rig->at({2100.4, 300}, Pointer::leftDragged);
    // Only the screen the drag began on draws it, in its own coordinates.
    QCOMPARE(rig->selector->overlays().at(1)->currentSelectionRect, QRectF(180.4, 300, 299.6, 200));
    QVERIFY(rig->selector->overlays().at(0)->currentSelectionRect.isNull());
    rig->at({2100.4, 300}, Pointer::leftUp);

    QCOMPARE(answers.results.size(), size_t(1));
    QVERIFY(answers.results.front());
    // Whole, even pixels of display 2.
    QCOMPARE(answers.results.front()->first, QRectF(180, 300, 300, 200));
    QCOMPARE(answers.results.front()->second, quint32(2));
    QVERIFY(!rig->selector->isSelectionActive());
    QVERIFY(rig->selector->overlays().isEmpty());
    QVERIFY(rig->selector->selectionDisplayIDs().isEmpty());
  }

  void badInputKeepsTheSelectionOpenUntilTheRightButton() {
    LogCapture log;
    SelectionAnswers answers;
    rig->selector->startSelection(answers.completion());
    // 99.5 × 300: too small, told, still open.
    rig->drag({100, 100}, {199.5, 400});
    QCOMPARE(rig->notifications.size(), size_t(1));
    QCOMPARE(rig->notifications.front().first, QStringLiteral("Selection Too Small"));
    QCOMPARE(rig->notifications.front().second, QStringLiteral("Please select a region at least 100×100 pixels"));
    QVERIFY(log.contains(QStringLiteral("Selection too small (99.5x300), minimum is 100.0x100.0")));
    QVERIFY(rig->selector->overlays().at(0)->currentSelectionRect.isNull());
    // A click that moves under 5 px resets without ending.
    rig->at({500, 500}, Pointer::leftDown);
    rig->at({503, 502}, Pointer::leftUp);
    QVERIFY(log.contains(QStringLiteral("Accidental click detected, resetting (not cancelling)")));
    QVERIFY(rig->selector->isSelectionActive());
    QVERIFY(answers.results.empty());
    // Exactly 100 × 100 passes; but first the right button cancels this one.
    rig->at({800, 800}, Pointer::rightDown);
    QCOMPARE(answers.results.size(), size_t(1));
    QVERIFY(!answers.results.front());
    QVERIFY(!rig->selector->isSelectionActive());

    SelectionAnswers second;
    rig->selector->startSelection(second.completion());
    rig->drag({0, 0}, {100, 100});
    QCOMPARE(second.results.size(), size_t(1));
    QCOMPARE(second.results.front()->first, QRectF(0, 0, 100, 100));
  }

  void aVanishedDisplayEndsTheSelectionWithNoRegion() {
    LogCapture log;
    SelectionAnswers answers;
    rig->connected.remove(2);
    rig->selector->startSelection(answers.completion());
    rig->drag({2000, 100}, {2300, 300});
    QCOMPARE(answers.results.size(), size_t(1));
    QVERIFY(!answers.results.front());
    QVERIFY(log.contains(QStringLiteral("❌ MobilityCoreRegionSelector: No SCDisplay for ID 2")));
    QVERIFY(!rig->selector->isSelectionActive());
  }

  void everyReplacedCompletionIsAnsweredOnce() {
    SelectionAnswers first, second;
    rig->selector->startSelection(first.completion());
    rig->selector->startSelection(second.completion());
    QCOMPARE(first.results.size(), size_t(1));
    QVERIFY(!first.results.front());
    QVERIFY(second.results.empty());
    QCOMPARE(rig->selector->overlays().size(), 2);  // the old windows went

    // A session opened over the selection cancels it; a selection opened over the session
    // answers the session with no regions.
    SessionAnswers session;
    rig->selector->startMultiRegionSelection(session.completion());
    QCOMPARE(second.results.size(), size_t(1));
    QVERIFY(!second.results.front());
    rig->answerSetup(2, 1);
    QVERIFY(rig->selector->isMultiRegionSessionActive());
    SelectionAnswers third;
    rig->selector->startSelection(third.completion());
    QCOMPARE(session.results.size(), size_t(1));
    QVERIFY(!session.results.front().first);
    QVERIFY(rig->coordinator->selectionOverlays().isEmpty());
    QVERIFY(!rig->selector->isMultiRegionSessionActive());
    rig->selector->cancelSelection();
    QCOMPARE(third.results.size(), size_t(1));
    // Nothing open: cancelling the session does nothing.
    rig->selector->cancelMultiRegionSelection();
    QCOMPARE(third.results.size(), size_t(1));
  }

  void aSessionCollectsItsRegionsInCommitOrder() {
    SessionAnswers answers;
    rig->base.settings->setShowMultiRegionSessionPanel(true);
    rig->selector->startMultiRegionSelection(answers.completion());
    QCOMPARE(rig->setupMax, qint64(5));
    QVERIFY(rig->selector->isSelectionPendingOrOpen());
    rig->answerSetup(3, 2);
    QCOMPARE(rig->coordinator->selectionOverlays().size(), 2);
    MultiRegionSessionPanel* panel = rig->panel->panel();
    QVERIFY(panel && panel->isVisible());
    QCOMPARE(panel->size(), QSize(260, 420));
    // 24 px from the left edge of the screen under the pointer, centred vertically.
    QCOMPARE(panel->pos(), QPoint(24, 330));
    QCOMPARE(rig->selector->selectionDisplayIDs(), (QList<quint32>{1, 2}));

    // A press on the panel starts no rectangle.
    rig->at({100, 500}, Pointer::leftDown);
    rig->at({400, 800}, Pointer::leftDragged);
    rig->at({400, 800}, Pointer::leftUp);
    QVERIFY(rig->selector->multiRegionTargets().empty());

    rig->drag({2000, 100}, {2300, 300});
    QCOMPARE(rig->selector->selectionDisplayIDs(), (QList<quint32>{2}));
    QCOMPARE(rig->coordinator->selectionOverlays().at(1)->committedRects, (QList<QRectF>{QRectF(80, 100, 300, 200)}));
    rig->drag({500, 100}, {800, 300});
    QVERIFY(answers.results.empty());
    QCOMPARE(rig->coordinator->activeSessionModel()->countText(), QStringLiteral("2 / 3"));
    rig->drag({3000, 600}, {3300, 800});

    QCOMPARE(answers.results.size(), size_t(1));
    const auto& [regions, mic] = answers.results.front();
    QVERIFY(regions);
    QCOMPARE(regions->size(), size_t(3));
    QCOMPARE((*regions)[0].displayID, quint32(2));
    QCOMPARE((*regions)[0].rect, QRectF(80, 100, 300, 200));
    QCOMPARE((*regions)[1].displayID, quint32(1));
    QCOMPARE((*regions)[2].displayID, quint32(2));
    QCOMPARE((*regions)[2].rect, QRectF(1080, 600, 300, 200));
    QVERIFY((*regions)[0].id != (*regions)[1].id);
    QCOMPARE(mic, 2);
    QVERIFY(!rig->panel->panel());
    QVERIFY(rig->coordinator->selectionOverlays().isEmpty());
    QVERIFY(!rig->selector->isSelectionPendingOrOpen());
    // The panel's place is kept for the next session.
    QCOMPARE(rig->base.defaults->doubleValue(QString::fromLatin1(MultiRegionSessionPanelController::kOriginXKey)), 24.0);
  }

  void cancellingTheSetupOrTheSessionAnswersWithNoRegions() {
    SessionAnswers answers;
    rig->selector->startMultiRegionSelection(answers.completion());
    rig->selector->cancelMultiRegionSelection();  // while the dialog is up
    QCOMPARE(answers.results.size(), size_t(1));
    QVERIFY(!answers.results.front().first);
    QVERIFY(!rig->selector->isSelectionPendingOrOpen());

    SessionAnswers second;
    rig->selector->startMultiRegionSelection(second.completion());
    rig->answerSetup(2, 1);
    rig->drag({100, 100}, {400, 400});
    rig->at({500, 500}, Pointer::rightDown);
    QCOMPARE(second.results.size(), size_t(1));
    QVERIFY(!second.results.front().first);
    QCOMPARE(second.results.front().second, 0);

    SessionAnswers third;
    rig->selector->startMultiRegionSelection(third.completion());
    rig->setupAnswer(std::nullopt);  // Cancel in the dialog
    QCOMPARE(third.results.size(), size_t(1));
    QVERIFY(!third.results.front().first);
    QVERIFY(!rig->selector->isMultiRegionSessionActive());
  }

  void thePanelFollowsItsSettingDuringASession() {
    rig->base.settings->setShowMultiRegionSessionPanel(false);
    SessionAnswers answers;
    rig->selector->startMultiRegionSelection(answers.completion());
    rig->answerSetup(2, 1);
    QVERIFY(!rig->panel->panel());
    rig->base.settings->setShowMultiRegionSessionPanel(true);
    QVERIFY(rig->panel->panel() && rig->panel->panel()->isVisible());
    rig->base.settings->setShowMultiRegionSessionPanel(false);
    QVERIFY(!rig->panel->panel());
    rig->selector->cancelMultiRegionSelection();
    // Outside a session turning it on shows nothing.
    rig->base.settings->setShowMultiRegionSessionPanel(true);
    QVERIFY(!rig->panel->panel());
  }

  void aSavedPanelOriginIsBroughtOnScreen() {
    using P = MultiRegionSessionPanelController;
    const OverlayScreenLayout screens = overlayTestScreens();
    const QSizeF size(260, 420);
    // Far outside: clamped onto the main screen and used.
    const QPointF far = P::clampedOrigin({9000, -500}, size, screens);
    QCOMPARE(far, QPointF(1660, 0));
    QVERIFY(P::isReachableOnScreen(far, size, screens));
    QCOMPARE(P::defaultOrigin({2500, 10}, size, screens), std::make_optional(QPointF(1944, 330)));
    rig->base.defaults->set(QString::fromLatin1(P::kOriginXKey), 2500.0);
    rig->base.defaults->set(QString::fromLatin1(P::kOriginYKey), 900.0);
    MultiRegionSessionPanelModel model;
    rig->panel->show(&model);
    QCOMPARE(rig->panel->panel()->pos(), QPoint(2500, 660));
    rig->panel->hide();
    rig->panel->hide();
    QVERIFY(!rig->panel->panel());
  }
};

QUILLORA_TEST_MAIN(MobilityCoreRegionSelectorTest)
#include "test_mobility_core_region_selector.moc"
