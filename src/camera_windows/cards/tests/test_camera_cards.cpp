#include "platform/testing/test_registry.h"
#include "camera_windows/cards/camera_capture_card.h"
#include "camera_windows/cards/camera_core_capture_cards.h"
#include "recording/camera_control/camera_core_controller.h"
#include "recording/camera_control/tests/fake_camera_core_recorder.h"
#include "camera/controller/camera_core_engine_recorder.h"
#include "camera/engine/camera_core.h"
#include "camera/devices/camera_core_device_catalog.h"
#include "camera_windows/pip/camera_pip_power_button.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/media/camera_device_registry.h"
#include "platform/media/synthetic_camera.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/test_scheduler.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"
#include "settings/store/tests/fixtures/settings_fixture.h"
#include "ui/theme/quillora_ui_theme.h"
#include "ui/theme/views/themed_buttons.h"
#include "ui/theme/views/themed_root.h"

#include "ui/theme/tests/fixtures/pixel_contrast.h"
#include "ui/theme/theme_paint.h"

#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QHash>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QtTest>

// The camera cards over scratch settings, two synthetic cameras A and B, and recorded calls in
// place of the power controller and the camera bubble.
class CameraCardsTest : public QObject {
  Q_OBJECT

  TestEnvironment::IsolatedHome m_home;  // the engine keeps its choices in the application's settings
  std::unique_ptr<SettingsFixture> m_fixture;
  std::unique_ptr<AppSettings> m_settings;
  std::unique_ptr<CameraDeviceRegistry> m_registry;
  std::unique_ptr<CameraCoreDeviceCatalog> m_catalog;
  std::unique_ptr<NotificationCenter> m_managerCenter;
  std::unique_ptr<RecordingManager> m_manager;
  QStringList m_calls;
  bool m_windowExists = false;

  static std::shared_ptr<CameraDevice> camera(const QString& name) {
    SyntheticCamera::Description description{QStringLiteral("synthetic:") + name, name, {}};
    description.formats.push_back(*SyntheticCamera::parseFormat(QStringLiteral("640x480@30")));
    return SyntheticCamera::make(description);
  }

 private slots:
  void init() {
    m_fixture = std::make_unique<SettingsFixture>();
    m_settings = m_fixture->create();
    m_settings->setRecordingEngine(QStringLiteral("sc"));
    m_registry = std::make_unique<CameraDeviceRegistry>(
        CameraDeviceRegistry::Config{QStringLiteral("/nonexistent"), QString(), false});
    m_registry->plug(camera(QStringLiteral("A")));
    m_registry->plug(camera(QStringLiteral("B")));
    m_catalog = std::make_unique<CameraCoreDeviceCatalog>(*m_registry, nullptr);
    m_managerCenter = std::make_unique<NotificationCenter>();
    m_manager = std::make_unique<RecordingManager>(*m_managerCenter, RecordingManagerEnvironment{});
    m_calls.clear();
    m_windowExists = false;
    CameraCaptureCardServices services;
    services.settings = m_settings.get();
    services.setScreenCameraEnabled = [this](bool on, const QString& source) {
      m_calls << QStringLiteral("screen %1 %2").arg(on).arg(source);
      m_settings->setCameraEnabled(on);
    };
    services.setAppCoreCameraEnabled = [this](bool on, const QString& source) {
      m_calls << QStringLiteral("appcore %1 %2").arg(on).arg(source);
    };
    services.showOverlay = [this] { m_calls << QStringLiteral("show"); };
    services.hideOverlay = [this] { m_calls << QStringLiteral("hide"); };
    services.overlayWindowExists = [this] { return m_windowExists; };
    services.videoDevices = [this] { return m_registry->devices(); };
    services.refreshStatusMenu = [this] { m_calls << QStringLiteral("menu"); };
    CameraCaptureCardServices::install(services);
    CameraCoreCardServices::install({m_settings.get(), m_manager.get(), m_catalog.get()});
  }
  void cleanup() {
    CameraCaptureCardServices::install({});
    CameraCoreCardServices::install({});
    m_manager.reset();
    m_catalog.reset();
    m_registry.reset();
    m_settings.reset();
    m_fixture.reset();
  }

