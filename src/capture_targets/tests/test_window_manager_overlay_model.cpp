// The picker model over a scripted catalogue on the test clock: superseded loads, selection
// rules of every kind, pruning, search, the debounced and merged reloads of its notices, and the
// side column's stored state.
#include "platform/testing/test_registry.h"
#include "capture_targets/window_manager_overlay_model.h"
#include "picker_model_fixture.h"
#include "platform/desktop/workspace_notices.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

using Session = WindowManagerOverlaySession;
using Ctx = WindowSelectionEligibility::Context;

namespace {
QList<quint32> idsOfItems(const QList<CapturableWindowItem>& items) {
  QList<quint32> ids;
  for (const auto& i : items) ids << i.id;
  return ids;
}
}  // namespace

class WindowManagerOverlayModelTest : public QObject {
  Q_OBJECT
 private slots:
  void onlyTheLatestOfTwoQuickRefreshesApplies() {
    PickerModelFixture f;
    f.latencyMs = 500;
    f.items = {PickerModelFixture::item(1, "Old")};
    WindowManagerOverlayModel model(Session::multiScreenshot(false, 10), f.environment());
    QVERIFY(model.isLoadingCatalog());
    f.items = {PickerModelFixture::item(2, "New"), PickerModelFixture::item(3, "Newer")};
    model.refreshCatalog(false, false, std::nullopt);
    QSignalSpy changes(&model, &WindowManagerOverlayModel::changed);
    f.scheduler.advance(500);
    QCOMPARE(idsOfItems(model.windows()), (QList<quint32>{2, 3}));
    QVERIFY(!model.isLoadingCatalog());
    // The picker's own panel is never asked for.
    QVERIFY(f.requests.first().excludedWindowIDs.contains(999));
    QVERIFY(f.requests.first().supportsGameClientWindows);
  }

  void selectionRulesOfEachKind() {
    PickerModelFixture f;
    for (quint32 id = 1; id <= 11; ++id) f.items << PickerModelFixture::item(id, "App");
    auto single = f.model(Session::singleScreenshot(false));
    single->toggleSelection(1);
    single->toggleSelection(2);  // a second tap replaces the first choice
    QCOMPARE(single->selectedWindowIDs(), (QList<quint32>{2}));

    auto multi = f.model(Session::multiRecording(10));
    for (quint32 id = 1; id <= 11; ++id) multi->toggleSelection(id);
    QCOMPARE(multi->selectedWindowIDs().size(), 10);
    QVERIFY(!multi->canSelectMore(11));
    QCOMPARE(multi->selectionNumber(3), std::optional<int>(3));

    auto three = f.model(Session::multiRecording(10));
    for (quint32 id : {1, 2, 3}) three->toggleSelection(id);
    three->setMicSelectionIndex(3);
    three->deselect(2);
    QCOMPARE(three->micSelectionIndex(), 2);
    three->toggleSelection(1);
    three->toggleSelection(3);
    QCOMPARE(three->micSelectionIndex(), 1);

    auto one = f.model(Session::multiScreenshot(false, 1));
    one->toggleSelection(4);
    one->toggleSelection(5);
    QCOMPARE(one->selectedWindowIDs(), (QList<quint32>{5}));
  }

  void resolvedSelectionKeepsOnlyAcceptableWindows() {
    PickerModelFixture f;
    for (quint32 id = 1; id <= 4; ++id) f.items << PickerModelFixture::item(id, "App");
    auto multi = f.model(Session::multiRecording(10));
    for (quint32 id : {3, 1, 2, 4}) multi->toggleSelection(id);
    f.gone = {1};
    f.backgroundOnly = {2};
    QCOMPARE(multi->resolvedSelection(), std::optional<QList<quint32>>(QList<quint32>{3, 4}));

    auto shots = f.model(Session::multiScreenshot(false, 10));
    for (quint32 id : {2, 3}) shots->toggleSelection(id);
    // Screenshots take windows of background-only processes.
    QCOMPARE(shots->resolvedSelection(), std::optional<QList<quint32>>(QList<quint32>{2, 3}));
    f.gone = {1, 2, 3, 4};
    QVERIFY(!shots->resolvedSelection());
  }

  void aClosedWindowLeavesTheSelectionAtTheNextLoad() {
    PickerModelFixture f;
    f.items = {PickerModelFixture::item(1, "A"), PickerModelFixture::item(2, "B")};
    auto model = f.model(Session::multiScreenshot(false, 10));
    model->toggleSelection(1);
    model->toggleSelection(2);
    model->setFocusedWindowIndex(1);
    f.items = {PickerModelFixture::item(2, "B")};
    f.gone = {1};
    model->refreshCatalog(false, false, std::nullopt);
    f.scheduler.runPending();
    QCOMPARE(model->selectedWindowIDs(), (QList<quint32>{2}));
    QCOMPARE(model->focusedWindowIndex(), 0);
    QCOMPARE(model->displayTitle(1), QStringLiteral("Window 1"));
  }

