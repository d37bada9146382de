#include "platform/testing/test_registry.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_scheduler.h"
#include "recording_windows/appcore/app_core_audio_mode_selection.h"
#include "recording_windows/appcore/app_core_audio_settings_lock.h"
#include "recording_windows/appcore/app_core_per_app_audio_settings_model.h"
#include "recording_windows/appcore/views/app_core_audio_mode_selector.h"
#include "recording_windows/appcore/views/app_core_per_app_audio_settings_section.h"
#include "settings/store/app_settings.h"
#include "recording_windows/audio/views/audio_input_device_chooser_view.h"
#include "recording_windows/audio/views/audio_input_device_section.h"
#include "ui/theme/views/themed_buttons.h"
#include "ui/theme/views/themed_root.h"

#include <QLabel>
#include <QtTest>
#include <memory>

namespace {

// Settings over a scratch domain, with a switchable recording lock.
struct AudioSettingsViewsRig {
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  TestScheduler scheduler;
  std::unique_ptr<AppSettings> settings = std::make_unique<AppSettings>(*defaults, center, scheduler);
  bool locked = false;
  std::function<bool()> lock() {
    return [this] { return locked; };
  }
};

AudioInputDevice audioSettingsDevice(const QString& id, const QString& name,
                                     AudioInputDevice::Type type = AudioInputDevice::Type::external) {
  AudioInputDevice device;
  device.uniqueID = id;
  device.localizedName = name;
  device.type = type;
  return device;
}

}  // namespace

class AppCoreAudioSettingsViewsTest : public QObject {
  Q_OBJECT

 private slots:
  void lockFollowsTheRecordingAndTheEngine_data() {
    QTest::addColumn<bool>("recording");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("locked");
    QTest::newRow("idle") << false << int(MobilityCoreState::idle) << false;
    QTest::newRow("ready") << false << int(MobilityCoreState::ready) << false;
    QTest::newRow("paused alone") << false << int(MobilityCoreState::paused) << false;
    QTest::newRow("engine recording") << false << int(MobilityCoreState::recording) << true;
    QTest::newRow("stopping") << false << int(MobilityCoreState::stopping) << true;
    QTest::newRow("finalizing") << false << int(MobilityCoreState::finalizing) << true;
    QTest::newRow("manager recording") << true << int(MobilityCoreState::idle) << true;
  }
  void lockFollowsTheRecordingAndTheEngine() {
    QFETCH(bool, recording);
    QFETCH(int, state);
    QFETCH(bool, locked);
    QCOMPARE(isAppCoreAudioSettingsLocked(recording, MobilityCoreState(state)), locked);
  }

  // Idle, a click stores the mode, persists it and logs it; locked, clicks change nothing, the
  // lock line shows and the selector is dimmed.
  void theModeSelectorWritesOnlyWhenUnlocked() {
    AudioSettingsViewsRig rig;
    AppCoreAudioModeSelector selector(*rig.settings, rig.lock());
    LogCapture log;
    selector.optionButton(1)->click();
    QCOMPARE(rig.settings->appCoreAudioCaptureMode(), QStringLiteral("perAppAudio"));
    QCOMPARE(rig.defaults->stringOr(QStringLiteral("Quillora.AppCore.AudioCaptureMode"), {}), QStringLiteral("perAppAudio"));
    QVERIFY(log.hasLine(QStringLiteral("🔊 AppCore UI: audio mode selected — perAppAudio")));
    QVERIFY(selector.optionButton(1)->isSelected() && !selector.optionButton(0)->isSelected());
    QVERIFY(selector.lockLine()->isHidden());
    QCOMPARE(selector.opacity(), 1.0);

    rig.locked = true;
    selector.refresh();
    log.clear();
    selector.choose(0);
    selector.optionButton(0)->click();
    QCOMPARE(rig.settings->appCoreAudioCaptureMode(), QStringLiteral("perAppAudio"));
    QCOMPARE(log.count(QStringLiteral("audio mode selected")), 0);
    QVERIFY(!selector.lockLine()->isHidden());
    QVERIFY(!selector.optionButton(0)->isEnabled());
    QCOMPARE(selector.opacity(), 0.75);

    rig.locked = false;
    selector.refresh();
    selector.choose(0);
    QVERIFY(log.hasLine(QStringLiteral("🔊 AppCore UI: audio mode selected — fullSystemAudio")));
    QCOMPARE(selector.optionButton(0)->accessibleName(),
             QStringLiteral("Full System Audio. Standard AppCore audio capture."));
  }