  void theScreenCardShowsTheSwitchAndItsControls() {
    m_settings->setCameraPreviewEnabled(false);
    CameraCaptureCard card(CameraCaptureCard::Engine::screen);
    QCOMPARE(card.statusText(), QStringLiteral("Disabled"));
    QVERIFY(!card.findChild<QWidget*>(QStringLiteral("cameraControls")));
    QVERIFY(!card.powerButton()->isOn());

    QTest::mouseClick(card.powerButton(), Qt::LeftButton, {}, card.powerButton()->rect().center());
    QCOMPARE(m_calls.mid(0, 2), (QStringList{QStringLiteral("screen 1 SettingsCard"), QStringLiteral("menu")}));
    QTRY_VERIFY(card.findChild<QWidget*>(QStringLiteral("cameraControls")));
    QCOMPARE(card.statusText(), QStringLiteral("Active"));
    QVERIFY(card.powerButton()->isOn());

    // A stored camera that is not connected, then a connected one.
    m_settings->setSelectedCameraDeviceID(QStringLiteral("synthetic:gone"));
    QCOMPARE(card.cameraMenuTitle(), QStringLiteral("Select camera…"));
    m_settings->setSelectedCameraDeviceID(QStringLiteral("synthetic:B"));
    QCOMPARE(card.cameraMenuTitle(), QStringLiteral("B"));
    m_registry->unplug(QStringLiteral("synthetic:B"));
    QCOMPARE(card.cameraMenuTitle(), QStringLiteral("Select camera…"));
    // None chosen: the card names the camera the bubble then films, on both engines' cards.
    m_settings->setSelectedCameraDeviceID(QString());
    QCOMPARE(card.cameraMenuTitle(), QStringLiteral("A"));
    m_settings->setAppCoreCameraDeviceID(QString());
    QCOMPARE(CameraCaptureCard(CameraCaptureCard::Engine::appCore).cameraMenuTitle(), QStringLiteral("A"));
  }

  void sizeChipsStoreTheirPreset_data() {
    QTest::addColumn<QString>("value");
    for (const auto& choice : CameraCaptureCard::kSizeChoices) QTest::newRow(choice.label) << QString::fromLatin1(choice.value);
  }
  void sizeChipsStoreTheirPreset() {
    QFETCH(QString, value);
    m_settings->setCameraEnabled(true);
    m_settings->setCameraSizePreset(QStringLiteral("Medium"));  // matches no chip exactly
    CameraCaptureCard card(CameraCaptureCard::Engine::screen);
    auto* chip = card.findChild<QPushButton*>(QStringLiteral("sizeChip:") + value);
    QVERIFY(chip);
    QTest::mouseClick(chip, Qt::LeftButton);
    QCOMPARE(m_settings->cameraSizePreset(), value);
  }

  void choosingACameraStoresItAndConfiguresTheBubble() {
    m_settings->setCameraEnabled(true);
    m_settings->setCameraPreviewEnabled(false);
    CameraCaptureCard card(CameraCaptureCard::Engine::screen);
    auto* menuButton = card.findChild<QToolButton*>(QStringLiteral("cameraMenu"));
    QVERIFY(menuButton);
    const QList<QAction*> actions = menuButton->menu()->actions();
    QCOMPARE(actions.size(), 2);
    m_calls.clear();
    actions.at(1)->trigger();
    QCOMPARE(m_settings->selectedCameraDeviceID(), QStringLiteral("synthetic:B"));
    QVERIFY(m_calls.contains(QStringLiteral("show")));

    CameraCaptureCard appCore(CameraCaptureCard::Engine::appCore);
    m_settings->setAppCoreCameraEnabled(true);
    QTRY_VERIFY(appCore.findChild<QToolButton*>(QStringLiteral("cameraMenu")));
    m_calls.clear();
    appCore.chooseCamera(QStringLiteral("synthetic:A"));
    QCOMPARE(m_settings->appCoreCameraDeviceID(), QStringLiteral("synthetic:A"));
    QVERIFY(m_calls.isEmpty());

    m_registry->unplug(QStringLiteral("synthetic:A"));
    m_registry->unplug(QStringLiteral("synthetic:B"));
    menuButton = appCore.findChild<QToolButton*>(QStringLiteral("cameraMenu"));
    emit menuButton->menu()->aboutToShow();
    QCOMPARE(menuButton->menu()->actions().size(), 1);
    QCOMPARE(menuButton->menu()->actions().at(0)->text(), QStringLiteral("No cameras found"));
  }

