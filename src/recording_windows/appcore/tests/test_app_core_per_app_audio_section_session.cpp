#include "platform/testing/test_registry.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/media/audio_input_device_catalog.h"
#include "platform/testing/media_tools.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/test_scheduler.h"
#include "recording_windows/appcore/app_core_per_app_audio_settings_model.h"
#include "recording_windows/appcore/views/app_core_per_app_audio_settings_section.h"
#include "settings/store/app_settings.h"
#include "recording_windows/audio/audio_input_device_search.h"
#include "recording_windows/audio/views/audio_input_device_chooser_view.h"
#include "recording_windows/audio/views/audio_input_device_section.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

// The per-application input section over the sound server's real devices.
class AppCorePerAppAudioSectionSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }

  void listsTheSoundServersInputsAndJudgesTheChoice() {
    // A tone application playing into the null sink.
    QTemporaryDir folder;
    const QString tone = QDir(folder.path()).filePath(QStringLiteral("tone.wav"));
    QProcess ffmpeg;
    ffmpeg.setStandardInputFile(QProcess::nullDevice());
    ffmpeg.start(QStringLiteral("/usr/bin/ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                  QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=30"), tone});
    QVERIFY(ffmpeg.waitForFinished(30000));
    QProcess play;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_PROP"), QStringLiteral("application.id=quillora.tone.section"));
    play.setProcessEnvironment(env);
    play.setStandardInputFile(QProcess::nullDevice());
    play.start(QStringLiteral("/usr/bin/paplay"), {QStringLiteral("--device=quillora_null"), tone});
    QVERIFY(play.waitForStarted(5000));
    QString module;
    QVERIFY(MediaTools::pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                               QStringLiteral("sink_name=quillora_section_gone")},
                              &module));

    std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
    NotificationCenter center;
    TestScheduler scheduler;
    AppSettings settings(*defaults, center, scheduler);
    settings.setAppCorePerAppAudioInputDeviceUID(QStringLiteral(" quillora_null.monitor "));
    AppCorePerAppAudioSettingsSection section(settings, Qt::blue, [] { return false; });
    AppCorePerAppAudioSettingsModel& model = section.model();
    section.show();

    // The catalogue follows the server's events: the tone application appears.
    bool toneListed = false;
    for (int attempt = 0; attempt < 50 && !toneListed; ++attempt) {
      model.refreshDevices();
      QTRY_VERIFY(!model.isRefreshingDevices());
      for (const auto& row : section.chooser()->devices())
        if (row.id == QLatin1String("app:quillora.tone.section")) toneListed = true;
      if (!toneListed) QTest::qWait(200);
    }
    QVERIFY(toneListed);
    const QList<AudioInputDevicePickerRowModel> rows = section.chooser()->devices();
    for (int i = 1; i < rows.size(); ++i) QVERIFY(compareDeviceNames(rows[i - 1].name, rows[i].name) <= 0);
    QCOMPARE(section.chooser()->selectedDeviceNameText(), QStringLiteral("Monitor of Null Output"));
    QCOMPARE(section.chooser()->healthState(), AudioInputDeviceHealthState::ready);
    for (const QString& query : {QStringLiteral("NULL OUTPUT"), QStringLiteral("null óutput")}) {
      model.setSearchQuery(query);
      QStringList names;
      for (const auto& row : section.chooser()->devices()) names << row.name;
      QVERIFY2(names.contains(QStringLiteral("Monitor of Null Output")), qPrintable(names.join(QLatin1Char(','))));
    }
    model.setSearchQuery(QStringLiteral("no such device anywhere"));
    section.chooser()->changeDevice();
    AudioInputDeviceChooserView* chooser = section.chooser()->popoverChooser();
    QVERIFY(chooser);
    QVERIFY(!chooser->emptyLabel()->isHidden());
    QCOMPARE(chooser->emptyLabel()->text(), QStringLiteral("No devices match your search."));
    // Typing in the popover reaches the owner's query.
    chooser->filterField()->clear();
    QTest::keyClicks(chooser->filterField(), QStringLiteral("null"));
    QCOMPARE(model.searchQuery(), QStringLiteral("null"));
    QTRY_VERIFY(!chooser->rowButtons().isEmpty());
    chooser->window()->close();
    QTRY_VERIFY(!section.chooser()->isDeviceChooserShown());
    model.setSearchQuery(QString());

    // A null source is listed; choosing it in the popover stores it, closes the popover and
    // leaves no pill. Unloaded, the popover's Refresh Devices turns it unavailable.
    QString source;
    QVERIFY(MediaTools::pactl({QStringLiteral("load-module"), QStringLiteral("module-null-source"),
                               QStringLiteral("source_name=quillora_section_src")},
                              &source));
    int sourceRow = -1;
    for (int attempt = 0; attempt < 50 && sourceRow < 0; ++attempt) {
      model.refreshDevices();
      QTRY_VERIFY(!model.isRefreshingDevices());
      const QList<AudioInputDevicePickerRowModel> listed = section.chooser()->devices();
      for (int i = 0; i < listed.size(); ++i)
        if (listed[i].id == QLatin1String("quillora_section_src")) sourceRow = i;
      if (sourceRow < 0) QTest::qWait(200);
    }
    QVERIFY(sourceRow >= 0);
    section.chooser()->changeButton()->click();
    QVERIFY(section.chooser()->popoverChooser());
    section.chooser()->popoverChooser()->rowButtons().at(sourceRow)->click();
    QCOMPARE(settings.appCorePerAppAudioInputDeviceUID(), QStringLiteral("quillora_section_src"));
    QTRY_VERIFY(!section.chooser()->isDeviceChooserShown());
    QTRY_COMPARE(section.chooser()->healthState(), AudioInputDeviceHealthState::ready);
    QVERIFY(section.chooser()->pill()->isHidden());
    QVERIFY(MediaTools::pactl({QStringLiteral("unload-module"), source.trimmed()}));
    QTRY_VERIFY_WITH_TIMEOUT(!AudioInputDeviceCatalog::shared().device(QStringLiteral("quillora_section_src")), 5000);
    section.chooser()->changeButton()->click();
    QVERIFY(section.chooser()->popoverChooser());
    section.chooser()->popoverChooser()->refreshButton()->click();
    QTRY_COMPARE(section.chooser()->healthState(), AudioInputDeviceHealthState::unavailable);
    QCOMPARE(section.chooser()->pill()->text(), QStringLiteral("Device unavailable"));
    QVERIFY(!section.chooser()->refreshDevicesButton()->isHidden());
    section.chooser()->popoverChooser()->window()->close();

    // A choice whose device went away is remembered by name only.
    settings.setAppCorePerAppAudioInputDeviceUID(QStringLiteral("quillora_section_gone.monitor"));
    QTRY_COMPARE(section.chooser()->healthState(), AudioInputDeviceHealthState::ready);
    QVERIFY(MediaTools::pactl({QStringLiteral("unload-module"), module.trimmed()}));
    QTRY_VERIFY_WITH_TIMEOUT(!AudioInputDeviceCatalog::shared().device(QStringLiteral("quillora_section_gone.monitor")), 5000);
    model.refreshDevices();
    QTRY_VERIFY(!model.isRefreshingDevices());
    QCOMPARE(section.chooser()->selectedDeviceNameText(), QStringLiteral("Previously selected device"));
    QCOMPARE(section.chooser()->healthState(), AudioInputDeviceHealthState::unavailable);
    QCOMPARE(section.chooser()->pill()->text(), QStringLiteral("Device unavailable"));
    QVERIFY(section.chooser()->pill()->isVisible());
    QVERIFY(section.chooser()->refreshDevicesButton()->isVisible());
    QVERIFY(section.chooser()->troubleshootButton()->isHidden());
    play.kill();
    play.waitForFinished(5000);
  }
};

QUILLORA_TEST_MAIN(AppCorePerAppAudioSectionSessionTest)
#include "test_app_core_per_app_audio_section_session.moc"
