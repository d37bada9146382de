// The search's fixed tables: item metadata and its fallbacks, the phrase expansions and the
// item phrases as the index reads them.
#include "platform/testing/test_registry.h"
#include "guide/search/feature_search_metadata.h"
#include "guide/search/feature_search_service.h"
#include "hotkeys/feature_search_text.h"

#include <QSet>
#include <QTest>

namespace {

QSet<QString> vocabularySet(const QStringList& list) { return QSet<QString>(list.begin(), list.end()); }

}  // namespace

class FeatureSearchVocabularyTest : public QObject {
  Q_OBJECT
 private slots:
  void metadataFallsBackBySection() {
    using namespace FeatureSearchMetadata;
    const ItemMetadata quickSetup = metadata("quick-setup", "privacy");  // its row, wherever it is listed
    QCOMPARE(quickSetup.clusterId, QStringLiteral("setup"));
    QCOMPARE(quickSetup.engineScope, FeatureSearchEngineScope::bothScreenEngines);
    QCOMPARE(quickSetup.notAvailableOn, QList<FeatureSearchEngineScope>{FeatureSearchEngineScope::cameraCore});

    const ItemMetadata unlisted = metadata("hotkeys.somethingNew", "access.hotkeys");
    QCOMPARE(unlisted.engineScope, FeatureSearchEngineScope::notApplicable);
    QCOMPARE(unlisted.prerequisites, FeatureSearchPrerequisites{});
    QCOMPARE(unlisted.clusterId, QStringLiteral("shortcuts"));
    QCOMPARE(metadata("hotkeys.somethingNew", "nowhere").clusterId, QStringLiteral("general"));

    const ItemMetadata game = metadata("recognized-game-apps", "window-region");
    QVERIFY(game.prerequisites.requiresPerAppAudio);
    QVERIFY(!game.prerequisites.requiresMultiDisplay);
    QCOMPARE(game.notAvailableOn,
             (QList<FeatureSearchEngineScope>{FeatureSearchEngineScope::mobilityCore, FeatureSearchEngineScope::cameraCore}));
    QVERIFY(metadata("toolkit-all-displays-audio", "on-screen-toolkit").prerequisites.requiresMultiDisplay);

    QCOMPARE(diagramMetadata(GuideWindowID::featureNavRecordingDepth).engineScope, FeatureSearchEngineScope::bothScreenEngines);
    QCOMPARE(diagramMetadata(GuideWindowID::featureNavAppearance).notAvailableOn, {});
    QCOMPARE(diagramMetadata(GuideWindowID::featureNavAppearance).clusterId, QStringLiteral("diagrams-guides"));
  }

  // A typing slip in a compiled-in row would silently turn into the wrong scope or cluster.
  void everyRowIsWellFormed() {
    const auto& rows = FeatureSearchMetadata::itemMetadataByID();
    QCOMPARE(rows.size(), 83);
    QCOMPARE(FeatureSearchMetadata::clusterBySection().size(), 16);
    const QSet<FeatureSearchEngineScope> single{FeatureSearchEngineScope::mobilityCore, FeatureSearchEngineScope::appCore,
                                                FeatureSearchEngineScope::cameraCore};
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
      QVERIFY2(FeatureSearchService::clusterTitles().contains(it->clusterId), qPrintable(it.key()));
      for (FeatureSearchEngineScope scope : it->notAvailableOn) QVERIFY2(single.contains(scope), qPrintable(it.key()));
    }
    for (const QString& cluster : FeatureSearchMetadata::clusterBySection())
      QVERIFY(FeatureSearchService::clusterTitles().contains(cluster));
    QCOMPARE(rows.value("web-recording").notAvailableOn.size(), 2);
    QCOMPARE(rows.value("support.getHelp").extraKeywords.size(), 9);

    const auto& expansions = FeatureSearchService::phraseExpansions();
    QCOMPARE(expansions.size(), 103);
    for (auto it = expansions.cbegin(); it != expansions.cend(); ++it) {
      QCOMPARE(normalizedSearchText(it.key()), it.key());  // looked up by cleaned text only
      QVERIFY2(!it->isEmpty() && it->size() <= 6, qPrintable(it.key()));
    }
    QCOMPARE(FeatureSearchService::itemSearchPhrases().size(), 95);
  }

  void itemPhrasesAreCleanedAndExpanded() {
    const auto& phrases = FeatureSearchService::itemSearchPhrases();
    QCOMPARE(vocabularySet(phrases.value("display-setup")),
             (QSet<QString>{"multi screen", "multi display", "multi-display", "multiple displays", "dual monitor",
                            "second monitor", "focus display", "display setup", "single display", "multi-display mode",
                            "display mode"}));
    QCOMPARE(phrases.value("display-setup").size(), 11);

    const QSet<QString> browser = vocabularySet(phrases.value("inAppBrowserInternetAccess"));
    QVERIFY(browser.contains("in app browser"));
    for (const char* expected : {"full page capture", "browser capture", "scroll stitch", "png web page", "web capture"})
      QVERIFY2(browser.contains(expected), expected);

    // Kept as written: the expansions "window mode" has elsewhere stay out of these rows.
    const QSet<QString> windows = vocabularySet(phrases.value("multi-window-recording"));
    QVERIFY(windows.contains("window mode"));
    QVERIFY(!windows.contains("window manager"));
    QVERIFY(vocabularySet(phrases.value("multi-region-recording")).contains("region mode"));
    QVERIFY(!vocabularySet(phrases.value("multi-region-recording")).contains("partial screen"));

    QCOMPARE(FeatureSearchService::expansions("7Z"), (QStringList{"7-zip", "archiver", "zip"}));
    QCOMPARE(FeatureSearchService::expansions("nothing like it"), QStringList{});
    QCOMPARE(FeatureSearchService::expandedPhrases({"Multi-Screen", "multi screen"}),
             (QStringList{"multi screen", "multi display", "multi-display", "multiple displays"}));
  }
};

QUILLORA_TEST_MAIN(FeatureSearchVocabularyTest)
#include "test_feature_search_vocabulary.moc"