  void theOverlayRuleRunsAsTheCardComesOnScreen() {
    m_settings->setCameraEnabled(true);
    m_settings->setCameraPreviewEnabled(true);
    m_settings->setCameraPiPEnabled(true);
    {
      CameraCaptureCard card(CameraCaptureCard::Engine::screen);
      card.show();
      QCOMPARE(m_calls, QStringList{QStringLiteral("show")});
    }
    m_calls.clear();
    m_windowExists = true;
    {
      CameraCaptureCard card(CameraCaptureCard::Engine::screen);
      card.show();
      QVERIFY(m_calls.isEmpty());
    }
    // Camera off with picture-in-picture on: it goes off, and the bubble is hidden.
    CameraCaptureCard card(CameraCaptureCard::Engine::screen);
    m_settings->setCameraEnabled(false);  // not on screen yet: the card leaves it
    QVERIFY(m_settings->cameraPiPEnabled());
    card.show();
    QVERIFY(!m_settings->cameraPiPEnabled());
    QVERIFY(m_calls.contains(QStringLiteral("hide")));
    // The application-audio twin follows its own switch.
    m_calls.clear();
    CameraCaptureCard appCore(CameraCaptureCard::Engine::appCore);
    appCore.show();
    QCOMPARE(m_calls, QStringList{QStringLiteral("hide")});
  }

  void cameraSelectionColumnsKeepTheTwoSlotsApart() {
    m_settings->setCameraCoreCameraID(QStringLiteral("synthetic:A"));
    m_settings->setCameraCoreSecondaryCameraID(QStringLiteral("synthetic:B"));
    CameraCoreCaptureCard card;
    QWidget* first = card.findChild<QWidget*>(QStringLiteral("camera1Column"));
    QWidget* second = card.findChild<QWidget*>(QStringLiteral("camera2Column"));
    auto* firstB = first->findChild<SelectableOptionButton*>(QStringLiteral("option:synthetic:B"));
    QVERIFY(firstB && !firstB->isEnabled());
    QCOMPARE(firstB->findChild<QLabel*>(QStringLiteral("optionSubtitle"))->text(), QStringLiteral("In use as Camera 2"));
    QVERIFY(first->findChild<SelectableOptionButton*>(QStringLiteral("option:synthetic:A"))->isSelected());
    QVERIFY(!second->findChild<SelectableOptionButton*>(QStringLiteral("option:synthetic:A")));
    QVERIFY(second->findChild<SelectableOptionButton*>(QStringLiteral("option:synthetic:B"))->isSelected());
    QVERIFY(!second->findChild<SelectableOptionButton*>(QStringLiteral("option:none"))->isSelected());

    // Camera 1 can never take Camera 2's device; "None" removes the stored key.
    card.selectPrimary(QStringLiteral("synthetic:B"));
    QCOMPARE(m_settings->cameraCoreCameraID(), std::optional<QString>(QStringLiteral("synthetic:A")));
    QTest::mouseClick(second->findChild<SelectableOptionButton*>(QStringLiteral("option:none")), Qt::LeftButton);
    QVERIFY(!m_fixture->defaults->hasStoredValue(QStringLiteral("CameraCoreSecondaryCameraID")));
  }

