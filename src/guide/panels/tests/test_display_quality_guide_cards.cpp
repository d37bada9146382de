// The display-and-quality guide's cards: which recording methods a display mode lists for the
// engine and web access, the engine notes they carry, and the Ultra card's 4K note.
#include "platform/testing/test_registry.h"

#include "guide/panels/guide_panel_contents.h"
#include "settings_window/guides/display_quality_guide_content.h"

#include <QTest>

namespace {

using GuidePanelContents::DisplayQualityInputs;

DisplayQualityInputs inputs(const QString& engine, bool web, bool perApp = false) {
  DisplayQualityInputs in;
  in.recordingEngine = engine;
  in.webRecordingNetworkEnabled = web;
  in.appCoreOptionActive = perApp;
  return in;
}

QStringList titles(const QList<GuideExplanation>& cards) {
  QStringList list;
  for (const GuideExplanation& card : cards) list << card.title;
  return list;
}

QString detailOf(const QList<GuideExplanation>& cards, const QString& id) {
  for (const GuideExplanation& card : cards)
    if (card.id == id) return card.detail;
  return QString();
}

const QString kMobilityOnly = QStringLiteral("MobilityCore only \u2014 not available in AppCore or CameraCore.");

}  // namespace

class DisplayQualityGuideCardsTest : public QObject {
  Q_OBJECT

 private slots:
  void methodsByEngineAndWeb_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("web");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("expected");
    const QStringList single{"Main Display", "Window", "Multiple Windows", "Multiple Regions", "Region"};
    const QStringList multi{"Main Display", "Focus Display",    "Active Display", "All Displays",
                            "Window",       "Multiple Windows", "Multiple Regions", "Region"};
    QTest::newRow("sc single") << "sc" << false << 0 << single;
    QTest::newRow("sc single web") << "sc" << true << 0 << (single + QStringList{"Web Recording"});
    QTest::newRow("appcore web") << "appcore" << true << 0 << single;
    QTest::newRow("cameracore web") << "cameracore" << true << 0 << single;
    QTest::newRow("sc multi") << "sc" << false << 1 << multi;
    QTest::newRow("sc multi web") << "sc" << true << 1 << (multi + QStringList{"Web Recording"});
  }
  void methodsByEngineAndWeb() {
    QFETCH(QString, engine);
    QFETCH(bool, web);
    QFETCH(int, mode);
    QFETCH(QStringList, expected);
    const auto guideMode = mode ? DisplayQualityGuideMode::multi : DisplayQualityGuideMode::single;
    QCOMPARE(titles(GuidePanelContents::recordingMethodCards(guideMode, inputs(engine, web))), expected);
  }

  // The engine notes: "Need several…" only under "sc", the MobilityCore-only note elsewhere.
  void engineNotes() {
    const auto single = DisplayQualityGuideMode::single;
    const auto sc = GuidePanelContents::recordingMethodCards(single, inputs("sc", false));
    QVERIFY(detailOf(sc, "window").contains(QStringLiteral("Need several windows? Multiple Windows records up to 10 "
                                                           "windows at once \u2014 one file per window.")));
    QVERIFY(detailOf(sc, "region").contains(QStringLiteral("Need several areas? Multiple Regions records up to 5")));
    QVERIFY(!detailOf(sc, "multiWindow").contains(QStringLiteral("MobilityCore only")));
    QVERIFY(!detailOf(sc, "multiRegion").contains(QStringLiteral("MobilityCore only")));
    QVERIFY(detailOf(sc, "multiRegion").contains(QStringLiteral("(up to 5, at least 100\u00d7100 points each).")));

    const auto appcore = GuidePanelContents::recordingMethodCards(single, inputs("appcore", true));
    QVERIFY(detailOf(appcore, "multiWindow").startsWith(kMobilityOnly));
    QVERIFY(detailOf(appcore, "multiWindow").endsWith(QStringLiteral("AppCore uses a single Window with Per-App Audio instead.")));
    QVERIFY(detailOf(appcore, "multiRegion").startsWith(kMobilityOnly));
    for (const GuideExplanation& card : appcore) QVERIFY2(!card.detail.contains(QStringLiteral("Need several")), qPrintable(card.id));

    const auto camera = GuidePanelContents::recordingMethodCards(single, inputs("cameracore", true));
    QVERIFY(detailOf(camera, "multiWindow").startsWith(kMobilityOnly));
    QVERIFY(detailOf(camera, "multiRegion").startsWith(kMobilityOnly));
    for (const GuideExplanation& card : camera) {
      QVERIFY(!card.detail.contains(QStringLiteral("Need several")));
      QVERIFY(!card.detail.contains(QStringLiteral("AppCore uses")));
    }
  }

  // The per-app sentence follows the guide's mode; full-system audio has none.
  void perAppAudioSentence() {
    const QString singleSentence = QStringLiteral(
        "Single display mode: record the main display or one application window with Per-App Audio. Route that app's "
        "audio through a virtual output such as a null sink.");
    const QString multiSentence = QStringLiteral(
        "With Per-App Audio, route the app's audio through a virtual output such as a null sink, then pick that app's "
        "window for one synced file.");
    const QString single =
        detailOf(GuidePanelContents::recordingMethodCards(DisplayQualityGuideMode::single, inputs("appcore", false, true)),
                 "window");
    const QString multi =
        detailOf(GuidePanelContents::recordingMethodCards(DisplayQualityGuideMode::multi, inputs("appcore", false, true)),
                 "window");
    QVERIFY(single.endsWith(singleSentence));
    QVERIFY(multi.endsWith(multiSentence));
    const QString fullSystem =
        detailOf(GuidePanelContents::recordingMethodCards(DisplayQualityGuideMode::single, inputs("appcore", false)),
                 "window");
    QVERIFY(fullSystem.endsWith(QStringLiteral("and the window must stay open.")));
  }

  // 4K counts physical pixels: 1920 x 1080 at 2 is 4K; at 1.25, or 2560 x 1440 at 1, it is not.
  void ultraNote_data() {
    QTest::addColumn<QSize>("logical");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<bool>("noted");
    QTest::newRow("1080p at 2") << QSize(1920, 1080) << 2.0 << false;
    QTest::newRow("1080p at 1.25") << QSize(1920, 1080) << 1.25 << true;
    QTest::newRow("1440p at 1") << QSize(2560, 1440) << 1.0 << true;
    QTest::newRow("4K at 1") << QSize(3840, 2160) << 1.0 << false;
  }
  void ultraNote() {
    QFETCH(QSize, logical);
    QFETCH(double, ratio);
    QFETCH(bool, noted);
    const bool fourK = GuidePanelContents::hasFourKDisplay({(QSizeF(logical) * ratio).toSize()});
    const QList<GuideExplanation> cards = GuidePanelContents::qualityCards(fourK);
    QCOMPARE(titles(cards), QStringList({"Ultra", "High", "Medium", "Low"}));
    QCOMPARE(cards[0].detail.endsWith(QStringLiteral(" Ultra quality (4K) is available when a 4K monitor is connected.")),
             noted);
    QVERIFY(!GuidePanelContents::hasFourKDisplay({}));
  }
};

QUILLORA_TEST_MAIN(DisplayQualityGuideCardsTest)
#include "test_display_quality_guide_cards.moc"
