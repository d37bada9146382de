// The display picker's controller, panel and view, offscreen: the real panel and view over a
// scripted catalogue.
#include "platform/testing/test_registry.h"
#include "capture_targets/display_recording_picker_controller.h"
#include "capture_targets/display_picker_thumbnail_loader.h"
#include "capture_targets/picker_desktop_still.h"
#include "platform/desktop/portal_request.h"
#include "capture_targets/tests/display_picker_fixture.h"
#include "capture_targets/views/display_recording_picker_card_view.h"
#include "capture_targets/views/display_recording_picker_panel.h"
#include "capture_targets/views/display_recording_picker_view.h"
#include "capture_targets/views/focus_display_device_frame_view.h"
#include "platform/foundation/window_frame_string.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

struct DisplayControllerHarness {
  DisplayPickerFixture f;
  bool windowPickerOpen = false;
  int windowPickerDismissals = 0;
  bool autoConfirm = false;
  DisplayRecordingPickerPanelController* lastPanel = nullptr;
  std::unique_ptr<DisplayRecordingPickerController> controller;

  explicit DisplayControllerHarness(std::function<std::shared_ptr<PickerDesktopStill>()> makeDesktopStill = {}) {
    f.twoMonitors();
    DisplayRecordingPickerController::Environment e;
    e.makeDesktopStill = std::move(makeDesktopStill);
    e.makePresenter = [this] {
      auto panel = std::make_unique<DisplayRecordingPickerPanelController>(f.defaults.get());
      lastPanel = panel.get();
      return panel;
    };
    e.makeModel = [this] { return f.makeModel(); };
    e.isWindowPickerActive = [this] { return windowPickerOpen; };
    e.dismissWindowPicker = [this] {
      ++windowPickerDismissals;
      windowPickerOpen = false;
    };
    e.autoStartRecordingAfterDisplaySelection = [this] { return autoConfirm; };
    controller = std::make_unique<DisplayRecordingPickerController>(e);
  }
  DisplayRecordingPickerView* view() const { return lastPanel ? lastPanel->view() : nullptr; }
  bool waitForCards() {
    return QTest::qWaitFor([&] { return view() && view()->cards().size() == 2; }, 5000);
  }
};

}  // namespace

class DisplayRecordingPickerControllerTest : public QObject {
  Q_OBJECT
 private slots:
  void confirmingHandsBackTheSelectedDisplayOnce() {
    DisplayControllerHarness h;
    int calls = 0;
    std::optional<DisplayPickerResult> received;
    h.controller->present(DisplayRecordingPickerIntent::screenshotStart, [&](std::optional<DisplayPickerResult> r) {
      ++calls;
      received = r;
    });
    QVERIFY(h.waitForCards());
    DisplayRecordingPickerView* view = h.view();
    QCOMPARE(view->countLine(), QStringLiteral("2 displays connected"));
    QVERIFY(!view->isConfirmEnabled());
    QCOMPARE(view->instruction(), QString());
    h.controller->confirmSelection();  // nothing selected: stays open
    QCOMPARE(calls, 0);
    QVERIFY(h.controller->isPresenting());

    DisplayRecordingPickerCardView* card = view->card(2);
    QVERIFY(card);
    QCOMPARE(card->toolTip(), QStringLiteral("Side — 1920×1080"));
    QTest::mouseClick(card, Qt::LeftButton);
    QCOMPARE(h.controller->model()->selectedDisplayID(), std::optional<quint32>(2));
    QVERIFY(view->isConfirmEnabled());
    QVERIFY(card->frameView()->isSelected());
    QCOMPARE(view->instruction(), QStringLiteral("Click Capture to take screenshot."));
    QVERIFY(view->isSelectedSectionShown());
    QVERIFY(view->predictedFileNameText().startsWith(QStringLiteral("Quillora_Side_2_")));

    h.controller->confirmSelection();
    QCOMPARE(calls, 1);
    QVERIFY(received);
    QCOMPARE(received->displayID, 2u);
    QVERIFY(!received->outputFileNameSegment);
    QVERIFY(!h.controller->isPresenting());
    QVERIFY(!DisplayPickerPanelSlot::pickerPanelWindowNumber());
    h.controller->cancelSelection();  // a late dismissal finds no completion
    QCOMPARE(calls, 1);
  }

  void presentingAgainEndsTheFirstPickerWithNothing() {
    DisplayControllerHarness h;
    h.windowPickerOpen = true;
    QList<int> order;
    h.controller->present(DisplayRecordingPickerIntent::recordStart, [&](std::optional<DisplayPickerResult> r) {
      QVERIFY(!r);
      order << 1;
    });
    QCOMPARE(h.windowPickerDismissals, 1);
    DisplayRecordingPickerPanelController* first = h.lastPanel;
    h.controller->present(DisplayRecordingPickerIntent::recordStart, [&](std::optional<DisplayPickerResult>) { order << 2; });
    QCOMPARE(order, (QList<int>{1}));
    QVERIFY(h.lastPanel != first);
    h.controller->cancelSelection();
    QCOMPARE(order, (QList<int>{1, 2}));
  }