  // With a camera window and its Camera 2 window open, Camera 2 goes through its camera
  // controller: stored, and the running session restarted with it at once.
  void camera2GoesThroughTheOpenCameraWindow() {
    AppSettings& settings = AppSettings::shared();
    settings.setCameraCoreCameraID(QStringLiteral("synthetic:A"));
    settings.setCameraCoreSecondaryCameraID(std::nullopt);
    auto recorder = std::make_shared<CameraCoreEngineRecorder>(std::make_unique<CameraCore>(*m_registry),
                                                               CameraCoreEngineRecorder::Environment{});
    RecordingManagerEnvironment environment;
    environment.makeCameraCoreWindowController = [recorder] {
      return std::make_shared<ControllerOnlyCameraCoreWindow>(recorder);
    };
    RecordingManager manager(*m_managerCenter, environment);
    CameraCoreCardServices::install({nullptr, &manager, m_catalog.get()});
    // The camera window and, in Multi, its Camera 2 window on screen.
    recorder->setCameraShown(CameraCoreCameraSlot::primary, true);
    recorder->setCameraShown(CameraCoreCameraSlot::secondary, true);
    manager.presentCameraCoreWindow();
    CameraCoreController& controller = manager.cameraCoreWindowController()->cameraCoreController();
    QVERIFY(controller.isPrimarySessionRunning());
    QVERIFY(!recorder->core().isDualCameraActive());

    CameraCoreCaptureCard card;
    const auto camera2Option = [&card](const QString& id) {
      return card.findChild<QWidget*>(QStringLiteral("camera2Column"))
          ->findChild<SelectableOptionButton*>(QStringLiteral("option:") + id);
    };
    QTest::mouseClick(camera2Option(QStringLiteral("synthetic:B")), Qt::LeftButton);
    QCOMPARE(settings.cameraCoreSecondaryCameraID(), std::optional<QString>(QStringLiteral("synthetic:B")));
    QVERIFY(recorder->core().isDualCameraActive());
    QTRY_VERIFY(camera2Option(QStringLiteral("synthetic:B")) &&
                camera2Option(QStringLiteral("synthetic:B"))->isSelected());

    // Camera 1's device is no Camera 2: nothing is stored and Camera 2 keeps running.
    QSignalSpy changes(&settings, &AppSettings::settingChanged);
    card.selectSecondary(QStringLiteral("synthetic:A"));
    QCOMPARE(changes.count(), 0);
    QVERIFY(recorder->core().isDualCameraActive());

    QTest::mouseClick(camera2Option(QStringLiteral("none")), Qt::LeftButton);
    QCOMPARE(settings.cameraCoreSecondaryCameraID(), std::optional<QString>());
    QVERIFY(!recorder->core().isDualCameraActive());
    QCOMPARE(recorder->core().configuredCameraName(), std::optional<QString>(QStringLiteral("A")));
    controller.stopSession();
  }

  // Camera 2's camera in the Camera 1 column is drawn dimmed, subtitle and all, by the option
  // itself: an opacity effect of its own would nest in the card's, which a recording turns on,
  // and the card could no longer be painted.
  void theCameraInUseAsCamera2IsDrawnDimmed() {
    m_settings->setCameraCoreCameraID(QStringLiteral("synthetic:B"));
    m_settings->setCameraCoreSecondaryCameraID(QStringLiteral("synthetic:A"));
    QWidget window;
    ThemedRoot::install(&window, *m_settings);
    auto* layout = new QVBoxLayout(&window);
    auto* card = new CameraCoreCaptureCard;
    layout->addWidget(card);
    window.resize(640, 460);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QWidget* column = card->findChild<QWidget*>(QStringLiteral("camera1Column"));
    auto* inUse = column->findChild<SelectableOptionButton*>(QStringLiteral("option:synthetic:A"));
    auto* chosen = column->findChild<SelectableOptionButton*>(QStringLiteral("option:synthetic:B"));
    QVERIFY(inUse && chosen && !inUse->isEnabled());
    auto* subtitle = inUse->findChild<QLabel*>(QStringLiteral("optionSubtitle"));
    QVERIFY(subtitle && subtitle->isVisible());
    QCOMPARE(subtitle->text(), QStringLiteral("In use as Camera 2"));
    for (QWidget* w = inUse; w && w != card; w = w->parentWidget()) QVERIFY2(!w->graphicsEffect(), qPrintable(w->objectName()));

    // Shown, but faint beside its neighbours: name and subtitle at a fraction of their contrast.
    const QImage grab = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const auto legibility = [&](QWidget* label) {
      const QRect area(label->mapTo(&window, QPoint(0, 0)), label->size());
      return PixelContrast::strongestContrast(grab, area, PixelContrast::dominantColour(grab, area));
    };
    auto* notChosen = card->findChild<QWidget*>(QStringLiteral("camera2Column"))
                          ->findChild<SelectableOptionButton*>(QStringLiteral("option:none"));
    const double name = legibility(inUse->findChild<QLabel*>(QStringLiteral("optionName")));
    const double sub = legibility(subtitle);
    QVERIFY2(name > 1.5 && name < 4.0, qPrintable(QString::number(name)));
    QVERIFY2(sub > 1.3 && sub < 4.0, qPrintable(QString::number(sub)));
    QVERIFY(legibility(notChosen->findChild<QLabel*>(QStringLiteral("optionName"))) >= 4.5);

    // Recording dims the whole card, which paints without a painter's complaint.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("QPainter")));
    m_manager->setRecording(true);
    QCOMPARE(card->dimmedOpacity(), 0.75);
    window.repaint();
    QVERIFY(!window.grab().isNull());
    m_manager->setRecording(false);
  }

