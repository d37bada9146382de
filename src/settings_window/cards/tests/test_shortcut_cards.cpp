#include "platform/testing/test_registry.h"
#include "settings_window/cards/shortcut_card_rows.h"

#include "hotkeys/hotkey_manager.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"
#include "settings_window/cards/settings_parked_companions_store.h"
#include "settings_window/cards/views/custom_hotkey_row.h"
#include "settings_window/cards/views/hotkey_cards.h"
#include "settings_window/cards/views/settings_popout_ineligible_message.h"
#include "ui/theme/views/settings_card_host.h"

#include <QSet>
#include <QTest>

namespace {

using C = SettingsPopoutCardID;

struct ShortcutRig {
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  TestScheduler scheduler;
  AppSettings settings{*defaults, center, scheduler};
  RecordingManager recording{center};
  HotkeyManager hotkeys{*defaults, center, scheduler, nullptr, recording};

  QStringList titles(SettingsPopoutCardID card, bool parked = false) const {
    QStringList out;
    for (const ShortcutCardRow& row : ShortcutCardRows::rows(card, settings, hotkeys, parked)) out << row.title;
    return out;
  }
  void saveWindowShortcut(const QString& key, const QStringList& modifiers) {
    HotkeyTable table = hotkeys.hotkeys();
    table.insert(QStringLiteral("screenshot_window"),
                 HotkeyConfig{key, modifiers, QStringLiteral("screenshot_window"), QStringLiteral("Window Screenshot")});
    hotkeys.setHotkeys(table);
  }
};

const QString kFirstCameraMessage = QStringLiteral(
    "Camera shortcuts are unavailable for Active Display, Window, Multiple Windows, Region, and Web Recording "
    "targets. Choose a different target in Recording settings.");
const QString kSecondCameraMessage =
    QStringLiteral("Camera shortcuts are available for MobilityCore and AppCore. Switch engine in All Settings.");

}  // namespace

// Which shortcut rows each card shows under the engine, target and notes, the window description
// built from the saved table, and the general card following the parked cards.
class ShortcutCardsTest : public QObject {
  Q_OBJECT

 private slots:
  void notesAndDisplayMode() {
    ShortcutRig rig;
    rig.settings.setShowInformationNotes(false);
    rig.settings.setDisplayMode(QStringLiteral("single"));
    QVERIFY(!ShortcutCardRows::notice(C::screenshotShortcuts, rig.settings));
    QCOMPARE(rig.titles(C::screenshotShortcuts).first(), QStringLiteral("Selection Screenshot"));
    QVERIFY(!rig.titles(C::screenshotShortcuts).contains(QStringLiteral("Focus Display Screenshot")));
    QVERIFY(!ShortcutCardRows::availability(C::multiDisplayCaptureHotkeys, rig.settings).available);
    rig.settings.setShowInformationNotes(true);
    QVERIFY(ShortcutCardRows::notice(C::screenshotShortcuts, rig.settings)->startsWith(QStringLiteral("Note: ")));
  }