  // The desktop may hold the first opening's still on its permission dialog: opening the picker
  // again meanwhile waits for that answer instead of asking the desktop (and the user) twice.
  void anOpeningWhileTheStillIsPendingAsksTheDesktopOnce() {
    struct Desktop {
      std::atomic<int> asked{0};
      std::atomic<bool> answer{false};
    };
    auto desktop = std::make_shared<Desktop>();
    const auto answer = qScopeGuard([desktop] { desktop->answer = true; });
    DisplayControllerHarness h([desktop] {
      return std::make_shared<PickerDesktopStill>([desktop](int, const auto&) -> std::optional<StillPicture> {
        ++desktop->asked;
        while (!desktop->answer) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return StillPicture::failed(StillFailure::Kind::refused, QStringLiteral("denied"));
      });
    });
    h.controller->present(DisplayRecordingPickerIntent::screenshotStart, [](std::optional<DisplayPickerResult>) {});
    QTRY_COMPARE(desktop->asked.load(), 1);
    h.controller->present(DisplayRecordingPickerIntent::screenshotStart, [](std::optional<DisplayPickerResult>) {});
    QTest::qWait(200);
    QCOMPARE(desktop->asked.load(), 1);
    desktop->answer = true;
    QVERIFY(h.waitForCards());
    h.controller->cancelSelection();
    // Once answered, a later opening asks anew.
    h.controller->present(DisplayRecordingPickerIntent::screenshotStart, [](std::optional<DisplayPickerResult>) {});
    QTRY_COMPARE(desktop->asked.load(), 2);
    h.controller->cancelSelection();
  }