  void searchTrimsAndIgnoresCase() {
    PickerModelFixture f;
    f.items = {PickerModelFixture::item(1, "Safari", "Start"), PickerModelFixture::item(2, "Editor", "notes.txt")};
    auto model = f.model(Session::singleScreenshot(false));
    model->setFocusedWindowIndex(1);
    model->setWindowSearchText(QStringLiteral(" safari "));
    QCOMPARE(idsOfItems(model->filteredWindows()), (QList<quint32>{1}));
    QCOMPARE(model->focusedWindowIndex(), -1);
    model->setWindowSearchText(QStringLiteral("NOTES"));
    QCOMPARE(idsOfItems(model->filteredWindows()), (QList<quint32>{2}));
    model->setWindowSearchText(QStringLiteral("   "));
    QCOMPARE(model->filteredWindows().size(), 2);
  }

  void noticesReloadOnceAfterTheDebounce() {
    PickerModelFixture f;
    f.items = {PickerModelFixture::item(1, "A", {}, 100), PickerModelFixture::item(2, "B", {}, 200)};
    auto shots = f.model(Session::multiScreenshot(false, 10));
    QTRY_COMPARE(f.capturedSoFar().size(), 2);
    // The second capture is logged on its worker before the loader hears it ended; a recapture
    // asked for while it is in flight would wait on it instead.
    QTRY_VERIFY(!shots->thumbnailLoader().isProcessing());
    f.clearCaptured();
    const int before = f.loads;
    f.center.post(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"));
    f.workspace.post(WorkspaceNotices::kDidActivateApplication, {}, {{QStringLiteral("pid"), 200}});
    f.scheduler.advance(299);
    QCOMPARE(f.loads, before);
    f.scheduler.advance(1);
    QCOMPARE(f.loads, before + 1);
    // The activated application's windows are captured again, and only those.
    f.scheduler.advance(100);
    QTRY_COMPARE(f.capturedSoFar(), (QList<quint32>{2}));

    // Our own activation while the picker is open is the picker itself.
    f.workspace.post(WorkspaceNotices::kDidActivateApplication, {},
                     {{QStringLiteral("pid"), int(QCoreApplication::applicationPid())}});
    f.scheduler.advance(400);
    QCOMPARE(f.loads, before + 1);
  }

  void exclusionNoticesReloadOnlyTheirOwnKind() {
    PickerModelFixture f;
    auto shots = f.model(Session::multiScreenshot(false, 10));
    auto recording = f.model(Session::multiRecording(10));
    const int before = f.loads;
    f.center.post(QStringLiteral("WindowCaptureExclusionsChanged"));
    f.scheduler.advance(300);
    QCOMPARE(f.loads, before + 1);
    QCOMPARE(f.requests.last().context, Ctx::windowCapture);
    f.center.post(QStringLiteral("MobilityCoreRecordingExclusionChanged"));
    f.scheduler.advance(300);
    QCOMPARE(f.loads, before + 2);
    QCOMPARE(f.requests.last().context, Ctx::mobilityCoreRecording);
  }

  void titlePollRecapturesOnlyRetitledWindows() {
    PickerModelFixture f;
    f.items = {PickerModelFixture::item(1, "A"), PickerModelFixture::item(2, "B")};
    f.titles = {{1, "one"}, {2, "two"}};
    auto model = f.model(Session::singleScreenshot(false));
    QTRY_COMPARE(f.capturedSoFar().size(), 2);
    QTRY_VERIFY(!model->thumbnailLoader().isProcessing());
    f.clearCaptured();
    f.titles[2] = QStringLiteral("two, edited");
    model->pollWindowTitles();
    model->pollWindowTitles();
    f.scheduler.advance(100);
    QTRY_COMPARE(f.capturedSoFar(), (QList<quint32>{2}));
  }

  void gameWindowStatusAndSidePanelState() {
    PickerModelFixture f;
    f.items = {PickerModelFixture::item(1, "Game")};
    auto game = f.model(Session::singleRecording(Ctx::mobilityCoreRecording, true));
    QCOMPARE(game->gameWindowSelectionStatus(), 0);
    game->toggleSelection(1);
    QCOMPARE(game->gameWindowSelectionStatus(), 1);
    f.ineligible = {1};
    QCOMPARE(game->gameWindowSelectionStatus(), 2);

    game->setSelectionSidePanelCollapsed(true);
    auto next = f.model(Session::multiRecording(10));
    QVERIFY(next->isSelectionSidePanelCollapsed());
    next->resetSelectionSidePanelCollapsed();
    QVERIFY(!next->isSelectionSidePanelCollapsed());
    QVERIFY(!f.defaults->hasStoredValue(WindowManagerOverlayModel::kSidePanelCollapsedKey));
  }
};

QUILLORA_TEST_MAIN(WindowManagerOverlayModelTest)
#include "test_window_manager_overlay_model.moc"
