#include "platform/testing/test_registry.h"
#include "capture/targets/window_manager_overlay_controller.h"
#include "scripted_window_picker.h"

#include <QTest>

namespace {
struct Fixture {
  ScriptedWindowPicker* picker = new ScriptedWindowPicker;
  WindowManagerOverlayController controller{std::unique_ptr<WindowPickerPresenter>(picker),
                                            [](std::function<void(QList<PickableWindow>)> deliver) {
                                              deliver({{11, "Editor", "editor"}, {12, "Terminal", "term"}});
                                            }};
  int calls = 0;
  std::optional<QList<quint32>> received;
  WindowManagerOverlayController::ScreenshotCompletion completion() {
    return [this](std::optional<QList<quint32>> ids) {
      ++calls;
      received = ids;
    };
  }
};
}  // namespace

class WindowManagerOverlayControllerTest : public QObject {
  Q_OBJECT
 private slots:
  void aPickDeliversTheChosenWindowsOnce() {
    Fixture f;
    f.controller.presentWindowScreenshotPicker(false, 10, true, f.completion());
    QVERIFY(f.controller.isSelectionActive());
    QCOMPARE(f.controller.session(), WindowManagerOverlayController::Session::multiScreenshot);
    QCOMPARE(f.picker->shown.size(), 2);
    QCOMPARE(f.picker->lastMaxCount, 10);
    auto done = f.picker->pending;
    f.picker->answer(QList<quint32>{12, 11});
    done(QList<quint32>{11});  // a late second report is ignored
    QCOMPARE(f.calls, 1);
    QCOMPARE(*f.received, (QList<quint32>{12, 11}));
    QVERIFY(!f.controller.isSelectionActive());
  }

  void dismissingCallsTheCompletionWithNothing() {
    Fixture f;
    f.controller.presentWindowScreenshotPicker(true, 0, false, f.completion());
    QCOMPARE(f.controller.session(), WindowManagerOverlayController::Session::singleScreenshot);
    QVERIFY(f.controller.includeShadow());
    f.controller.dismissPicker();
    QCOMPARE(f.calls, 1);
    QVERIFY(!f.received.has_value());
    QCOMPARE(f.picker->closeCount, 1);
    f.controller.dismissPicker();  // nothing open: nothing happens
    QCOMPARE(f.calls, 1);
  }

  void aNewPickReplacesTheOpenOne() {
    Fixture f;
    int firstCalls = 0;
    std::optional<QList<quint32>> first = QList<quint32>{};
    f.controller.presentWindowScreenshotPicker(false, 0, false, [&](std::optional<QList<quint32>> ids) {
      ++firstCalls;
      first = ids;
    });
    f.controller.presentWindowScreenshotPicker(false, 10, true, f.completion());
    QCOMPARE(firstCalls, 1);
    QVERIFY(!first.has_value());
    f.picker->answer(QList<quint32>{11});
    QCOMPARE(f.calls, 1);
  }
};

QUILLORA_TEST_MAIN(WindowManagerOverlayControllerTest)
#include "test_window_manager_overlay_controller.moc"
