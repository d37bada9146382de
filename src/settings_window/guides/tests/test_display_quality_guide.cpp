#include "platform/testing/test_registry.h"

#include "settings/store/app_settings.h"
#include "ui/controls/views/informational_cards.h"
#include "settings_window/guides/display_quality_guide_content.h"
#include "settings_window/guides/informational_guide_content.h"
#include "settings_window/guides/views/display_quality_popup_view.h"
#include "guide_windows/layout/views/informational_guide_grid.h"
#include "ui/theme/tests/fixtures/theme_test_rig.h"

#include <QtTest>

namespace {

using Inputs = DisplayQualityGuideContent::Inputs;

QStringList titlesOf(const QList<RecordingMethodCardContent>& cards) {
  QStringList titles;
  for (const RecordingMethodCardContent& card : cards) titles << card.method;
  return titles;
}

const RecordingMethodCardContent& cardNamed(const QList<RecordingMethodCardContent>& cards, const QString& name) {
  for (const RecordingMethodCardContent& card : cards)
    if (card.method == name) return card;
  static const RecordingMethodCardContent none;
  return none;
}

const QString kMobilityCoreOnly = QStringLiteral("MobilityCore only \u2014 not available in AppCore or CameraCore");

}  // namespace

// Which recording methods the display-and-quality guide explains for the settings, and the
// considerations that follow the engine.
class DisplayQualityGuideTest : public QObject {
  Q_OBJECT

