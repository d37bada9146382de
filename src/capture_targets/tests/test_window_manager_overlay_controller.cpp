// The shared picker's controller over a scripted panel and catalogue on the test clock: what
// each kind of pick returns, the notices of an unacceptable confirm, dismissal, replacement, the
// permission gate, and the polls that keep an open picker current.
#include "platform/testing/test_registry.h"
#include "capture_targets/window_manager_overlay_controller.h"
#include "picker_model_fixture.h"
#include "platform/desktop/screen_capture_permission.h"
#include "platform/desktop/user_notification_center.h"
#include "platform/desktop/workspace_notices.h"
#include "scripted_window_picker.h"

#include "capture_targets/picker_desktop_still.h"
#include "platform/desktop/portal_request.h"

#include <QScopeGuard>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

class RecordingNotificationCenter final : public UserNotificationCenter {
 public:
  QStringList posted;  // "title|body"
  void getAuthorizationStatus(StatusCompletion completion) override { completion(AuthorizationStatus::authorized); }
  void add(const QString&, const UserNotificationContent& content, AddCompletion completion) override {
    posted << content.title + QLatin1Char('|') + content.body;
    if (completion) completion(QString());
  }
  void setCategories(const QStringList&) override {}
  QStringList categories() const override { return {}; }
};

class DeniedScreenCapture final : public ScreenCapturePermission {
 public:
  bool preflight() const override { return false; }
};

struct ControllerFixture {
  PickerModelFixture catalogue;
  RecordingNotificationCenter notices;
  DeniedScreenCapture denied;
  ScriptedWindowPicker* picker = new ScriptedWindowPicker;
  int alerts = 0;
  QList<quint32> registered;
  std::unique_ptr<WindowManagerOverlayController> controller;

  explicit ControllerFixture(bool permitted = true, std::function<std::shared_ptr<PickerDesktopStill>()> makeDesktopStill = {}) {
    for (quint32 id = 1; id <= 4; ++id) catalogue.items << PickerModelFixture::item(id, "App");
    WindowManagerOverlayController::Environment e;
    e.model = catalogue.environment();
    e.scheduler = &catalogue.scheduler;
    e.center = &catalogue.center;
    e.notifications = &notices;
    e.permission = permitted ? nullptr : &denied;
    e.showPermissionAlert = [this] { ++alerts; };
    e.registerGameClient = [this](quint32 id) { registered << id; };
    e.makeDesktopStill = std::move(makeDesktopStill);
    controller = std::make_unique<WindowManagerOverlayController>(std::unique_ptr<WindowPickerPresenter>(picker), e);
  }
  WindowManagerOverlayModel& model() { return *controller->model(); }
  void pick(const QList<quint32>& ids) {
    catalogue.scheduler.runPending();
    for (quint32 id : ids) model().toggleSelection(id);
  }
};

}  // namespace

class WindowManagerOverlayControllerTest : public QObject {
  Q_OBJECT
 private slots:
  void eachKindReturnsItsResultOnce() {
    ControllerFixture f;
    int calls = 0;
    std::optional<QList<quint32>> shots;
    f.controller->presentWindowScreenshotPicker(false, 10, true, [&](std::optional<QList<quint32>> ids) {
      ++calls;
      shots = ids;
    });
    QVERIFY(f.controller->isSelectionActive());
    QCOMPARE(f.notices.posted.last(),
             QStringLiteral("Window Manager|Multi-Window Screenshot — choose windows from the cards, then Capture"));
    f.pick({3, 1, 2});
    f.picker->confirm();
    f.picker->confirm();  // the picker is closed: a second confirm reports nothing
    QCOMPARE(calls, 1);
    QCOMPARE(*shots, (QList<quint32>{3, 1, 2}));
    QVERIFY(!f.controller->isSelectionActive());
    QCOMPARE(f.picker->hideCount, 1);

    std::optional<WindowManagerOverlayController::MultiRecordingPick> multi;
    f.controller->presentMultiWindowRecordingPicker([&](auto pick) { multi = pick; });
    f.pick({4, 2, 1});
    f.model().setMicSelectionIndex(5);
    f.picker->confirm();
    QCOMPARE(multi->windowIDs, (QList<quint32>{4, 2, 1}));
    QCOMPARE(multi->micSelectionIndex, 3);

    std::optional<quint32> single;
    f.controller->presentWindowRecordingPicker(WindowSelectionEligibility::Context::mobilityCoreRecording, true,
                                               [&](std::optional<quint32> id) { single = id; });
    f.pick({2});
    f.picker->confirm();
    QCOMPARE(single, std::optional<quint32>(2));
    QVERIFY(f.registered.isEmpty());  // recording a window never registers it as a game

    bool registeredPick = false;
    f.controller->presentGameClientRegistrationPicker([&](bool ok) { registeredPick = ok; });
    QCOMPARE(f.notices.posted.last(), QStringLiteral("Pick Game Window|Select the game’s main window, then click Select."));
    f.pick({1});
    f.picker->confirm();
    QVERIFY(registeredPick);
    QCOMPARE(f.registered, (QList<quint32>{1}));  // only "Pick Game Window" does
  }