  void theSelectedBadgeFollowsTheTheme_data() {
    QTest::addColumn<QString>("theme");
    QTest::addColumn<bool>("white");
    QTest::newRow("modern") << "modern" << true;
    QTest::newRow("classic") << "classic" << true;
    QTest::newRow("folio") << "folio" << false;
    QTest::newRow("high contrast") << "highContrast" << false;
    QTest::newRow("essential") << "essential" << false;
  }
  void theSelectedBadgeFollowsTheTheme() {
    QFETCH(QString, theme);
    QFETCH(bool, white);
    AudioSettingsViewsRig rig;
    QWidget window;
    ThemedRoot::install(&window, *rig.settings);
    rig.settings->setUiTheme(theme);
    auto* selector = new AppCoreAudioModeSelector(*rig.settings, rig.lock(), &window);
    selector->refresh();
    const QColor selectedText = selector->badge(0)->textColor();  // full system audio is the default
    if (white) {
      QCOMPARE(selectedText, QColor(Qt::white));
      QCOMPARE(selector->badge(0)->fillColor().red(), 255);
    } else {
      QVERIFY2(selectedText.green() > selectedText.red() && selectedText.green() > selectedText.blue(),
               qPrintable(selectedText.name()));
      QVERIFY(qAbs(selector->badge(0)->fillColor().alphaF() - 0.2) < 0.01);
    }
    // The option not chosen keeps its own accent on a faint capsule.
    QVERIFY(selector->badge(1)->textColor() != selectedText);
    QVERIFY(qAbs(selector->badge(1)->fillColor().alphaF() - 0.2) < 0.01);
  }

  // Rows in name order with their kind, searchable without regard to case or accents; the
  // empty-list messages; a stored choice read trimmed, found or remembered.
  void thePerAppModelListsSearchesAndJudgesTheChoice() {
    AudioSettingsViewsRig rig;
    std::vector<AudioInputDevice> devices{
        audioSettingsDevice("quillora_null.monitor", "Monitor of Null Output"),
        audioSettingsDevice("quillora_sine", "sine input", AudioInputDevice::Type::microphone),
        audioSettingsDevice("app:tone", "Beep Player")};
    std::vector<AudioInputDevice> hidden{audioSettingsDevice("hidden.src", "Zz Hidden Source")};
    auto resolve = [&](const QString& id) -> std::optional<AudioInputDevice> {
      for (const auto& list : {devices, hidden})
        for (const AudioInputDevice& d : list)
          if (d.uniqueID == id) return d;
      return std::nullopt;
    };
    AppCorePerAppAudioSettingsModel model(*rig.settings, rig.lock(), [&] { return devices; }, resolve);
    QCOMPARE(model.emptyMessage(), QStringLiteral("No audio inputs found. Press Refresh Devices."));
    QCOMPARE(model.health(), AudioInputDeviceHealthState::notSelected);
    QCOMPARE(model.selectedDeviceName(), QStringLiteral("No device selected"));
    model.refreshDevices();
    QCOMPARE(model.health(), AudioInputDeviceHealthState::checking);
    QTRY_VERIFY(!model.isRefreshingDevices());
    QStringList names;
    for (const auto& row : model.rows()) names << row.name + QLatin1Char('/') + row.lineStatus.value_or(QString());
    QCOMPARE(names, (QStringList{"Beep Player/External audio", "Monitor of Null Output/External audio",
                                 "sine input/Microphone"}));

    for (const QString& query : {QStringLiteral("NULL OUTPUT"), QStringLiteral("null óutput")}) {
      model.setSearchQuery(query);
      QCOMPARE(model.rows().size(), 1);
      QCOMPARE(model.rows().first().id, QStringLiteral("quillora_null.monitor"));
    }
    model.setSearchQuery(QStringLiteral("webcam"));
    QVERIFY(model.rows().isEmpty());
    QCOMPARE(model.emptyMessage(), QStringLiteral("No devices match your search."));
    model.setSearchQuery(QString());

    rig.settings->setAppCorePerAppAudioInputDeviceUID(QStringLiteral(" quillora_null.monitor \n"));
    QCOMPARE(model.selectedDeviceID(), std::optional<QString>(QStringLiteral("quillora_null.monitor")));
    QCOMPARE(model.selectedDeviceName(), QStringLiteral("Monitor of Null Output"));
    QCOMPARE(model.health(), AudioInputDeviceHealthState::ready);

    // A choice the discovery misses but the lookup finds joins the list in name order.
    rig.settings->setAppCorePerAppAudioInputDeviceUID(QStringLiteral("hidden.src"));
    model.refreshDevices();
    QTRY_VERIFY(!model.isRefreshingDevices());
    QCOMPARE(model.rows().size(), 4);
    QCOMPARE(model.rows().last().id, QStringLiteral("hidden.src"));

    rig.settings->setAppCorePerAppAudioInputDeviceUID(QStringLiteral("gone.src"));
    QCOMPARE(model.selectedDeviceName(), QStringLiteral("Previously selected device"));
    QCOMPARE(model.health(), AudioInputDeviceHealthState::unavailable);
  }