  // The selected options' texts read on their fill in every theme: the camera options' own
  // labels and the mode options' text.
  void selectedOptionsReadInEveryTheme_data() {
    QTest::addColumn<QString>("theme");
    for (QuilloraUITheme theme : QuilloraUIThemes::allCases())
      QTest::newRow(qPrintable(QuilloraUIThemes::rawValue(theme))) << QuilloraUIThemes::rawValue(theme);
  }
  void selectedOptionsReadInEveryTheme() {
    QFETCH(QString, theme);
    m_settings->setUiTheme(theme);
    m_settings->setCameraCoreCameraID(QStringLiteral("synthetic:A"));
    m_settings->setCameraCoreSecondaryCameraID(std::nullopt);
    QWidget window;
    ThemedRoot::install(&window, *m_settings);
    auto* layout = new QVBoxLayout(&window);
    auto* selection = new CameraCoreCaptureCard;
    auto* mode = new CameraCoreModeCard;
    layout->addWidget(selection);
    layout->addWidget(mode);
    window.resize(640, 720);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    const QImage grab = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QList<QWidget*> texts;
    for (SelectableOptionButton* option : selection->findChildren<SelectableOptionButton*>())
      if (option->isSelected())
        for (QLabel* label : option->findChildren<QLabel*>())
          if (!label->text().isEmpty()) texts << label;
    QVERIFY(texts.size() >= 2);  // A's name, and "None" in the Camera 2 column
    texts << mode->findChild<SelectableOptionButton*>(QStringLiteral("mode:single"));
    for (QWidget* text : texts) {
      const QRect area = QRect(text->mapTo(&window, QPoint(0, 0)), text->size()).adjusted(1, 1, -1, -1);
      const QColor fill = PixelContrast::dominantColour(grab, area);
      const double ratio = PixelContrast::strongestContrast(grab, area, fill);
      const double needed = theme == QLatin1String("highContrast") ? 7.0 : 4.5;
      QVERIFY2(ratio + 0.05 >= needed, qPrintable(QStringLiteral("%1: %2:1 on %3").arg(text->objectName()).arg(ratio, 0, 'f', 2).arg(fill.name())));
    }
  }

  // The selected size chip's label on its plate and the "Active" badge's word on its capsule
  // read at 4.5:1 in every theme, in the screen engine's card and in AppCore's.
  void chipsAndBadgesReadInEveryTheme_data() { selectedOptionsReadInEveryTheme_data(); }
  void chipsAndBadgesReadInEveryTheme() {
    QFETCH(QString, theme);
    m_settings->setUiTheme(theme);
    m_settings->setCameraEnabled(true);
    m_settings->setAppCoreCameraEnabled(true);
    m_settings->setCameraSizePreset(QString::fromLatin1(CameraCaptureCard::kSizeChoices[0].value));
    for (CameraCaptureCard::Engine engine : {CameraCaptureCard::Engine::screen, CameraCaptureCard::Engine::appCore}) {
      QWidget window;
      ThemedRoot::install(&window, *m_settings);
      auto* layout = new QVBoxLayout(&window);
      auto* card = new CameraCaptureCard(engine);
      layout->addWidget(card);
      window.resize(640, 720);
      window.show();
      QVERIFY(QTest::qWaitForWindowExposed(&window));
      QCoreApplication::processEvents();
      const QImage grab = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
      grab.save(QDir::temp().filePath(QStringLiteral("camera-card-%1-%2.png").arg(theme).arg(int(engine))));
      QList<QWidget*> parts;
      for (QPushButton* chip : card->findChildren<QPushButton*>())
        if (chip->objectName() == QStringLiteral("sizeChip:") + QString::fromLatin1(CameraCaptureCard::kSizeChoices[0].value))
          parts << chip;
      QWidget* badge = card->findChild<QWidget*>(QStringLiteral("cameraStatusBadge"));
      if (badge && badge->isVisible()) parts << badge;
      QVERIFY(!parts.isEmpty());
      for (QWidget* part : parts) {
        // The text's own strip: past the badge's dot, inside the chip's rounded plate.
        QRect area(part->mapTo(&window, QPoint(0, 0)), part->size());
        area = part == badge ? area.adjusted(32, 4, -4, -4) : area.adjusted(8, 4, -8, -6);
        const QColor fill = PixelContrast::dominantColour(grab, area);
        const double ratio = PixelContrast::strongestContrast(grab, area, fill);
        const double needed = theme == QLatin1String("highContrast") ? 7.0 : 4.5;
        QVERIFY2(ratio + 0.05 >= needed, qPrintable(QStringLiteral("%1 (%2): %3:1 on %4")
                                                     .arg(part->objectName())
                                                     .arg(engine == CameraCaptureCard::Engine::screen ? "screen" : "appcore")
                                                     .arg(ratio, 0, 'f', 2)
                                                     .arg(fill.name())));
      }
    }
  }

