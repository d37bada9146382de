#include "platform/testing/test_registry.h"
#include "settings_window/cards/views/settings_popout_engine_and_quality_card.h"

#include "recording/engine/mobility_core_state.h"
#include "settings_window/cards/tests/fixtures/card_view_rig.h"
#include "settings_window/guide_sections/views/guide_chip_button.h"
#include "settings_window/guide_sections/views/recording_tab_guide_chips.h"
#include "settings_window/cards/views/settings_popout_ineligible_message.h"
#include "ui/controls/views/settings_toggle_row.h"
#include "ui/theme/views/themed_buttons.h"

#include <QGraphicsOpacityEffect>
#include <QPushButton>
#include <QTest>

namespace {

struct EngineCardFixture {
  CardViewRig rig;
  std::unique_ptr<SettingsPopoutEngineAndQualityCard> card;
  EngineCardFixture(const QVariantMap& stored, bool fourK = false) : rig(stored) {
    card = std::make_unique<SettingsPopoutEngineAndQualityCard>(*rig.settings, *rig.manager, [fourK] { return fourK; });
    card->resize(600, 900);
    card->show();
  }
  QAbstractButton* option(const QString& name) const { return card->findChild<QAbstractButton*>(name); }
  QWidget* named(const QString& name) const { return card->findChild<QWidget*>(name); }
  // Clicks, then lets the deferred redraw run.
  void click(const QString& name) {
    QAbstractButton* button = option(name);
    QVERIFY2(button, qPrintable(name));
    button->click();
    QCoreApplication::processEvents();
  }
  QStringList selected(const QString& prefix) const {
    return selectedOptionNames<SelectableOptionButton>(card.get(), prefix);
  }
};

double opacityOf(const QWidget* widget) {
  const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(widget->graphicsEffect());
  return effect && effect->isEnabled() ? effect->opacity() : 1.0;
}

}  // namespace

class EngineAndQualityCardTest : public QObject {
  Q_OBJECT
 private slots:
  void lockedWhileARecordingIsPausedButTogglesStillWrite() {
    EngineCardFixture f({{"RecordingEngine", "sc"}});
    QVERIFY(!f.named("EngineAndQualityLockNotice"));
    f.rig.manager->setMobilityCoreState(MobilityCoreState::paused);
    QCoreApplication::processEvents();
    auto* notice = f.card->findChild<SettingsPopoutIneligibleMessage*>("EngineAndQualityLockNotice");
    QVERIFY(notice);
    QCOMPARE(notice->text(), QStringLiteral("Engine and quality cannot be changed while a recording is active or paused."));
    for (const char* section : {"EngineAndQualityEngineSection", "EngineAndQualityQualitySection",
                                "EngineAndQualityFormatOptions"}) {
      QWidget* locked = f.named(QString::fromLatin1(section));
      QVERIFY2(locked && !locked->isEnabled(), section);
      QCOMPARE(opacityOf(locked), 0.75);
    }
    // Inert: a click on another engine writes nothing.
    QTest::mouseClick(f.option("EngineOption.appcore"), Qt::LeftButton);
    QCOMPARE(f.rig.settings->recordingEngine(), QStringLiteral("sc"));
    QVERIFY(!f.card->findChild<RecordingTabGuidesSection*>()->chip(QStringLiteral("Quick setup"))->isEnabled());
    // The start toggles are not locked.
    auto* quickSetup = f.card->findChild<SettingsToggleRow*>("QuickSetupAutoOpenToggle");
    QVERIFY(quickSetup && quickSetup->isEnabled());
    const bool before = f.rig.settings->quickSetupAutoOpenWindowRegionPicker();
    quickSetup->toggle()->click();
    QCOMPARE(f.rig.settings->quickSetupAutoOpenWindowRegionPicker(), !before);

    f.rig.manager->setMobilityCoreState(MobilityCoreState::idle);
    QCoreApplication::processEvents();
    QVERIFY(!f.named("EngineAndQualityLockNotice"));
    QVERIFY(f.named("EngineAndQualityEngineSection")->isEnabled());
  }

  void mobilityCoreTapAlwaysTurnsTheMicrophoneOn() {
    EngineCardFixture f({{"RecordingEngine", "sc"}, {"RecordMicrophone", false}});
    QCOMPARE(f.selected("EngineOption."), QStringList{"sc"});
    f.click("EngineOption.sc");
    QVERIFY(f.rig.settings->recordMicrophone());
  }

