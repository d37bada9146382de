// The windows other areas fill from a context or the settings, opened the way their openers do:
// the two exclusion-removal lists and the audio device chooser over the session's sound server.
#include "platform/testing/test_registry.h"

#include "guide/contents/guide_window_contents.h"
#include "guide_windows/tests/fixtures/guide_window_rig.h"
#include "platform/media/audio_input_device_catalog.h"
#include "platform/testing/test_environment.h"
#include "recording_windows/audio/views/audio_input_device_chooser_view.h"
#include "recording_windows/audio/views/audio_input_guide_contents.h"
#include "settings_window/cardwindows/views/settings_card_slice_windows.h"
#include "settings_window/tabs/exclusions/views/exclusion_editors_startup.h"
#include "settings_window/tabs/exclusions/views/exclusion_list_parts.h"
#include "settings_window/tabs/exclusions/views/exclusion_row_view.h"
#include "settings_window/tabs/exclusions/views/remove_application_sheet.h"
#include "settings_window/tabs/exclusions/views/remove_recording_application_sheet.h"

#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace context_windows_test {

const QString kHelperApp = QStringLiteral("org.example.Helper");

}  // namespace context_windows_test

using namespace context_windows_test;

class GuideContextWindowsSessionTest : public QObject {
  Q_OBJECT
  std::unique_ptr<GuideWindowRig> m_rig;
  std::unique_ptr<SettingsCardSliceWindows> m_cardWindows;
  AppSettings* m_settings = nullptr;
  RecordingManager* m_manager = nullptr;
  QStringList m_posted;

