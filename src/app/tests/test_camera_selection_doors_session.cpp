// The CameraCore cameras chosen where the application offers them, with the real start-up
// wiring: the camera selection card in the settings window's Recording tab picks Camera 1, the
// camera window then films that camera, and with Camera 2 picked there too a recording holds
// both cameras' pictures.
#include "platform/testing/test_registry.h"

#include "app/startup_wiring.h"
#include "camera_windows/cards/camera_core_capture_cards.h"
#include "recording/camera_control/camera_core_controller.h"
#include "recording/camera_control/camera_core_window_handle.h"
#include "camera_windows/views/camera_core_default_camera_picker.h"
#include "camera_windows/views/camera_core_preview_view.h"
#include "platform/foundation/user_defaults.h"
#include "platform/media/camera_device_registry.h"
#include "platform/media/synthetic_camera.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/media_tools.h"
#include "platform/testing/test_environment.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/recording_output_directory_access.h"
#include "settings/store/app_settings.h"
#include "settings_window/window/settings_window_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <QtTest>

namespace {

void plugSyntheticCamera(const QString& name, const QString& format) {
  SyntheticCamera::Description description{QStringLiteral("synthetic:") + name, name, {}};
  description.formats.push_back(*SyntheticCamera::parseFormat(format));
  CameraDeviceRegistry::shared().plug(SyntheticCamera::make(description, std::make_shared<SyntheticCamera::Control>()));
}

QAbstractButton* cameraOption(QWidget* page, const char* column, const QString& id) {
  auto* card = page->findChild<CameraCoreCaptureCard*>();
  QWidget* found = card ? card->findChild<QWidget*>(QString::fromLatin1(column)) : nullptr;
  return found ? found->findChild<QAbstractButton*>(QStringLiteral("option:") + id) : nullptr;
}

CameraCorePreviewView* cameraWindowContent() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->objectName() == QLatin1String("cameraCoreWindow") && window->isVisible())
      return window->findChild<CameraCorePreviewView*>();
  return nullptr;
}

}  // namespace

class CameraSelectionDoorsSessionTest : public QObject {
  Q_OBJECT
  std::unique_ptr<TestEnvironment::IsolatedHome> m_home;

 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    m_home = std::make_unique<TestEnvironment::IsolatedHome>();
    plugSyntheticCamera(QStringLiteral("A"), QStringLiteral("1280x720@30"));
    plugSyntheticCamera(QStringLiteral("B"), QStringLiteral("640x480@30"));
    AppSettings::shared().setRecordingEngine(QStringLiteral("cameracore"));
    AppSettings::shared().setCameraCoreCodec(QStringLiteral("h264"));
    // The start-up steps that install the settings and the recording engines with their cards.
    StartupHooks hooks = makeStartupHooks();
    QVERIFY(hooks.installServices && hooks.prepareRecordingOutputAccess);
    hooks.installServices();
    hooks.prepareRecordingOutputAccess();
  }
  void cleanupTestCase() {
    UserDefaults::synchronizeAll();
    m_home.reset();
  }

  void theRecordingTabChoosesTheCamerasTheWindowFilms() {
    AppSettings& settings = AppSettings::shared();
    // The settings window's Recording tab, as the window makes it.
    std::unique_ptr<QWidget> page(SettingsWindowView::tabContentFactory()(SettingsTab::recording, settings));
    page->resize(900, 1200);
    page->show();
    QAbstractButton* optionB = nullptr;
    QTRY_VERIFY((optionB = cameraOption(page.get(), "camera1Column", QStringLiteral("synthetic:B"))));
    // The mode card beneath it leads to the default camera picker.
    auto* mode = page->findChild<CameraCoreModeCard*>();
    QVERIFY(mode);
    auto* changeDefault = mode->findChild<QPushButton*>(QStringLiteral("changeDefaultCamera"));
    QVERIFY(changeDefault && changeDefault->isVisible());
    changeDefault->click();
    QTRY_VERIFY(CameraCoreDefaultCameraPickerWindowController::current());
    CameraCoreDefaultCameraPickerWindowController::current()->close();
    optionB->click();
    QCOMPARE(settings.cameraCoreCameraID(), std::optional<QString>(QStringLiteral("synthetic:B")));

    // The camera window films B.
    LogCapture log;
    RecordingManager::shared().openCameraCoreWindow(RecordingManager::RecordingSource::hotkey);
    QTRY_VERIFY_WITH_TIMEOUT(cameraWindowContent(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(log.hasLine(QStringLiteral("📹 CameraCore: Using Camera 1: B")), 5000);
    QVERIFY(!log.contains(QStringLiteral("Using Camera 1: A")));

    // Camera 2 chosen in the same card, with the window open: the running camera takes it.
    QAbstractButton* optionA = nullptr;
    QTRY_VERIFY((optionA = cameraOption(page.get(), "camera2Column", QStringLiteral("synthetic:A"))));
    optionA->click();
    QCOMPARE(settings.cameraCoreSecondaryCameraID(), std::optional<QString>(QStringLiteral("synthetic:A")));
    QTRY_VERIFY_WITH_TIMEOUT(log.hasLine(QStringLiteral("📹 CameraCore: Using Camera 2: A")), 5000);

    // A recording from the window's own buttons holds both cameras.
    CameraCorePreviewView* content = cameraWindowContent();
    content->startRecordingButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("✅ CameraCore: Recording started")), 10000);
    QTest::qWait(2500);
    QTRY_VERIFY_WITH_TIMEOUT(content->stopButton()->isVisible(), 3000);
    content->stopButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("✅ CameraCore: Recording stopped via stopCameraCoreRecording")),
                             30000);
    const QDir folder(RecordingOutputDirectoryAccess::resolvedOutputDirectoryURL());
    const QStringList movies = folder.entryList({QStringLiteral("CameraCore-*.mov")}, QDir::Files);
    QCOMPARE(movies.size(), 1);
    const QJsonArray streams = MediaTools::ffprobe(folder.filePath(movies.first())).value("streams").toArray();
    QStringList kinds;
    for (const QJsonValue& stream : streams) kinds << stream.toObject().value("codec_type").toString();
    QCOMPARE(kinds.count(QStringLiteral("video")), 2);
    QCOMPARE(streams.at(0).toObject().value("width").toInt(), 640);   // Camera 1: B
    QCOMPARE(streams.at(1).toObject().value("width").toInt(), 1280);  // Camera 2: A

    if (CameraCoreWindowHandle* window = RecordingManager::shared().cameraCoreWindowController()) window->orderOut();
  }
};

QUILLORA_TEST_MAIN(CameraSelectionDoorsSessionTest)
#include "test_camera_selection_doors_session.moc"