  // A picker closed for good before its still came (the desktop still asking the user) ends that
  // still's wait: nobody wants the picture now. The next opening asks for its own.
  void aPickerClosedBeforeItsStillCameEndsItsWait() {
    struct Desktop {
      std::atomic<int> asked{0};
      std::atomic<int> withdrawn{0};
      std::atomic<bool> release{false};
    };
    auto desktop = std::make_shared<Desktop>();
    const auto release = qScopeGuard([desktop] { desktop->release = true; });
    DisplayControllerHarness h([desktop] {
      return std::make_shared<PickerDesktopStill>(
          [desktop](int, const std::shared_ptr<const PortalRequest::Withdrawal>& withdrawal) -> std::optional<StillPicture> {
            ++desktop->asked;
            while (!desktop->release && !withdrawal->isWithdrawn()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (withdrawal->isWithdrawn()) ++desktop->withdrawn;
            return StillPicture::failed(StillFailure::Kind::withdrawn, QStringLiteral("withdrawn"));
          });
    });
    h.controller->present(DisplayRecordingPickerIntent::screenshotStart, [](std::optional<DisplayPickerResult>) {});
    QTRY_COMPARE(desktop->asked.load(), 1);
    QTest::qWait(100);
    QCOMPARE(desktop->withdrawn.load(), 0);
    h.controller->cancelSelection();
    QTRY_COMPARE_WITH_TIMEOUT(desktop->withdrawn.load(), 1, 2000);
    h.controller->present(DisplayRecordingPickerIntent::screenshotStart, [](std::optional<DisplayPickerResult>) {});
    QTRY_COMPARE(desktop->asked.load(), 2);
    h.controller.reset();  // the application quits with the picker open: that wait ends too
    QTRY_COMPARE_WITH_TIMEOUT(desktop->withdrawn.load(), 2, 2000);
  }

  // The desktop takes its picture when the user answers its dialog, which may be after the panel
  // showed and after the user dragged it about: every place the panel took meanwhile is greyed in
  // the picture, and a place it takes once the answer is in is not.
  void aStillAnsweredAfterThePanelMovedHasEveryPlaceItTookGreyed() {
    auto answer = std::make_shared<std::atomic<bool>>(false);
    const auto release = qScopeGuard([answer] { *answer = true; });
    std::shared_ptr<PickerDesktopStill> still;
    DisplayControllerHarness h([&still, answer] {
      still = std::make_shared<PickerDesktopStill>(
          [answer](int, const auto&) -> std::optional<StillPicture> {
            while (!*answer) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            QImage desktop(3840, 1080, QImage::Format_RGB32);
            desktop.fill(Qt::red);
            return StillPicture{desktop, std::nullopt};
          },
          [] { return std::vector<RandrMonitor>{}; });
      return still;
    });
    h.controller->present(DisplayRecordingPickerIntent::screenshotStart, [](std::optional<DisplayPickerResult>) {});
    QTRY_VERIFY_WITH_TIMEOUT(h.controller->isPanelShown(), 5000);
    DisplayRecordingPickerPanel* panel = h.lastPanel->panel();
    const auto moveTo = [&](const QPoint& where) {
      panel->move(where);
      return QTest::qWaitFor([&] { return h.lastPanel->visibleFrame() && h.lastPanel->visibleFrame()->topLeft() == where; });
    };
    QVERIFY(moveTo(QPoint(20, 20)));
    const QRect dragged = *h.lastPanel->visibleFrame();
    QVERIFY(moveTo(QPoint(1000, 300)));
    const QRect answeredAt = *h.lastPanel->visibleFrame();
    *answer = true;
    QTRY_VERIFY(still->isTaken());
    QVERIFY(moveTo(QPoint(2400, 400)));
    const QRect afterwards = *h.lastPanel->visibleFrame();
    QVERIFY(!afterwards.intersects(dragged) && !afterwards.intersects(answeredAt));

    const QImage picture = still->wait(1000).image;
    const QColor grey(128, 128, 128);
    for (const QRect& greyed : {dragged, answeredAt})
      for (const QPoint& at : {greyed.topLeft(), greyed.center(), greyed.bottomRight()}) QCOMPARE(picture.pixelColor(at), grey);
    QCOMPARE(picture.pixelColor(afterwards.center()), QColor(Qt::red));
    QCOMPARE(picture.pixelColor(QPoint(3800, 1050)), QColor(Qt::red));
    h.controller->cancelSelection();
  }

  // A still that came back without a picture says why on every card; Refresh asks the desktop
  // once more unless the answer was the user's "no", which stands for the opening.
  void aFailedStillSaysWhyAndRefreshAsksAgainUnlessRefused_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("says");
    QTest::addColumn<int>("askedAfterRefresh");
    QTest::newRow("no answer") << int(StillFailure::Kind::unanswered) << QStringList{QStringLiteral("The desktop did not answer.")} << 2;
    QTest::newRow("refused") << int(StillFailure::Kind::refused)
                             << QStringList{QStringLiteral("The desktop did not allow a picture of the screen"),
                                            QStringLiteral("quillora --reset-screenshot-permission")}
                             << 1;
  }
  void aFailedStillSaysWhyAndRefreshAsksAgainUnlessRefused() {
    QFETCH(int, kind);
    QFETCH(QStringList, says);
    QFETCH(int, askedAfterRefresh);
    auto asked = std::make_shared<std::atomic<int>>(0);
    DisplayControllerHarness h([asked, kind] {
      return std::make_shared<PickerDesktopStill>([asked, kind](int, const auto&) -> std::optional<StillPicture> {
        ++*asked;
        return StillPicture::failed(StillFailure::Kind(kind), QStringLiteral("no picture"));
      });
    });
    h.controller->present(DisplayRecordingPickerIntent::screenshotStart, [](std::optional<DisplayPickerResult>) {});
    QVERIFY(h.waitForCards());
    DisplayPickerThumbnailLoader& loader = h.view()->thumbnailLoader();
    for (DisplayRecordingPickerCardView* card : h.view()->cards()) {
      FocusDisplayDeviceFrameView* frame = card->frameView();
      QTRY_VERIFY_WITH_TIMEOUT(loader.failedDisplayIDs().contains(frame->displayID()), 5000);
      for (const QString& part : says) {
        QVERIFY2(frame->failureNotice().contains(part), qPrintable(frame->failureNotice()));
        QVERIFY2(frame->accessibleDescription().contains(part), qPrintable(frame->accessibleDescription()));
      }
    }
    QCOMPARE(asked->load(), 1);
    auto* refresh = h.view()->findChild<QWidget*>(QStringLiteral("displayPickerRefresh"));
    QVERIFY(refresh);
    QTest::mouseClick(refresh, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!loader.isProcessing() && loader.pendingQueue().isEmpty() &&
                                 loader.failedDisplayIDs().size() == h.view()->cards().size(),
                             5000);
    QTest::qWait(200);
    QCOMPARE(asked->load(), askedAfterRefresh);
    h.controller->cancelSelection();
  }

