#include "platform/testing/test_registry.h"
#include "camera/devices/camera_core_device_catalog.h"
#include "camera_windows/views/camera_core_default_camera_picker.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/media/camera_device_registry.h"
#include "platform/media/synthetic_camera.h"
#include "platform/testing/test_scheduler.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"
#include "settings/store/tests/fixtures/settings_fixture.h"
#include "ui/windows/views/immersive_window_style.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using Picker = CameraCoreDefaultCameraPickerWindowController;

class CameraCoreDefaultCameraPickerTest : public QObject {
  Q_OBJECT

  std::unique_ptr<SettingsFixture> m_fixture;
  std::unique_ptr<AppSettings> m_settings;
  std::unique_ptr<CameraDeviceRegistry> m_registry;
  std::unique_ptr<CameraCoreDeviceCatalog> m_catalog;
  std::unique_ptr<NotificationCenter> m_managerCenter;
  std::unique_ptr<RecordingManager> m_manager;

  void plug(const QString& name) {
    SyntheticCamera::Description description{QStringLiteral("synthetic:") + name, name, {}};
    description.formats.push_back(*SyntheticCamera::parseFormat(QStringLiteral("640x480@30")));
    m_registry->plug(SyntheticCamera::make(description));
  }
  QPushButton* row(const QString& id) const {
    return Picker::current() ? Picker::current()->window()->findChild<QPushButton*>(QStringLiteral("cameraRow:") + id)
                             : nullptr;
  }

 private slots:
  void init() {
    m_fixture = std::make_unique<SettingsFixture>();
    m_settings = m_fixture->create();
    m_registry = std::make_unique<CameraDeviceRegistry>(
        CameraDeviceRegistry::Config{QStringLiteral("/nonexistent"), QString(), false});
    plug(QStringLiteral("A"));
    plug(QStringLiteral("B"));
    m_catalog = std::make_unique<CameraCoreDeviceCatalog>(*m_registry, nullptr);
    m_managerCenter = std::make_unique<NotificationCenter>();
    m_manager = std::make_unique<RecordingManager>(*m_managerCenter, RecordingManagerEnvironment{});
    Picker::installServices({m_settings.get(), m_manager.get(), &m_fixture->center, m_catalog.get()});
  }
  void cleanup() {
    if (Picker::current()) Picker::current()->close();
    QTest::qWait(20);
    Picker::installServices({});
    m_manager.reset();
    m_catalog.reset();
    m_registry.reset();
    m_settings.reset();
    m_fixture.reset();
  }

  void aClickStoresTheDefaultCameraAndClosesThePicker() {
    m_settings->setCameraCoreCameraID(QStringLiteral("synthetic:A"));
    int selected = 0;
    int visibilityNotices = 0;
    m_fixture->center.addObserver(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"),
                          [&](const Notification&) { ++visibilityNotices; });
    Picker::show(CameraCoreDefaultCameraPickerReason::changeDefault, [&] { ++selected; });
    QVERIFY(Picker::current());
    QVERIFY(Picker::current()->window()->isVisible());
    QCOMPARE(visibilityNotices, 1);
    QVERIFY(row(QStringLiteral("synthetic:A")) && row(QStringLiteral("synthetic:B")));
    QVERIFY(row(QStringLiteral("synthetic:A"))->findChild<QLabel*>(QStringLiteral("defaultCameraMark")));
    QVERIFY(!row(QStringLiteral("synthetic:B"))->findChild<QLabel*>(QStringLiteral("defaultCameraMark")));

    QTest::mouseClick(row(QStringLiteral("synthetic:B")), Qt::LeftButton);
    QTRY_VERIFY(!Picker::current());
    QCOMPARE(m_settings->cameraCoreCameraID(), std::optional<QString>(QStringLiteral("synthetic:B")));
    QCOMPARE(selected, 1);
    QCOMPARE(visibilityNotices, 2);
  }

  void escapeAndTheCloseButtonChangeNothing() {
    int selected = 0;
    Picker::show(CameraCoreDefaultCameraPickerReason::changeDefault, [&] { ++selected; });
    QWidget* window = Picker::current()->window();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTest::keyClick(window, Qt::Key_Escape);
    QTRY_VERIFY(!Picker::current());
    QVERIFY(!m_settings->cameraCoreCameraID());

    Picker::show(CameraCoreDefaultCameraPickerReason::changeDefault, [&] { ++selected; });
    QPointer<Picker> second = Picker::current();
    QVERIFY(second->window()->close() == false);
    QTRY_VERIFY(!Picker::current());
    QTRY_VERIFY(second.isNull());  // forgotten: the next show builds a new window
    Picker::show(CameraCoreDefaultCameraPickerReason::changeDefault);
    QVERIFY(Picker::current());
    QCOMPARE(selected, 0);
    QVERIFY(!m_settings->cameraCoreCameraID());
  }

  // A small choice, not a window to keep: it can only be closed, also once it has had the focus
  // (which shows a window's buttons again).
  void thePickerHasOnlyACloseButton() {
    Picker::show(CameraCoreDefaultCameraPickerReason::changeDefault);
    QWidget* window = Picker::current()->window();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    QCoreApplication::processEvents();
    showStandardWindowButtons(window);
    const auto visible = [window](const char* name) {
      int shown = 0;
      for (QAbstractButton* button : window->findChildren<QAbstractButton*>(QString::fromLatin1(name)))
        shown += button->isVisibleTo(window) ? 1 : 0;
      return shown;
    };
    QCOMPARE(visible(ImmersiveWindowButtons::close), 1);
    QCOMPARE(visible(ImmersiveWindowButtons::minimize), 0);
    QCOMPARE(visible(ImmersiveWindowButtons::zoom), 0);
  }

  void showingAgainRetargetsTheOnePicker() {
    int firstSelected = 0;
    int secondSelected = 0;
    Picker::show(CameraCoreDefaultCameraPickerReason::firstLaunchOrMissing, [&] { ++firstSelected; });
    Picker* picker = Picker::current();
    Picker::show(CameraCoreDefaultCameraPickerReason::disconnected, [&] { ++secondSelected; });
    QCOMPARE(Picker::current(), picker);
    QCOMPARE(picker->reason(), CameraCoreDefaultCameraPickerReason::disconnected);
    QVERIFY(picker->window()->findChild<QLabel*>() != nullptr);
    bool messageShown = false;
    for (QLabel* label : picker->window()->findChildren<QLabel*>())
      messageShown |= label->text() == cameraCoreDefaultCameraPickerMessage(CameraCoreDefaultCameraPickerReason::disconnected);
    QVERIFY(messageShown);
    picker->pick(QStringLiteral("synthetic:A"));
    QCOMPARE(firstSelected, 0);
    QCOMPARE(secondSelected, 1);
  }

  void noCamerasLeavesOnlyCancel() {
    m_registry->unplug(QStringLiteral("synthetic:A"));
    m_registry->unplug(QStringLiteral("synthetic:B"));
    m_catalog->refresh();
    Picker::show(CameraCoreDefaultCameraPickerReason::changeDefault);
    QTRY_VERIFY(Picker::current()->window()->findChild<QLabel*>(QStringLiteral("noCamerasText")));
    QVERIFY(!row(QStringLiteral("synthetic:A")));
  }
};

QUILLORA_TEST_MAIN(CameraCoreDefaultCameraPickerTest)
#include "test_camera_core_default_camera_picker.moc"