  QStringList stored(const QString& key) const {
    return m_rig->defaults->stringArrayValue(key).value_or(QStringList{});
  }

 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    m_rig = std::make_unique<GuideWindowRig>();
    m_settings = &m_rig->settings;
    m_manager = &m_rig->recordingManager;
    m_cardWindows = std::make_unique<SettingsCardSliceWindows>(*m_settings);
    GuideWindowContents::registerAll();
    ExclusionEditorsStartup::install(*m_settings, *m_manager, *m_cardWindows);
    AudioInputGuideContents::registerContents();
    m_rig->center.addObserver({}, [this](const Notification& n) { m_posted << n.name; });
  }
  void cleanup() {
    GuideWindowRig::closeAll();
    if (m_manager) m_manager->setRecording(false);
  }
  void cleanupTestCase() {
    m_cardWindows.reset();
    m_rig.reset();
  }

  // "Remove Window": the confirmed removal empties the window-capture list, is announced once
  // and leaves the recording lists alone.
  void removeWindowTakesTheApplicationOffTheWindowCaptureList() {
    m_settings->setAllAddedApps({kHelperApp});
    m_settings->setExcludedAppsFromWindowCapture({kHelperApp});
    m_settings->setAllAddedAppsForMobilityCoreRecording({kHelperApp});
    m_settings->setExcludedAppsFromMobilityCoreRecording({kHelperApp});
    GuideWindowController* controller = GuideWindowController::show(
        GuideWindowID::windowCaptureExclusionRemove,
        GuideWindowPayload::exclusionList(GuideWindowPayload::Case::windowCaptureExclusionRemove, {kHelperApp}));
    QVERIFY(controller);
    QVERIFY(QTest::qWaitForWindowExposed(controller->window()));
    auto* content = qobject_cast<WindowCaptureExclusionRemoveGuideContent*>(controller->chrome()->content());
    QVERIFY(content);
    QTRY_COMPARE(content->sheet()->rows().size(), 1);
    m_posted.clear();
    content->sheet()->rows()[0]->removeButton()->click();
    QVERIFY(content->sheet()->confirmation());
    ExclusionListParts::destructiveButton(content->sheet()->confirmation())->click();
    QCOMPARE(stored(QStringLiteral("ExcludedAppsFromWindowCapture")), QStringList{});
    QCOMPARE(m_posted.count(QStringLiteral("WindowCaptureExclusionsChanged")), 1);
    QCOMPARE(stored(QStringLiteral("ExcludedAppsFromMobilityCoreRecording")), QStringList{kHelperApp});
    QCOMPARE(stored(QStringLiteral("AllAddedAppsForMobilityCoreRecording")), QStringList{kHelperApp});
    QTRY_VERIFY(content->sheet()->isShowingEmptyState());
  }

  // "Remove Application" while a recording runs: the confirmation says why and nothing goes.
  void removeApplicationRefusesDuringARecording() {
    m_settings->setRecordingEngine(QStringLiteral("sc"));
    m_settings->setAllAddedAppsForMobilityCoreRecording({kHelperApp});
    m_settings->setExcludedAppsFromMobilityCoreRecording({kHelperApp});
    GuideWindowController* controller = GuideWindowController::show(GuideWindowID::recordingExclusionRemove);
    QVERIFY(controller);
    QVERIFY(QTest::qWaitForWindowExposed(controller->window()));
    auto* content = qobject_cast<RecordingExclusionRemoveGuideWindowContent*>(controller->chrome()->content());
    QVERIFY(content);
    QTRY_COMPARE(content->sheet()->rows().size(), 1);
    content->sheet()->rows()[0]->removeButton()->click();
    QPointer<QMessageBox> alert = content->sheet()->confirmation();
    QVERIFY(alert);
    m_manager->setRecording(true);
    QCOMPARE(alert->informativeText(),
             QStringLiteral("Cannot remove applications while recording is in progress. Please stop recording first."));
    content->sheet()->confirmRemoval();
    QCOMPARE(stored(QStringLiteral("ExcludedAppsFromMobilityCoreRecording")), QStringList{kHelperApp});
    QCOMPARE(stored(QStringLiteral("AllAddedAppsForMobilityCoreRecording")), QStringList{kHelperApp});
    if (alert) alert->reject();
  }

  // The chooser window over the sound server's inputs: a pick reaches the opener once and is
  // marked; refresh asks the opener, then shows its (empty) list; no tags without a binding.
  void chooserWindowPicksRefreshesAndOffersNoTags() {
    QList<AudioInputDevicePickerRowModel> rows;
    for (const AudioInputDevice& device : AudioInputDeviceCatalog::shared().devices())
      rows << AudioInputDevicePickerRowModel{device.uniqueID, device.localizedName, std::nullopt};
    const auto monitor = std::find_if(rows.cbegin(), rows.cend(), [](const AudioInputDevicePickerRowModel& row) {
      return row.name == QLatin1String("Monitor of Null Output");
    });
    QVERIFY2(monitor != rows.cend(), "the test session's null sink has a monitor source");
    const QString monitorID = monitor->id;

    auto context = std::make_shared<AudioInputDeviceChooserContext>();
    context->setDevices(rows);
    context->emptyCatalogMessage = QStringLiteral("No audio inputs found");
    QStringList picked;
    int refreshes = 0;
    context->onSelectDevice = [&](const QString& id) { picked << id; };
    context->onRefreshDevices = [&] { ++refreshes; };
    context->refreshedDevices = [&] {
      // The list is asked for only after the refresh ran.
      return refreshes == 1 ? QList<AudioInputDevicePickerRowModel>{} : rows;
    };
    context->usesMicrophoneTags = false;
    GuideWindowController* controller = GuideWindowController::show(
        GuideWindowID::audioDeviceChooser, std::nullopt, std::nullopt,
        [context](GuideWindowSession& session) { session.setAudioDeviceChooserContext(context); });
    QVERIFY(controller);
    auto* chooser = controller->window()->findChild<AudioInputDeviceChooserView*>();
    QVERIFY(chooser);
    QVERIFY(!chooser->manageTagsButton() || chooser->manageTagsButton()->isHidden());
    QVERIFY(!chooser->tagsButton(0));

    const int index = int(std::distance(rows.cbegin(), monitor));
    chooser->rowButtons()[index]->click();
    QCOMPARE(picked, QStringList{monitorID});
    QCOMPARE(context->selectedDeviceID, std::optional<QString>(monitorID));
    QTRY_VERIFY(chooser->rowButtons().size() == rows.size() && chooser->rowButtons()[index]->isSelectedDevice());

    chooser->refreshButton()->click();
    QCOMPARE(refreshes, 1);
    QTRY_VERIFY(chooser->rowButtons().isEmpty());
    QVERIFY(context->devices().isEmpty());
    QVERIFY(!chooser->emptyLabel()->isHidden());
    QCOMPARE(chooser->emptyLabel()->text(), QStringLiteral("No audio inputs found"));
  }
};

QUILLORA_TEST_MAIN(GuideContextWindowsSessionTest)
#include "test_guide_context_windows_session.moc"
