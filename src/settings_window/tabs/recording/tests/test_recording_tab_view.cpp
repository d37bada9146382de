// The Recording tab as the settings window shows it: which cards it places for each engine and
// target, the target kept valid as the setup changes, and the two scroll requests.
#include "platform/testing/test_registry.h"
#include "settings_window/tabs/recording/views/recording_tab_view.h"

#include "guide_windows/views/guide_window_controller.h"
#include "settings_window/tabs/recording/views/recording_tab_startup.h"
#include "settings_window/window/settings_window_view.h"

#include "settings_window/guide_sections/recording_engine_guide_section.h"
#include "settings_window/cards/tests/fixtures/card_view_rig.h"
#include "settings_window/cards/views/settings_popout_recording_target_card.h"
#include "settings_window/cards/views/settings_slice_card_content.h"
#include "ui/theme/views/modern_group_box.h"

#include <QScrollBar>
#include <QTest>

namespace {

// Stand-ins for the camera cards, which the camera views register.
void registerCameraStandIns() {
  SettingsSliceCardContent::registerCardView(SettingsPopoutCardID::cameraCapture, [] {
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("cameraCaptureCard"));
    card->setMinimumHeight(120);
    return card;
  });
  SettingsSliceCardContent::registerCardView(SettingsPopoutCardID::cameraCoreCameraSelection, [] {
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("cameraCoreCameraSelectionCard"));
    card->setMinimumHeight(120);
    return card;
  });
  RecordingTabView::setCameraCoreMicrophoneLevelCardBuilder([] {
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("cameraCoreMicrophoneLevelCard"));
    return card;
  });
}

// The stored target is read through the one remembered for each engine.
QVariantMap withTarget(QVariantMap stored) {
  if (stored.contains("RecordingTarget")) {
    stored["LastMobilityCoreRecordingTarget"] = stored["RecordingTarget"];
    stored["LastAppCoreRecordingTarget"] = stored["RecordingTarget"];
  }
  return stored;
}

struct TabFixture {
  CardViewRig rig;
  RecordingTabView* tab;
  explicit TabFixture(const QVariantMap& stored) : rig(withTarget(stored)) {
    tab = new RecordingTabView(*rig.settings, *rig.manager, rig.center);
    tab->resize(900, 700);
    tab->show();
    settle();
  }
  ~TabFixture() { delete tab; }
  void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
};

}  // namespace

class RecordingTabViewTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { registerCameraStandIns(); }
  void cleanupTestCase() {
    SettingsSliceCardContent::registerCardView(SettingsPopoutCardID::cameraCapture, nullptr);
    SettingsSliceCardContent::registerCardView(SettingsPopoutCardID::cameraCoreCameraSelection, nullptr);
    RecordingTabView::setCameraCoreMicrophoneLevelCardBuilder(nullptr);
  }

  void theEngineCardsFollowEngineTargetAndShape_data() {
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QStringList>("engineCards");
    const QVariantMap sc{{"RecordingEngine", "sc"}, {"DisplayMode", "multi"}};
    QVariantMap scMain = sc;
    scMain["RecordingTarget"] = "main";
    QVariantMap scWindow = sc;
    scWindow["RecordingTarget"] = "window";
    const QVariantMap perAppWindow{{"RecordingEngine", "appcore"},
                                   {"Quillora.AppCore.AudioCaptureMode", "perAppAudio"},
                                   {"RecordingTarget", "window"},
                                   {"Quillora.AppCore.CaptureShape", "screen"}};
    QVariantMap appCoreMain{{"RecordingEngine", "appcore"},
                            {"Quillora.AppCore.AudioCaptureMode", "fullSystemAudio"},
                            {"RecordingTarget", "main"}};
    QVariantMap audioOnly = perAppWindow;
    audioOnly["Quillora.AppCore.CaptureShape"] = "audioOnly";
    QTest::newRow("MobilityCore, main") << scMain << QStringList{"cameraCaptureCard"};
    QTest::newRow("MobilityCore, window") << scWindow << QStringList{};
    QTest::newRow("AppCore per-app, window")
        << perAppWindow << QStringList{"AppCoreAudioSettingsView", "recognizedGameAppsCardGroup"};
    QTest::newRow("AppCore, main") << appCoreMain << QStringList{"AppCoreAudioSettingsView", "cameraCaptureCard"};
    QTest::newRow("AppCore, audio only") << audioOnly << QStringList{"AppCoreAudioSettingsView"};
    // CameraCore: its cameras (Camera 1, Camera 2 and the mode) are chosen here.
    QTest::newRow("CameraCore") << QVariantMap{{"RecordingEngine", "cameracore"}}
                                << QStringList{"cameraCoreCameraSelectionCard"};
  }
  void theEngineCardsFollowEngineTargetAndShape() {
    QFETCH(QVariantMap, stored);
    QFETCH(QStringList, engineCards);
    TabFixture f(stored);
    QCOMPARE(f.tab->engineCards(), engineCards);
  }

  void thePageOrderPerEngine() {
    TabFixture sc({{"RecordingEngine", "sc"}, {"RecordingTarget", "main"}, {"ShowInformationNotes", true}});
    QCOMPARE(sc.tab->shownItems(),
             (QStringList{"recordingTabHeader", "RecordingEngineGuideSection", "SettingsPopoutDisplaySetupCard",
                          "cameraCaptureCard", "SettingsPopoutRecordingExclusionsCard",
                          "SettingsPopoutEngineAndQualityCard", "SettingsPopoutRecordingTargetCard"}));
    // CameraCore: the engine card alone in its row, the microphone level card last; notes off
    // take the guide away.
    TabFixture camera({{"RecordingEngine", "cameracore"}, {"ShowInformationNotes", false}});
    const QStringList items = camera.tab->shownItems();
    QVERIFY(!items.contains("RecordingEngineGuideSection"));
    QVERIFY(!items.contains("SettingsPopoutRecordingTargetCard"));
    QCOMPARE(items.last(), QStringLiteral("cameraCoreMicrophoneLevelCard"));
    QCOMPARE(items.at(items.size() - 2), QStringLiteral("SettingsPopoutEngineAndQualityCard"));
    // Back to MobilityCore: the target card returns, the microphone level card goes.
    camera.rig.settings->setRecordingEngine(QStringLiteral("sc"));
    camera.settle();
    QVERIFY(camera.tab->shownItems().contains("SettingsPopoutRecordingTargetCard"));
    QVERIFY(!camera.tab->shownItems().contains("cameraCoreMicrophoneLevelCard"));
  }

  void theTargetStaysOneTheSetupAllows() {
    TabFixture f({{"RecordingEngine", "sc"}, {"DisplayMode", "multi"}, {"RecordingTarget", "all"}});
    AppSettings& s = *f.rig.settings;
    const auto allowed = [&s] { return s.allowedTargetsForSettings().contains(s.recordingTarget()); };
    s.setDisplayMode(QStringLiteral("single"));
    QVERIFY2(allowed(), qPrintable(s.recordingTarget()));
    s.setRecordingEngine(QStringLiteral("appcore"));
    QVERIFY2(allowed(), qPrintable(s.recordingTarget()));
    s.setAppCoreAudioCaptureMode(QStringLiteral("perAppAudio"));
    s.setRecordingTarget(QStringLiteral("window"));
    s.setAppCoreAudioCaptureMode(QStringLiteral("fullSystemAudio"));
    QVERIFY2(allowed(), qPrintable(s.recordingTarget()));
    s.setAppCoreCaptureShape(QStringLiteral("audioOnly"));
    QVERIFY2(allowed(), qPrintable(s.recordingTarget()));
  }

  void startUpInstallsThePageTheGuideAndTheSizeSection() {
    CardViewRig rig;
    const SettingsWindowView::TabContentFactory before = SettingsWindowView::tabContentFactory();
    RecordingTabStartup::install(*rig.settings, *rig.manager, rig.center);
    std::unique_ptr<QWidget> page(SettingsWindowView::tabContentFactory()(SettingsTab::recording, *rig.settings));
    QVERIFY(qobject_cast<RecordingTabView*>(page.get()));
    QVERIFY(GuideWindowController::hasContentFactory(GuideWindowID::appCoreAudioEducation));
    SettingsWindowView::setTabContentFactory(before);
  }

  void scrollRequestsBringTheirCardToTheTop() {
    TabFixture f({{"RecordingEngine", "appcore"},
                  {"Quillora.AppCore.AudioCaptureMode", "perAppAudio"},
                  {"RecordingTarget", "window"},
                  {"ShowInformationNotes", true}});
    f.tab->resize(900, 300);
    f.settle();
    QScrollBar* bar = f.tab->verticalScrollBar();
    QCOMPARE(bar->value(), 0);
    f.rig.center.post(QStringLiteral("QuilloraScrollToRecognizedGameAppsCard"));
    QWidget* box = f.tab->recognizedGameAppsBox();
    QVERIFY(box);
    const int top = std::min(box->mapTo(f.tab->widget(), QPoint()).y(), bar->maximum());
    QVERIFY(top > 0);
    QTRY_COMPARE(bar->value(), top);
  }

  void aRequestForACardThePageDoesNotShowMovesNothing() {
    TabFixture f({{"RecordingEngine", "cameracore"}});
    f.tab->resize(900, 300);
    f.settle();
    QScrollBar* bar = f.tab->verticalScrollBar();
    bar->setValue(40);
    const int before = bar->value();
    f.rig.center.post(QStringLiteral("QuilloraScrollToRecordingTargetCard"));
    f.rig.center.post(QStringLiteral("QuilloraScrollToRecognizedGameAppsCard"));
    QTest::qWait(450);
    QCOMPARE(bar->value(), before);
    QVERIFY(!f.tab->scrollToCard(QStringLiteral("recordingTargetCardGroup")));
  }
};

QUILLORA_TEST_MAIN(RecordingTabViewTest)
#include "test_recording_tab_view.moc"