  // A pick while locked leaves the setting; the binding's write trims, a pick is stored as given.
  void thePerAppSectionStoresPicksOnlyWhenUnlocked() {
    AudioSettingsViewsRig rig;
    std::vector<AudioInputDevice> devices{audioSettingsDevice("a.src", "A"), audioSettingsDevice("b.src", "B")};
    auto* model = new AppCorePerAppAudioSettingsModel(*rig.settings, rig.lock(), [&] { return devices; },
                                                      [&](const QString& id) -> std::optional<AudioInputDevice> {
                                                        for (const AudioInputDevice& d : devices)
                                                          if (d.uniqueID == id) return d;
                                                        return std::nullopt;
                                                      });
    AppCorePerAppAudioSettingsSection section(*rig.settings, Qt::blue, rig.lock(), model);
    section.show();
    QTRY_COMPARE(section.chooser()->devices().size(), 2);
    section.chooser()->changeButton()->click();
    QVERIFY(section.chooser()->popoverChooser());
    section.chooser()->popoverChooser()->rowButtons().at(1)->click();
    QCOMPARE(rig.settings->appCorePerAppAudioInputDeviceUID(), QStringLiteral("b.src"));
    QTRY_VERIFY(!section.chooser()->isDeviceChooserShown());
    QCOMPARE(rig.defaults->stringOr(QStringLiteral("Quillora.AppCore.PerAppAudio.InputDeviceUID"), {}), QStringLiteral("b.src"));
    QCOMPARE(section.chooser()->selectedDeviceNameText(), QStringLiteral("B"));
    QCOMPARE(section.chooser()->healthState(), AudioInputDeviceHealthState::ready);

    rig.locked = true;
    section.refresh();
    QVERIFY(!section.lockLine()->isHidden());
    QVERIFY(section.chooser()->isInteractionDisabled());
    QVERIFY(!model->selectDevice(QStringLiteral("a.src")));
    section.chooser()->changeDevice();
    QVERIFY(!section.chooser()->isDeviceChooserShown());
    QCOMPARE(rig.settings->appCorePerAppAudioInputDeviceUID(), QStringLiteral("b.src"));

    rig.locked = false;
    model->setSelectedDeviceID(QStringLiteral("  a.src "));
    QCOMPARE(rig.settings->appCorePerAppAudioInputDeviceUID(), QStringLiteral("a.src"));
    model->setSelectedDeviceID(std::nullopt);
    QCOMPARE(rig.settings->appCorePerAppAudioInputDeviceUID(), QString());
    QVERIFY(model->selectDevice(QStringLiteral(" b.src")));
    QCOMPARE(rig.settings->appCorePerAppAudioInputDeviceUID(), QStringLiteral(" b.src"));
  }
};

QUILLORA_TEST_MAIN(AppCoreAudioSettingsViewsTest)
#include "test_app_core_audio_settings_views.moc"