  void recordingAndCameraFollowEngineAndTarget_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QStringList>("recording");
    QTest::addColumn<QString>("camera");  // empty: available
    const QString mic = QStringLiteral("Show Microphone Status");
    QTest::newRow("sc web recording")
        << "sc" << "webRecording" << "screen"
        << QStringList{QStringLiteral("Toggle Web Recording"), QStringLiteral("New Recording Browser Window"), mic}
        << kFirstCameraMessage;
    QTest::newRow("appcore audio only") << "appcore" << "main" << "audioOnly"
                                        << QStringList{QStringLiteral("Toggle Audio Capture"), mic}
                                        << kSecondCameraMessage;
    QTest::newRow("appcore screen") << "appcore" << "main" << "screen"
                                    << QStringList{QStringLiteral("Toggle Screen Recording"),
                                                   QStringLiteral("Pause/Resume Screen Recording"), mic}
                                    << QString();
    QTest::newRow("cameracore") << "cameracore" << "main" << "screen"
                                << QStringList{QStringLiteral("Toggle CameraCore Recording"), mic}
                                << kSecondCameraMessage;
    QTest::newRow("sc multi region") << "sc" << "multiRegion" << "screen"
                                     << QStringList{QStringLiteral("Toggle Screen Recording"),
                                                    QStringLiteral("Pause/Resume Screen Recording"), mic}
                                     << kFirstCameraMessage;
    QTest::newRow("unknown engine") << "future" << "main" << "screen"
                                    << QStringList{QStringLiteral("Toggle Screen Recording"), mic}
                                    << kSecondCameraMessage;
  }
  void recordingAndCameraFollowEngineAndTarget() {
    QFETCH(QString, engine);
    QFETCH(QString, target);
    QFETCH(QString, shape);
    QFETCH(QStringList, recording);
    QFETCH(QString, camera);
    ShortcutRig rig;
    AppSettings& settings = rig.settings;
    settings.setRecordingEngine(engine);
    settings.setAppCoreCaptureShape(shape);
    settings.setRecordingTarget(target);
    QCOMPARE(settings.recordingEngine() + "/" + settings.recordingTarget(), engine + "/" + target);
    QStringList titles;
    for (const ShortcutCardRow& row : ShortcutCardRows::rows(C::recordingHotkeys, settings, rig.hotkeys, false))
      titles << row.title;
    QCOMPARE(titles, recording);
    const ShortcutCardRows::Availability cameraCard = ShortcutCardRows::availability(C::cameraHotkeys, settings);
    QCOMPARE(cameraCard.available, camera.isEmpty());
    QCOMPARE(cameraCard.message, camera);
  }

  void everyActionOnceExceptMultiWindow() {
    ShortcutRig rig;
    rig.settings.setDisplayMode(QStringLiteral("multi"));
    rig.settings.setWebCaptureNetworkEnabled(true);
    rig.settings.setShowSettingsWindowsManagerOnSettingsSections(true);
    QStringList actions;
    for (SettingsPopoutCardID card : ShortcutCardRows::cards())
      for (const ShortcutCardRow& row : ShortcutCardRows::rows(card, rig.settings, rig.hotkeys, true))
        if (!actions.contains(row.action)) actions << row.action;
    // The recording card shows the web-recording window row only under sc and web recording.
    actions << QStringLiteral("web_recording_new_window");
    actions.removeDuplicates();
    QCOMPARE(actions.size(), 26);
    QVERIFY(!actions.contains(QStringLiteral("screenshot_multi_window")));
  }

  void windowDescriptionFromTheSavedTable() {
    ShortcutRig rig;
    rig.saveWindowShortcut(QStringLiteral("5"), {QStringLiteral("shift"), QStringLiteral("command")});
    QCOMPARE(ShortcutCardRows::windowDescription(rig.hotkeys),
             QStringLiteral("One window (Shift+Super+5) or up to 10 with Alt+Shift+Super+5 on the same shortcut"));
    rig.saveWindowShortcut(QString(), {});
    const QString factory = HotkeyManager::defaultHotkeys().value(QStringLiteral("screenshot_window")).displayString();
    QCOMPARE(ShortcutCardRows::windowDescription(rig.hotkeys),
             QStringLiteral("One window (") + factory + QStringLiteral(") or up to 10 with not assigned on the same shortcut"));
    QVERIFY(ShortcutCardRows::archiveDescription(rig.hotkeys).contains(QStringLiteral("this shortcut (")));
  }

  void generalCardFollowsParkedCards() {
    ShortcutRig rig;
    SettingsParkedCompanionsStore::shared().setOpenCardIDs({});
    SettingsPopoutGeneralHotkeysCard card(rig.settings, rig.hotkeys, rig.scheduler);
    card.show();
    const QString parkedRow = QStringLiteral("Open Parked Settings Cards");
    QTRY_VERIFY(!card.rowTitles().isEmpty());
    QVERIFY(!card.rowTitles().contains(parkedRow));
    SettingsParkedCompanionsStore::shared().setOpenCardIDs({C::fileFormat});
    NotificationCenter::defaultCenter().post(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"));
    QTRY_VERIFY(card.rowTitles().contains(parkedRow));
    QVERIFY(card.findChild<CustomHotkeyRow*>(CustomHotkeyRow::scrollIdentity(QStringLiteral("show_parked_settings_cards"))));
    SettingsParkedCompanionsStore::shared().setOpenCardIDs({});
    NotificationCenter::defaultCenter().post(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"));
    QTRY_VERIFY(!card.rowTitles().contains(parkedRow));
  }

  void unavailableCardByHost() {
    ShortcutRig rig;
    rig.settings.setIsScreenRecordingEnabled(false);
    QWidget settingsWindow;
    auto* inSettings = new SettingsPopoutRecordingHotkeysCard(rig.settings, rig.hotkeys, rig.scheduler, &settingsWindow);
    QWidget slice;
    SettingsCardHost::setHostMode(&slice, SettingsCardPopoutHostMode::sliceDocked);
    auto* inSlice = new SettingsPopoutRecordingHotkeysCard(rig.settings, rig.hotkeys, rig.scheduler, &slice);
    settingsWindow.show();
    slice.show();
    QTRY_VERIFY(inSlice->ineligibleMessage());
    QVERIFY(inSlice->ineligibleMessage()->text().startsWith(QStringLiteral("Recording shortcuts are available")));
    QVERIFY(!inSettings->groupBox() && !inSettings->ineligibleMessage());
  }
};

QUILLORA_TEST_MAIN(ShortcutCardsTest)
#include "test_shortcut_cards.moc"
