// The all-displays audio panel of the Recording Target card, over a display list the test hands
// out: what it shows for each setup, the choice of display, failures and overtaken loads.
#include "platform/testing/test_registry.h"
#include "settings_window/cards/views/all_displays_audio_recording_target_section.h"

#include "settings_window/cards/tests/fixtures/card_view_rig.h"
#include "settings_window/cards/views/settings_popout_recording_target_card.h"
#include "ui/theme/views/themed_buttons.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

using Completion = std::function<void(std::optional<QList<ShareableDisplay>>, QString)>;

// Keeps each load's completion until the test answers it.
struct ScriptedDisplayLoads {
  QList<Completion> pending;
  ScriptedDisplayLoads() {
    AllDisplaysAudioTargetPicker::setDisplayLoader([this](Completion done) { pending << std::move(done); });
  }
  ~ScriptedDisplayLoads() { AllDisplaysAudioTargetPicker::setDisplayLoader(nullptr); }
  void answer(int index, std::optional<QList<ShareableDisplay>> displays, const QString& error = {}) {
    Completion done = pending.at(index);
    done(std::move(displays), error);
  }
};

ShareableDisplay display(quint32 id, const QString& name, int width, int height, bool primary) {
  ShareableDisplay d;
  d.displayID = id;
  d.name = name;
  d.frame = QRect(0, 0, width, height);
  d.primary = primary;
  return d;
}

// The stored target is read through the one remembered for the engine.
const QVariantMap kAllDisplays{{"RecordingEngine", "sc"},  {"DisplayMode", "multi"},
                               {"RecordingTarget", "all"}, {"LastMobilityCoreRecordingTarget", "all"},
                               {"RecordMicrophone", true}};

struct SectionFixture {
  CardViewRig rig;
  QWidget host;
  AllDisplaysAudioRecordingTargetSection& section;
  explicit SectionFixture(const QVariantMap& stored)
      : rig(stored), section(*new AllDisplaysAudioRecordingTargetSection(*rig.settings, &host)) {
    host.resize(600, 400);
    section.resize(600, 400);
    host.show();
    QCoreApplication::processEvents();
  }
  AllDisplaysAudioTargetPicker* picker() const { return section.picker(); }
  QStringList selectedTiles() const {
    QStringList names;
    for (auto* tile : picker()->tiles())
      if (tile->isSelected()) names << tile->objectName();
    return names;
  }
};

}  // namespace

class AllDisplaysAudioSectionTest : public QObject {
  Q_OBJECT
 private slots:
  void theSectionShowsOnlyForAllDisplaysWithMobilityCore_data() {
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("picker");
    QTest::newRow("all displays, microphone on") << kAllDisplays << true << true;
    QVariantMap off = kAllDisplays;
    off["RecordMicrophone"] = false;
    QTest::newRow("microphone off") << off << true << false;
    QVariantMap main = kAllDisplays;
    main["LastMobilityCoreRecordingTarget"] = "main";
    QTest::newRow("main display") << main << false << false;
    QTest::newRow("AppCore") << QVariantMap{{"RecordingEngine", "appcore"}, {"DisplayMode", "multi"}} << false << false;
  }
  void theSectionShowsOnlyForAllDisplaysWithMobilityCore() {
    QFETCH(QVariantMap, stored);
    QFETCH(bool, shown);
    QFETCH(bool, picker);
    ScriptedDisplayLoads loads;
    SectionFixture f(stored);
    QCOMPARE(f.section.isVisible(), shown);
    QCOMPARE(f.picker() != nullptr && f.picker()->isVisible(), picker);
    QCOMPARE(f.section.microphoneHint()->isVisible(), shown && !picker);
  }

  void tilesChooseTheDisplayThatCarriesTheAudio() {
    ScriptedDisplayLoads loads;
    SectionFixture f(kAllDisplays);
    QCOMPARE(f.picker()->statusText(), QStringLiteral("Loading displays…"));
    QCOMPARE(loads.pending.size(), 1);
    loads.answer(0, QList<ShareableDisplay>{display(11, "M-1", 1920, 1080, true), display(12, "M-2", 1280, 1024, false)});
    QCOMPARE(f.picker()->tiles().size(), 2);
    // Nothing stored: the primary display's tile.
    QCOMPARE(f.selectedTiles(), QStringList{"AllDisplaysAudioTile.11"});

    int configPosts = 0;
    f.rig.center.addObserver(QStringLiteral("RecordingConfigChanged"), [&](const Notification&) { ++configPosts; });
    f.picker()->tiles().at(1)->click();
    QTRY_COMPARE(f.rig.settings->allDisplaysAudioDisplayID(), std::optional<quint32>(12));
    QCOMPARE(configPosts, 1);
    QTRY_COMPARE(f.selectedTiles(), QStringList{"AllDisplaysAudioTile.12"});
    // The choice never reloads the list.
    QCOMPARE(loads.pending.size(), 1);
  }