  void escapeOnTheActivePanelCancelsOnceAndSavesTheFrame() {
    DisplayControllerHarness h;
    int calls = 0;
    h.controller->present(DisplayRecordingPickerIntent::recordStart, [&](std::optional<DisplayPickerResult> r) {
      QVERIFY(!r);
      ++calls;
    });
    DisplayRecordingPickerPanel* panel = h.lastPanel->panel();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    panel->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(panel));
    // A key in another window of ours is left alone.
    QLineEdit other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QTest::keyClick(&other, Qt::Key_Escape);
    QCOMPARE(calls, 0);
    panel->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(panel));
    const QRect frame = panel->geometry();
    QTest::keyClick(panel, Qt::Key_Escape);
    QCOMPARE(calls, 1);
    QVERIFY(!panel->isVisible());
    QCOMPARE(h.f.defaults->stringOr(DisplayRecordingPickerPanelController::kFrameKey, {}),
             WindowFrameString::encode(QRectF(frame)));
    QVERIFY(!DisplayPickerPanelSlot::pickerPanelWindowNumber());
  }

  void savedFramesAreUsedOnlyWhenLargeEnoughAndOnAScreen_data() {
    QTest::addColumn<QString>("saved");
    QTest::addColumn<bool>("usable");
    QTest::newRow("on screen") << "{{100, 100}, {700, 500}}" << true;
    QTest::newRow("garbage") << "garbage" << false;
    QTest::newRow("too narrow") << "{{100, 100}, {400, 500}}" << false;
    QTest::newRow("too low") << "{{100, 100}, {700, 419}}" << false;
    QTest::newRow("on a gone display") << "{{5000, 100}, {700, 500}}" << false;
  }
  void savedFramesAreUsedOnlyWhenLargeEnoughAndOnAScreen() {
    QFETCH(QString, saved);
    QFETCH(bool, usable);
    const QList<QRectF> areas{QRectF(0, 0, 1920, 1080), QRectF(1920, 0, 1920, 1080)};
    QCOMPARE(DisplayRecordingPickerPanelController::usableFrame(saved, areas).has_value(), usable);
  }

  void aTapConfirmsAtOnceWhenAutoStartIsOn() {
    DisplayControllerHarness h;
    h.autoConfirm = true;
    std::optional<DisplayPickerResult> received;
    h.controller->present(DisplayRecordingPickerIntent::recordStart, [&](std::optional<DisplayPickerResult> r) { received = r; });
    QVERIFY(h.waitForCards());
    QCOMPARE(h.view()->instruction(), QStringLiteral("Click a display to start recording."));
    h.view()->tapCard(1);
    QVERIFY(received);
    QCOMPARE(received->displayID, 1u);
  }

  void aFailingDisplayListSaysWhyAndDisablesSelect() {
    DisplayControllerHarness h;
    h.f.setDisplays({}, QStringLiteral("no monitors answered"));
    h.controller->present(DisplayRecordingPickerIntent::recordStart, [](std::optional<DisplayPickerResult>) {});
    QTRY_COMPARE(h.view()->displayAreaState(), QStringLiteral("Could not load displays: no monitors answered"));
    QVERIFY(!h.view()->isConfirmEnabled());
    QCOMPARE(h.view()->countLine(), QStringLiteral("0 displays connected"));
    h.f.setDisplays({});
    h.controller->model()->loadDisplays();
    QTRY_COMPARE(h.view()->displayAreaState(), QStringLiteral("No displays found. Connect a display, then click Refresh."));
    h.controller->cancelSelection();
  }

  void theNameFieldRenamesTheCardAndReturnThereOnlyCommits() {
    DisplayControllerHarness h;
    int calls = 0;
    h.controller->present(DisplayRecordingPickerIntent::recordStart, [&](std::optional<DisplayPickerResult>) { ++calls; });
    QVERIFY(h.waitForCards());
    h.view()->tapCard(1);
    QLineEdit* field = h.view()->nameField();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral(" Desk "));
    QCOMPARE(h.view()->card(1)->frameView()->displayName(), QStringLiteral(" Desk "));
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(h.controller->model()->item(1)->editableDisplayName, QStringLiteral("Desk"));
    QCOMPARE(calls, 0);
    h.controller->model()->clearSelection();
    QVERIFY(!h.view()->isSelectedSectionShown());
    QVERIFY(!h.view()->isConfirmEnabled());
    h.controller->cancelSelection();
    QCOMPARE(calls, 1);
  }

  void theBuiltInDisplayIsDrawnAsALaptop() {
    DisplayControllerHarness h;
    {
      QMutexLocker l(&h.f.script->lock);
      h.f.script->builtIn = {1};
    }
    h.controller->present(DisplayRecordingPickerIntent::recordStart, [](std::optional<DisplayPickerResult>) {});
    QVERIFY(h.waitForCards());
    QVERIFY(h.view()->card(1)->frameView()->isBuiltIn());
    QVERIFY(!h.view()->card(2)->frameView()->isBuiltIn());
    QCOMPARE(h.view()->card(1)->frameView()->screenRect().size(), QSizeF(192, 120));
    QCOMPARE(h.view()->card(2)->frameView()->screenRect().size(), QSizeF(200, 125));
    h.controller->cancelSelection();
  }
};

QUILLORA_TEST_MAIN(DisplayRecordingPickerControllerTest)
#include "test_display_recording_picker_controller.moc"