  void anUnacceptableConfirmExplainsAndStaysOpen() {
    ControllerFixture f;
    int calls = 0;
    f.controller->presentWindowScreenshotPicker(false, 10, true, [&](auto) { ++calls; });
    f.pick({1});
    f.catalogue.gone = {1};
    f.picker->confirm();
    QCOMPARE(f.notices.posted.last(), QStringLiteral("Selection invalid|Choose at least one open window."));
    QVERIFY(f.controller->isSelectionActive());

    f.controller->presentMultiWindowRecordingPicker([&](auto) { ++calls; });
    QCOMPARE(calls, 1);  // the screenshot pick ended with nothing first
    f.pick({2});
    f.catalogue.backgroundOnly = {2};
    f.picker->confirm();
    QVERIFY(f.notices.posted.last().startsWith(QStringLiteral("Game windows not supported|MobilityCore cannot record")));
    QVERIFY(f.controller->isSelectionActive());
    QCOMPARE(calls, 1);
  }

  void dismissingReportsNothingOnce() {
    ControllerFixture f;
    f.controller->dismissPicker();  // nothing open: nothing happens
    int calls = 0;
    bool registration = true;
    std::optional<QList<quint32>> received = QList<quint32>{};
    f.controller->presentWindowScreenshotPicker(true, 0, false, [&](auto ids) {
      ++calls;
      received = ids;
      f.controller->dismissPicker();  // from inside the completion: nothing more happens
    });
    QCOMPARE(f.controller->session()->includeShadow, true);
    f.picker->dismiss();
    QCOMPARE(calls, 1);
    QVERIFY(!received);
    f.controller->presentGameClientRegistrationPicker([&](bool ok) { registration = ok; });
    f.controller->dismissPicker();
    QVERIFY(!registration);
    QVERIFY(!f.controller->isSelectionActive());
  }

  // The picker dismissed while its still has not come (the desktop still asking the user) ends
  // that still's wait: nobody wants the picture now.
  void aPickerDismissedBeforeItsStillCameEndsItsWait() {
    auto withdrawn = std::make_shared<std::atomic<int>>(0);
    auto release = std::make_shared<std::atomic<bool>>(false);
    const auto releaseAll = qScopeGuard([release] { *release = true; });
    ControllerFixture f(true, [withdrawn, release] {
      return std::make_shared<PickerDesktopStill>(
          [withdrawn, release](int, const std::shared_ptr<const PortalRequest::Withdrawal>& withdrawal) -> std::optional<StillPicture> {
            while (!*release && !withdrawal->isWithdrawn()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (withdrawal->isWithdrawn()) ++*withdrawn;
            return StillPicture::failed(StillFailure::Kind::withdrawn);
          });
    });
    f.controller->presentWindowScreenshotPicker(true, 0, false, [](auto) {});
    QTest::qWait(100);
    QCOMPARE(withdrawn->load(), 0);
    f.controller->dismissPicker();
    QTRY_COMPARE_WITH_TIMEOUT(withdrawn->load(), 1, 2000);
  }

  void withoutPermissionTheRequestRunsThenThePickerOpensWithTheAlert() {
    ControllerFixture f(false);
    f.controller->presentWindowScreenshotPicker(false, 0, false, [](auto) {});
    QVERIFY(!f.controller->isSelectionActive());
    QTRY_VERIFY_WITH_TIMEOUT((f.catalogue.scheduler.runPending(), f.controller->isSelectionActive()), 5000);
    QCOMPARE(f.alerts, 1);
  }

  void catalogPollsBackOffWhileTheCountIsSteadyAndPauseInTheBackground() {
    ControllerFixture f;
    f.catalogue.latencyMs = 100;
    f.controller->presentWindowScreenshotPicker(false, 10, true, [](auto) {});
    auto& clock = f.catalogue.scheduler;
    const int initialLoads = f.catalogue.loads;
    QList<qint64> polls;
    for (int ms = 0; ms < 23000; ms += 50) {
      const int before = f.catalogue.loads;
      clock.advance(50);
      if (f.catalogue.loads != before) polls << clock.monotonicMs();
    }
    QCOMPARE(initialLoads, 1);
    QCOMPARE(polls, (QList<qint64>{4000, 8000, 15000, 22000}));

    f.catalogue.center.post(WorkspaceNotices::kApplicationDidResignActive);
    const int loads = f.catalogue.loads;
    clock.advance(30000);
    QCOMPARE(f.catalogue.loads, loads);
    QVERIFY(!f.controller->isPolling());
    f.catalogue.center.post(WorkspaceNotices::kApplicationDidBecomeActive);
    clock.advance(7000);
    QCOMPARE(f.catalogue.loads, loads + 1);  // steady: back after 7 s

    // A changed count brings the next poll back to 4 s.
    f.catalogue.items << PickerModelFixture::item(9, "New");
    clock.advance(7100);  // this poll's load shows the new window
    const int afterChange = f.catalogue.loads;
    clock.advance(7000);  // that poll sees the change...
    QCOMPARE(f.catalogue.loads, afterChange + 1);
    clock.advance(4000);  // ...and the next follows 4 s later
    QCOMPARE(f.catalogue.loads, afterChange + 2);
  }

  void factoryResetExpandsTheOpenPickersSidePanel() {
    ControllerFixture f;
    QVERIFY(!f.controller->resetSelectionSidePanelOfOpenPicker());
    f.controller->presentMultiWindowRecordingPicker([](auto) {});
    f.model().setSelectionSidePanelCollapsed(true);
    QVERIFY(f.controller->resetSelectionSidePanelOfOpenPicker());
    QVERIFY(!f.model().isSelectionSidePanelCollapsed());
    QVERIFY(!f.catalogue.defaults->hasStoredValue(WindowManagerOverlayModel::kSidePanelCollapsedKey));
  }
};

QUILLORA_TEST_MAIN(WindowManagerOverlayControllerTest)
#include "test_window_manager_overlay_controller.moc"