  void everyFileHidesTheTilesWithoutReloading() {
    ScriptedDisplayLoads loads;
    SectionFixture f(kAllDisplays);
    loads.answer(0, QList<ShareableDisplay>{display(11, "M-1", 1920, 1080, true)});
    f.picker()->findChild<QAbstractButton*>(QStringLiteral("AllDisplaysAudioMode.everyFile"))->click();
    QTRY_VERIFY(f.rig.settings->allDisplaysDuplicateAudioToAllFiles());
    QTRY_VERIFY(f.picker()->tiles().isEmpty());
    QVERIFY(f.picker()->findChild<QLabel*>(QStringLiteral("AllDisplaysAudioFootnote"))->text().startsWith("The same audio"));
    f.picker()->findChild<QAbstractButton*>(QStringLiteral("AllDisplaysAudioMode.oneFile"))->click();
    QTRY_COMPARE(f.picker()->tiles().size(), 1);
    QCOMPARE(loads.pending.size(), 1);
  }

  void aFailedLoadShowsTheReasonAndRetries() {
    ScriptedDisplayLoads loads;
    SectionFixture f(kAllDisplays);
    loads.answer(0, std::nullopt, QStringLiteral("no X server"));
    QCOMPARE(f.picker()->statusText(), QStringLiteral("Could not load displays: no X server"));
    QVERIFY(f.picker()->tiles().isEmpty());
    QVERIFY(f.picker()->retryButton()->isVisible());
    f.picker()->retryButton()->click();
    QTRY_COMPARE(loads.pending.size(), 2);
    loads.answer(1, QList<ShareableDisplay>{});
    QCOMPARE(f.picker()->statusText(), QStringLiteral("No displays available."));
  }

  void anOvertakenLoadIsIgnored() {
    ScriptedDisplayLoads loads;
    SectionFixture f(kAllDisplays);
    f.picker()->loadAllDisplaysAudioDisplays();
    QCOMPARE(loads.pending.size(), 2);
    loads.answer(1, QList<ShareableDisplay>{display(11, "M-1", 1920, 1080, true)});
    // The older load finishes last: its stale list is dropped.
    loads.answer(0, QList<ShareableDisplay>{display(11, "M-1", 1920, 1080, true), display(12, "M-2", 800, 600, false)});
    QCOMPARE(f.picker()->displays().size(), 1);
    QCOMPARE(f.picker()->tiles().size(), 1);
  }

  void aStoredDisplayNotListedSelectsNoTile() {
    ScriptedDisplayLoads loads;
    QVariantMap stored = kAllDisplays;
    stored["AllDisplaysAudioDisplayID"] = 99;
    SectionFixture f(stored);
    loads.answer(0, QList<ShareableDisplay>{display(11, "M-1", 1920, 1080, true)});
    QVERIFY(f.selectedTiles().isEmpty());
    QCOMPARE(f.rig.settings->allDisplaysAudioDisplayID(), std::optional<quint32>(99));
  }

  void theCardKeepsThePanelAcrossItsRedraws() {
    ScriptedDisplayLoads loads;
    CardViewRig rig(kAllDisplays);
    SettingsPopoutRecordingTargetCard card(*rig.settings);
    card.resize(640, 900);
    card.show();
    QTRY_COMPARE(loads.pending.size(), 1);
    AllDisplaysAudioRecordingTargetSection* section = card.allDisplaysAudioSection();
    QVERIFY(section);
    rig.settings->setShowCursorInRecording(!rig.settings->showCursorInRecording());
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(card.allDisplaysAudioSection(), section);
    QCOMPARE(loads.pending.size(), 1);
  }
};

QUILLORA_TEST_MAIN(AllDisplaysAudioSectionTest)
#include "test_all_displays_audio_section.moc"
