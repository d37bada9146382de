#include "platform/testing/test_registry.h"
#include "settings_window/cards/views/settings_popout_recording_target_card.h"

#include "platform/testing/recording_alert_presenter.h"
#include "platform/testing/scripted_media_permissions.h"
#include "settings_window/cards/tests/fixtures/card_view_rig.h"
#include "settings_window/cards/views/settings_popout_ineligible_message.h"
#include "ui/controls/views/toggle_row.h"
#include "ui/theme/views/modern_group_box.h"
#include "ui/theme/views/settings_card_host.h"

#include <QTest>

namespace {

struct TargetCardFixture {
  CardViewRig rig;
  QWidget host;
  SettingsPopoutRecordingTargetCard* card;
  TargetCardFixture(const QVariantMap& stored, SettingsCardPopoutHostMode mode = SettingsCardPopoutHostMode::fullSettings)
      : rig(stored) {
    if (mode != SettingsCardPopoutHostMode::fullSettings) SettingsCardHost::setHostMode(&host, mode);
    card = new SettingsPopoutRecordingTargetCard(*rig.settings, &host);
    host.resize(640, 900);
    host.show();
    QCoreApplication::processEvents();
  }
  QStringList targetRows() const {
    // One entry per row: the row's labels joined by " | ".
    QMap<int, QStringList> rows;
    for (QAbstractButton* button : card->findChildren<QAbstractButton*>())
      if (button->objectName().startsWith(QLatin1String("RecordingTargetOption.")))
        rows[button->mapTo(card, QPoint()).y()].append(button->text());
    QStringList joined;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) joined << it.value().join(QStringLiteral(" | "));
    return joined;
  }
  ToggleRow* toggle(const QString& name) const { return card->findChild<ToggleRow*>(name); }
};

}  // namespace

class RecordingTargetCardTest : public QObject {
  Q_OBJECT
 private slots:
  void targetRowsFollowEngineAndDisplayMode_data() {
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("MobilityCore, multi, web on")
        << QVariantMap{{"RecordingEngine", "sc"}, {"DisplayMode", "multi"}, {"WebRecordingNetworkEnabled", true}}
        << QStringList{"Main Display | Focus | Active | All Displays",
                       "Window | Multiple Windows | Region | Multiple Regions", "Web Recording"};
    QTest::newRow("MobilityCore, single, web off")
        << QVariantMap{{"RecordingEngine", "sc"}, {"DisplayMode", "single"}, {"WebRecordingNetworkEnabled", false}}
        << QStringList{"Main Display", "Window | Multiple Windows | Region | Multiple Regions"};
    QTest::newRow("AppCore, single, full system audio")
        << QVariantMap{{"RecordingEngine", "appcore"}, {"DisplayMode", "single"},
                       {"Quillora.AppCore.AudioCaptureMode", "fullSystemAudio"}}
        << QStringList{"Main Display"};
  }
  void targetRowsFollowEngineAndDisplayMode() {
    QFETCH(QVariantMap, stored);
    TargetCardFixture f(stored);
    QVERIFY(f.card->groupBox());
    QCOMPARE(f.card->groupBox()->objectName(), QStringLiteral("recordingTargetCardGroup"));
    QTEST(f.targetRows(), "rows");
    const bool appCore = stored.value("RecordingEngine") == "appcore";
    QCOMPARE(f.toggle("RecordMicrophoneToggle") != nullptr, !appCore);
    QCOMPARE(f.toggle("AppCoreMicrophoneToggle") != nullptr, appCore);
  }

  void aTapStoresTheTarget() {
    TargetCardFixture f({{"RecordingEngine", "sc"}, {"DisplayMode", "single"}});
    f.card->findChild<QAbstractButton*>("RecordingTargetOption.region")->click();
    QCOMPARE(f.rig.settings->recordingTarget(), QStringLiteral("region"));
  }

  void otherEnginesShowANoticeOnlyInAWindowOfTheirOwn() {
    TargetCardFixture inSettings({{"RecordingEngine", "cameracore"}});
    QVERIFY(!inSettings.card->groupBox());
    QVERIFY(!inSettings.card->findChild<SettingsPopoutIneligibleMessage*>());
    TargetCardFixture inSlice({{"RecordingEngine", "cameracore"}}, SettingsCardPopoutHostMode::sliceDocked);
    auto* notice = inSlice.card->findChild<SettingsPopoutIneligibleMessage*>();
    QVERIFY(notice);
    QCOMPARE(notice->text(),
             QStringLiteral("Recording Target is available for MobilityCore and AppCore. Switch engine in All Settings."));
  }