  void mp4KeepsItsCodecAndWebRecordingShowsItsNote() {
    EngineCardFixture f({{"RecordingEngine", "sc"}, {"RecordingFormat", "mp4_h265"}});
    QCOMPARE(f.selected("FormatOption."), (QStringList{"MP4", "H265"}));
    f.click("FormatOption.MP4");
    QCOMPARE(f.rig.settings->recordingFormat(), QStringLiteral("mp4_h265"));
    f.click("FormatOption.MOV");
    QCOMPARE(f.rig.settings->recordingFormat(), QStringLiteral("mov_h264"));
    QVERIFY(!f.option("FormatOption.H264"));
    f.click("FormatOption.MP4");
    QCOMPARE(f.rig.settings->recordingFormat(), QStringLiteral("mp4_h264"));
    QVERIFY(f.option("FormatOption.H265"));
    QVERIFY(!f.named("WebRecordingCodecNote"));

    f.rig.settings->setWebRecordingNetworkEnabled(true);
    f.rig.settings->setRecordingTarget(QStringLiteral("webRecording"));
    QCoreApplication::processEvents();
    QCOMPARE(f.rig.settings->recordingTarget(), QStringLiteral("webRecording"));
    QVERIFY(!f.option("FormatOption.H264"));
    QVERIFY(f.named("WebRecordingCodecNote"));
  }

  void qualityOptionsFollowTheDisplays() {
    EngineCardFixture plain({{"RecordingEngine", "sc"}, {"MobilityCoreRecordingQuality", "Ultra"}}, false);
    QCOMPARE(visibleOptionLabels(plain.card.get(), "QualityOption."), (QStringList{"High", "Medium", "Low"}));
    QVERIFY(plain.selected("QualityOption.").isEmpty());
    plain.click("QualityOption.Low");
    QCOMPARE(plain.rig.settings->mobilityCoreRecordingQuality(), QStringLiteral("Low"));

    EngineCardFixture fourK({{"RecordingEngine", "appcore"}, {"AppCoreRecordingQuality", "Ultra"}}, true);
    QCOMPARE(visibleOptionLabels(fourK.card.get(), "QualityOption."), (QStringList{"Ultra", "High", "Medium", "Low"}));
    QCOMPARE(fourK.selected("QualityOption."), QStringList{"Ultra"});
  }

  void sectionsFollowTheEngine_data() {
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<bool>("quality");
    QTest::addColumn<bool>("format");
    QTest::addColumn<QStringList>("startToggles");
    QTest::newRow("MobilityCore") << QVariantMap{{"RecordingEngine", "sc"}} << true << true
                                  << QStringList{"QuickSetupAutoOpenToggle", "FocusDisplayAutoStartToggle"};
    QTest::newRow("AppCore audio only")
        << QVariantMap{{"RecordingEngine", "appcore"}, {"Quillora.AppCore.CaptureShape", "audioOnly"}} << false << false
        << QStringList{"QuickSetupAutoOpenToggle", "FocusDisplayAutoStartToggle"};
    QTest::newRow("CameraCore") << QVariantMap{{"RecordingEngine", "cameracore"}} << true << false
                                << QStringList{"CameraCoreToolkitAutoStartToggle"};
    QTest::newRow("unknown engine") << QVariantMap{{"RecordingEngine", "foo"}} << true << true << QStringList{};
  }
  void sectionsFollowTheEngine() {
    QFETCH(QVariantMap, stored);
    QFETCH(QStringList, startToggles);
    EngineCardFixture f(stored);
    QTEST(f.named("EngineAndQualityQualitySection") != nullptr, "quality");
    QTEST(f.named("EngineAndQualityFormatSection") != nullptr, "format");
    QCOMPARE(f.named("howCaptureStarts") != nullptr, !startToggles.isEmpty());
    QStringList toggles;
    for (SettingsToggleRow* row : f.card->findChildren<SettingsToggleRow*>()) toggles << row->objectName();
    QCOMPARE(toggles, startToggles);
    if (stored.value("RecordingEngine") == "foo") {
      QVERIFY(f.selected("EngineOption.").isEmpty());
      QVERIFY(!f.option("FormatOption.H264"));
    }
  }
};

QUILLORA_TEST_MAIN(EngineAndQualityCardTest)
#include "test_engine_and_quality_card.moc"
