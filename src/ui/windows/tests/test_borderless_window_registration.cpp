#include "platform/testing/test_registry.h"

#include "platform/capture/capture_exclusion_registry.h"
#include "settings/store/settings_slice_capture_sharing.h"
#include "ui/windows/views/quillora_borderless_window_movement_controller.h"

#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

using RegistrationMover = QuilloraBorderlessWindowMovementController;

class BorderlessWindowRegistrationTest : public QObject {
  Q_OBJECT

 private slots:
  void registeringAgainKeepsTheFirstBaseline() {
    CaptureExclusionRegistry registry;
    bool hidden = false;
    RegistrationMover mover([&] { return hidden; }, registry);
    QWidget window;
    const auto id = quint32(window.winId());
    registry.registerWindow(id);  // excluded before the mover knew it
    mover.registerWindow(&window, false, true);
    registry.unregisterWindow(id);
    mover.registerWindow(&window, true, true);  // a second registration must not take "not excluded"
    QVERIFY(registry.windows().contains(id));
    hidden = true;
    mover.applySettingsSliceCaptureSharingToAll(true);
    mover.applySettingsSliceCaptureSharingToAll(false);
    QVERIFY(registry.windows().contains(id));
  }

  void windowsThatDoNotApplyTheSettingAreLeftAlone() {
    CaptureExclusionRegistry registry;
    RegistrationMover mover([] { return true; }, registry);
    QWidget plain;
    mover.registerWindow(&plain);
    mover.applySettingsSliceCaptureSharingToAll(true);
    QVERIFY(registry.isEmpty());
  }

  void destroyedWindowsAreForgottenWithTheirExclusion() {
    CaptureExclusionRegistry registry;
    RegistrationMover mover([] { return true; }, registry);
    auto window = std::make_unique<QWidget>();
    mover.registerWindow(window.get(), false, true);
    QCOMPARE(registry.windows().size(), 1);
    window.reset();
    QVERIFY(registry.isEmpty());
    mover.applySettingsSliceCaptureSharingToAll(true);  // nothing left to apply it to
    QVERIFY(registry.isEmpty());
  }

  void theStoreReachesTheInstalledMover() {
    CaptureExclusionRegistry registry;
    {
      RegistrationMover mover([] { return false; }, registry);
      SettingsSliceCaptureSharing::install(&mover);
      QWidget slice;
      mover.registerWindow(&slice, false, true);
      SettingsSliceCaptureSharing::installed()->applySettingsSliceCaptureSharing(true);
      QCOMPARE(registry.windows(), QList<quint32>{quint32(slice.winId())});
    }
    QCOMPARE(SettingsSliceCaptureSharing::installed(), nullptr);  // a destroyed mover uninstalls itself
  }

  void classificationLeavesControlsScrollAreasAndResizeBands() {
    CaptureExclusionRegistry registry;
    RegistrationMover mover([] { return false; }, registry);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setGeometry(100, 100, 400, 300);
    auto* button = new QPushButton(QStringLiteral("Go"), &window);
    button->setGeometry(20, 20, 80, 30);
    auto* scroll = new QScrollArea(&window);
    scroll->setGeometry(20, 100, 150, 150);
    auto* inner = new QWidget;
    inner->resize(300, 300);
    scroll->setWidget(inner);
    auto* handle = new QWidget(&window);
    handle->setGeometry(200, 20, 150, 40);
    handle->setProperty("quilloraDragHandle", true);
    mover.registerWindow(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    using Kind = RegistrationMover::DragKind;
    auto at = [&](int x, int y) { return mover.dragKind(&window, window.mapToGlobal(QPoint(x, y))); };
    QCOMPARE(at(300, 200), Kind::armedBackground);
    QCOMPARE(at(40, 30), Kind::none);       // button
    QCOMPARE(at(60, 150), Kind::none);      // inside the scroll area
    QCOMPARE(at(250, 30), Kind::exclusive); // drag handle
    QCOMPARE(at(300, 297), Kind::none);     // resize band of a resizable frameless window
    window.setFixedSize(window.size());
    QCOMPARE(at(300, 297), Kind::armedBackground);
    mover.registerWindow(&window, false);
    QCOMPARE(at(300, 200), Kind::none);
    QCOMPARE(at(250, 30), Kind::exclusive);
    window.hide();
    QCOMPARE(at(250, 30), Kind::none);
  }
};

QUILLORA_TEST_MAIN(BorderlessWindowRegistrationTest)
#include "test_borderless_window_registration.moc"