  void deniedMicrophoneTurnsRecordMicrophoneBackOff() {
    ScriptedMediaPermissions permissions(MediaPermissions::Status::denied);
    RecordingAlertPresenter alerts;
    AlertPresenter::install(&alerts);
    // A stored true is not corrected merely by showing the card.
    TargetCardFixture f({{"RecordingEngine", "sc"}, {"RecordMicrophone", true}});
    QVERIFY(f.rig.settings->recordMicrophone());
    f.toggle("RecordMicrophoneToggle")->toggle()->click();  // off
    QVERIFY(alerts.alerts.isEmpty());
    f.toggle("RecordMicrophoneToggle")->toggle()->click();  // on again: refused
    QVERIFY(!f.rig.settings->recordMicrophone());
    QCOMPARE(alerts.alerts.size(), 1);
    QCOMPARE(alerts.alerts.first().title, QStringLiteral("Microphone Permission Required"));
    QCOMPARE(alerts.alerts.first().buttons, (QStringList{"Open Settings", "Cancel"}));
    AlertPresenter::install(nullptr);
  }

  void refusingThePromptTurnsRecordMicrophoneOff() {
    ScriptedMediaPermissions permissions(MediaPermissions::Status::notDetermined);
    TargetCardFixture f({{"RecordingEngine", "sc"}, {"RecordMicrophone", false}});
    // A second card (the same card in another window) asks only once.
    SettingsPopoutRecordingTargetCard second(*f.rig.settings);
    f.rig.settings->setRecordMicrophone(true);
    QTRY_COMPARE(permissions.requests, 1);
    QVERIFY(f.rig.settings->recordMicrophone());
    permissions.answer(false);
    QTRY_VERIFY(!f.rig.settings->recordMicrophone());
    QCOMPARE(permissions.requests, 1);
  }

  void appCoreMicrophoneChecksThePermissionWhenTurnedOn_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("answer");  // the prompt's answer, when one is asked
    QTest::addColumn<bool>("staysOn");
    QTest::addColumn<int>("alerts");
    QTest::newRow("denied") << int(MediaPermissions::Status::denied) << false << false << 1;
    QTest::newRow("restricted") << int(MediaPermissions::Status::restricted) << false << false << 1;
    QTest::newRow("not asked, refused") << int(MediaPermissions::Status::notDetermined) << false << false << 0;
    QTest::newRow("not asked, granted") << int(MediaPermissions::Status::notDetermined) << true << true << 0;
    QTest::newRow("authorised") << int(MediaPermissions::Status::authorized) << false << true << 0;
  }
  void appCoreMicrophoneChecksThePermissionWhenTurnedOn() {
    QFETCH(int, status);
    QFETCH(bool, answer);
    QFETCH(bool, staysOn);
    QFETCH(int, alerts);
    ScriptedMediaPermissions permissions(static_cast<MediaPermissions::Status>(status));
    RecordingAlertPresenter presented;
    AlertPresenter::install(&presented);
    TargetCardFixture f({{"RecordingEngine", "appcore"}, {"AppCoreMicrophoneEnabled", false}});
    f.toggle("AppCoreMicrophoneToggle")->toggle()->click();
    if (permissions.status == MediaPermissions::Status::notDetermined) {
      QTRY_COMPARE(permissions.requests, 1);
      permissions.answer(answer);
    }
    QTRY_COMPARE(f.rig.settings->appCoreMicrophoneEnabled(), staysOn);
    QCoreApplication::processEvents();
    QCOMPARE(f.rig.settings->appCoreMicrophoneEnabled(), staysOn);
    QCOMPARE(presented.alerts.size(), alerts);
    if (alerts) {
      QCOMPARE(presented.alerts.first().title, QStringLiteral("Microphone Permission Required"));
      QVERIFY(!presented.alerts.first().message.contains(QStringLiteral("System Settings")));
    }
    // Turning it off checks nothing.
    const int requests = permissions.requests;
    f.rig.settings->setAppCoreMicrophoneEnabled(false);
    QCoreApplication::processEvents();
    QCOMPARE(permissions.requests, requests);
    QCOMPARE(presented.alerts.size(), alerts);
    AlertPresenter::install(nullptr);
  }

  void hideSlicesToggleReadsAndWritesItsKey() {
    TargetCardFixture f({{"RecordingEngine", "sc"}});
    ToggleRow* hide = f.toggle("HidePoppedOutSlicesToggle");
    QVERIFY(hide);
    QVERIFY(!hide->toggle()->isChecked());
    hide->toggle()->click();
    QCOMPARE(f.rig.defaults->boolValue("HidePoppedOutSettingsSlicesFromCaptures"), std::optional<bool>(true));
  }
};

QUILLORA_TEST_MAIN(RecordingTargetCardTest)
#include "test_recording_target_card.moc"