 private slots:
  void methodCardsFollowTheSettings_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("network");
    QTest::addColumn<QStringList>("titles");
    const QStringList single{"Main Display", "Window", "Multiple Windows", "Multiple Regions", "Region"};
    const QStringList multi{"Main Display", "Focus Display", "Active Display", "All Displays", "Window",
                            "Multiple Windows", "Multiple Regions", "Region"};
    QTest::newRow("single, sc, offline") << "single" << "sc" << false << single;
    QTest::newRow("single, sc, online") << "single" << "sc" << true << (single + QStringList{"Web Recording"});
    QTest::newRow("multi, sc, online") << "multi" << "sc" << true << (multi + QStringList{"Web Recording"});
    QTest::newRow("multi, appcore, online") << "multi" << "appcore" << true << multi;
    QTest::newRow("single, cameracore, online") << "single" << "cameracore" << true << single;
    QTest::newRow("multi, cameracore") << "multi" << "cameracore" << false << multi;
  }
  void methodCardsFollowTheSettings() {
    QFETCH(QString, mode);
    QFETCH(QString, engine);
    QFETCH(bool, network);
    QFETCH(QStringList, titles);
    const auto guideMode = mode == QLatin1String("single") ? DisplayQualityGuideMode::single : DisplayQualityGuideMode::multi;
    const Inputs inputs{engine, network, false};
    QCOMPARE(titlesOf(DisplayQualityGuideContent::methodCards(guideMode, inputs)), titles);
    QCOMPARE(DisplayQualityGuideContent::methodCardCount(guideMode, inputs), titles.size());
  }

  void considerationsFollowTheEngine() {
    using namespace DisplayQualityGuideContent;
    const auto single = DisplayQualityGuideMode::single;
    const auto multi = DisplayQualityGuideMode::multi;

    // The screen engine points from the single targets to the multiple ones.
    const auto sc = methodCards(single, Inputs{"sc", false, false});
    QCOMPARE(cardNamed(sc, "Window").considerations.at(1),
             QStringLiteral("Need several windows? Multiple Windows records up to 10 windows at once \u2014 one file per window"));
    QCOMPARE(cardNamed(sc, "Region").considerations.at(1),
             QStringLiteral("Need several areas? Multiple Regions records up to 5 regions at once \u2014 one file per region"));
    QVERIFY(!cardNamed(sc, "Multiple Windows").considerations.contains(kMobilityCoreOnly));

    // CameraCore: the multiple cards open with the engine note; no hints on the single ones.
    for (const auto mode : {single, multi}) {
      const auto camera = methodCards(mode, Inputs{"cameracore", false, false});
      QCOMPARE(cardNamed(camera, "Multiple Windows").considerations.first(), kMobilityCoreOnly);
      QCOMPARE(cardNamed(camera, "Multiple Regions").considerations.first(), kMobilityCoreOnly);
      QCOMPARE(cardNamed(camera, "Window").considerations.size(), 4);
      QCOMPARE(cardNamed(camera, "Region").considerations.size(), 4);
    }

    // AppCore with per-application audio: two closing lines in single mode, one in multi; none
    // with full-system audio.
    const QString perAppLine = QStringLiteral(
        "Window capture (Per-App Audio): route the app\u2019s audio through a PulseAudio virtual sink into your "
        "Per-App input, then pick that app\u2019s window. One synced recording file.");
    const QStringList singleWindow = cardNamed(methodCards(single, Inputs{"appcore", false, true}), "Window").considerations;
    QCOMPARE(singleWindow.size(), 6);
    QVERIFY(singleWindow.at(4).startsWith(QStringLiteral("Single display mode: Record the main display")));
    QVERIFY(!singleWindow.at(4).contains(QStringLiteral("macOS")));
    QCOMPARE(singleWindow.at(5), perAppLine);
    const QStringList multiWindow = cardNamed(methodCards(multi, Inputs{"appcore", false, true}), "Window").considerations;
    QCOMPARE(multiWindow.size(), 5);
    QCOMPARE(multiWindow.last(), perAppLine);
    QCOMPARE(cardNamed(methodCards(single, Inputs{"appcore", false, false}), "Window").considerations.size(), 4);
    QCOMPARE(cardNamed(methodCards(multi, Inputs{"appcore", false, true}), "Multiple Windows").considerations.last(),
             QStringLiteral("Use single Window in AppCore (Per-App Audio) for one application window instead"));
  }

  // On Linux a window manager is the desktop's own program: the guide names our window picker.
  void windowCardsNameTheWindowPicker() {
    using namespace DisplayQualityGuideContent;
    for (const auto mode : {DisplayQualityGuideMode::single, DisplayQualityGuideMode::multi})
      for (const char* engine : {"sc", "appcore", "cameracore"})
        for (const RecordingMethodCardContent& card : methodCards(mode, Inputs{engine, true, false})) {
          const QString all = QStringList({card.subtitle, card.bestFor.join('|'), card.useCases.join('|'),
                                           card.considerations.join('|'), card.availabilityNote.value_or(QString())})
                                  .join('|');
          QVERIFY2(!all.contains(QStringLiteral("Window Manager")), qPrintable(card.method + ": " + all));
        }
    const auto cards = methodCards(DisplayQualityGuideMode::single, Inputs{"sc", false, false});
    QCOMPARE(cardNamed(cards, "Window").subtitle, QStringLiteral("Window picker \u2022 One file"));
    QCOMPARE(cardNamed(cards, "Window").considerations.first(),
             QStringLiteral("Select the window in the window picker before recording"));
  }

  void presetsAndTexts() {
    const QList<AdvancedQualityCardContent> presets = DisplayQualityGuideContent::qualityCards();
    QCOMPARE(presets.size(), 4);
    QCOMPARE(presets.first().preset, QStringLiteral("Ultra"));
    QCOMPARE(presets.last().qualityScore, 72);
    QCOMPARE(DisplayQualityGuideContent::methodsSubtitle(DisplayQualityGuideMode::multi),
             QStringLiteral("Recording methods available in Multi-Display Mode. Change display mode under Recording "
                            "\u2192 Display Setup."));
    // The HEIC card speaks of phones and photo clouds in general.
    const FormatCardContent heic = InformationalGuideContent::formatCards().at(2);
    QCOMPARE(heic.bestFor.at(2), QStringLiteral("Phone photo workflows"));
    QCOMPARE(heic.useCases.mid(0, 2), (QStringList{"Sharing with phones", "Photo cloud storage"}));
  }

  // The view builds its method cards again when the settings it reads change.
  void viewFollowsSettingChanges() {
    ThemeTestRig rig(QStringLiteral("modern"));
    rig.settings->setRecordingEngine(QStringLiteral("sc"));
    rig.settings->setWebRecordingNetworkEnabled(false);
    auto* view = rig.add(new DisplayQualityPopupView(DisplayQualityGuideMode::single, *rig.settings));
    QCOMPARE(view->methodCards().size(), 5);
    QCOMPARE(view->methodsGrid()->itemCount(), 5);
    QCOMPARE(view->qualityCards().size(), 4);
    rig.settings->setWebRecordingNetworkEnabled(true);
    QCOMPARE(view->methodCards().size(), 6);
    QCOMPARE(view->methodsGrid()->itemCount(), 6);
    QCOMPARE(view->methodCards().last()->content().method, QStringLiteral("Web Recording"));
    QVERIFY(view->isWebRecordingCardAvailable());
  }
};

QUILLORA_TEST_MAIN(DisplayQualityGuideTest)
#include "test_display_quality_guide.moc"