  // With no Camera 1 chosen the window films the first camera listed: the column marks that one.
  void camera1MarksTheCameraTheWindowFallsBackTo() {
    m_settings->setCameraCoreCameraID(std::nullopt);
    m_settings->setCameraCoreSecondaryCameraID(std::nullopt);
    CameraCoreCaptureCard card;
    QWidget* first = card.findChild<QWidget*>(QStringLiteral("camera1Column"));
    QVERIFY(first->findChild<SelectableOptionButton*>(QStringLiteral("option:synthetic:A"))->isSelected());
    QVERIFY(!first->findChild<SelectableOptionButton*>(QStringLiteral("option:synthetic:B"))->isSelected());
  }

  void noCamerasLeaveNoneInTheSecondColumn() {
    m_registry->unplug(QStringLiteral("synthetic:A"));
    m_registry->unplug(QStringLiteral("synthetic:B"));
    m_catalog->refresh();
    CameraCoreCaptureCard card;
    QCOMPARE(card.findChildren<QLabel*>(QStringLiteral("noCamerasText")).size(), 2);
    QVERIFY(card.findChild<QWidget*>(QStringLiteral("camera2Column"))
                ->findChild<SelectableOptionButton*>(QStringLiteral("option:none"))
                ->isSelected());
  }

  void theModeCardStoresTheModeOnce() {
    CameraCoreModeCard card;
    QVERIFY(card.findChild<SelectableOptionButton*>(QStringLiteral("mode:single"))->isSelected());
    card.chooseMode(CameraCoreCaptureMode::multi);
    QCOMPARE(m_settings->cameraCoreCaptureMode(), QStringLiteral("multi"));
    QVERIFY(card.findChild<SelectableOptionButton*>(QStringLiteral("mode:multi"))->isSelected());
    QVERIFY(card.findChild<QLabel*>(QStringLiteral("modeCaption"))->text().startsWith(QStringLiteral("Multi:")));
  }

  void recordingDimsTheSelectionAndModeCards() {
    CameraCoreCaptureCard selection;
    CameraCoreModeCard mode;
    CameraCoreMicrophoneLevelCard microphone;
    m_manager->setRecording(true);
    for (CameraCoreRecordingDimmedCard* card : {static_cast<CameraCoreRecordingDimmedCard*>(&selection),
                                                static_cast<CameraCoreRecordingDimmedCard*>(&mode)}) {
      QCOMPARE(card->dimmedOpacity(), 0.75);
      QVERIFY(!card->isEnabled());
      QVERIFY(card->testAttribute(Qt::WA_TransparentForMouseEvents));
    }
    QVERIFY(microphone.isEnabled());
    m_manager->setRecording(false);
    QCOMPARE(selection.dimmedOpacity(), 1.0);
    QVERIFY(mode.isEnabled());
  }

  // What the cards say is said the way this desktop says it.
  void theCardsNameNoOtherPlatform() {
    CameraCaptureCard screen(CameraCaptureCard::Engine::screen);
    CameraCaptureCard appCore(CameraCaptureCard::Engine::appCore);
    CameraCoreCaptureCard selection;
    CameraCoreModeCard mode;
    CameraCoreMicrophoneLevelCard microphone;
    for (QWidget* card : std::initializer_list<QWidget*>{&screen, &appCore, &selection, &mode, &microphone}) {
      QStringList texts;
      for (QLabel* label : card->findChildren<QLabel*>()) texts << label->text() << label->toolTip();
      for (QAbstractButton* button : card->findChildren<QAbstractButton*>()) texts << button->text() << button->toolTip();
      for (const QString& text : texts)
        for (const char* word : {"menu bar", "macOS", "Finder", "Dock", "System Settings"})
          QVERIFY2(!text.contains(QLatin1String(word), Qt::CaseInsensitive), qPrintable(text));
    }
    QVERIFY(screen.findChildren<QLabel*>().size() > 0);
  }
};

QUILLORA_TEST_MAIN(CameraCardsTest)
#include "test_camera_cards.moc"
