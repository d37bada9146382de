// The entries the index makes from the real catalogue: articles, diagrams in code-point order,
// the related guides and what the settings change about them.
#include "platform/testing/test_registry.h"
#include "fixtures/search_rig.h"

#include <QSet>
#include <QTest>

namespace {

QStringList idsOfKind(const QList<FeatureSearchEntry>& entries, FeatureSearchResultKind kind) {
  QStringList ids;
  for (const FeatureSearchEntry& entry : entries)
    if (entry.resultKind == kind) ids << entry.id;
  return ids;
}

QuilloraFeatureItem indexItem(const char* id, std::optional<GuideWindowID> diagram = std::nullopt,
                              std::optional<QString> anchor = std::nullopt) {
  QuilloraFeatureItem item;
  item.id = QString::fromLatin1(id);
  item.title = QStringLiteral("Item ") + item.id;
  item.howItWorks = QStringLiteral("Uses AppCore and sc.");
  item.diagramGuideID = diagram;
  item.diagramAnchorId = anchor;
  return item;
}

}  // namespace

class FeatureSearchIndexTest : public QObject {
  Q_OBJECT
 private slots:
  void articlesFollowTheCatalogue() {
    SearchRig rig;
    const QList<FeatureSearchEntry> entries = rig.entries();
    int articles = 0;
    for (const QuilloraFeatureSection& section : rig.sections()) articles += int(section.items.size());
    QCOMPARE(idsOfKind(entries, FeatureSearchResultKind::article).size(), articles);
    QCOMPARE(entries.first().id, QStringLiteral("article.screenshots.screenshot-fullscreen"));

    const FeatureSearchEntry* web = findSearchEntry(entries, "article.screen-recording.quick-setup");
    QVERIFY(web);
    QCOMPARE(web->clusterId, QStringLiteral("setup"));
    QCOMPARE(web->catalogItemId, QStringLiteral("quick-setup"));
    QCOMPARE(web->diagramGuideID, GuideWindowID::featureNavRecordingDepth);
    QCOMPARE(web->diagramAnchorId, QStringLiteral("engineQuality"));
    QVERIFY(web->keywords.contains("workflow"));  // its extra keywords
    QVERIFY(web->keywords.contains("wand"));      // its phrases, expanded
    QVERIFY(web->keywords.contains("map"));       // the title of its diagram
    QCOMPARE(QSet<QString>(web->keywords.begin(), web->keywords.end()).size(), web->keywords.size());

    const FeatureSearchEntry* tree = findSearchEntry(entries, "article.screen-recording.engine-appcore");
    QVERIFY(tree);
    QVERIFY(!tree->keywords.contains("appcore"));
    QVERIFY(!tree->keywords.contains("sc"));
    for (const FeatureSearchEntry& entry : entries) {
      QVERIFY2(entry.snippet.size() <= 121, qPrintable(entry.id));
      for (const QString& keyword : entry.keywords) QVERIFY(keyword.size() >= 2 && keyword == keyword.toLower());
    }
  }

  void diagramsInCodePointOrder() {
    SearchRig rig(allDisplaysSearchSettings());
    const QStringList diagrams = idsOfKind(rig.entries(), FeatureSearchResultKind::diagram);
    QVERIFY2(diagrams.size() >= 6, qPrintable(diagrams.join(", ")));
    QStringList sorted = diagrams;
    std::sort(sorted.begin(), sorted.end());  // QString's operator< compares code points
    QCOMPARE(diagrams, sorted);
    QCOMPARE(diagrams.first(), QStringLiteral("diagram.allDisplaysAudio"));
    QVERIFY(diagrams.indexOf("diagram.featureNavAppBehavior") < diagrams.indexOf("diagram.featureNavAppearance"));

    const QList<FeatureSearchEntry> entries = rig.entries();
    const FeatureSearchEntry* audio = findSearchEntry(entries, "diagram.allDisplaysAudio");
    QCOMPARE(audio->diagramAnchorId, QStringLiteral("oneFileMode"));  // its first item's anchor
    QCOMPARE(audio->sectionTitle, QStringLiteral("Diagrams & Guides"));

    // One display: no toolkit audio route, so no all-displays guide.
    SearchRig single;
    QVERIFY(!idsOfKind(single.entries(), FeatureSearchResultKind::diagram).contains("diagram.allDisplaysAudio"));
  }

  void relatedGuidesFollowTheEngine() {
    SearchRig sc;
    QCOMPARE(idsOfKind(sc.entries(), FeatureSearchResultKind::relatedGuide),
             (QStringList{"relatedGuide.quickSetup", "relatedGuide.engineComparison", "relatedGuide.displayQualitySingle",
                          "relatedGuide.displayQualityMulti"}));
    const QList<FeatureSearchEntry> scEntries = sc.entries();
    const FeatureSearchEntry* quick = findSearchEntry(scEntries, "relatedGuide.quickSetup");
    QVERIFY(quick->keywords.contains("wand"));  // the expansions of "quick setup"
    QCOMPARE(quick->diagramAnchorId, std::nullopt);

    SearchRig camera(plainSearchSettings({{"RecordingEngine", "cameracore"}}));
    QVERIFY(!idsOfKind(camera.entries(), FeatureSearchResultKind::relatedGuide).contains("relatedGuide.quickSetup"));

    SearchRig all(allDisplaysSearchSettings());
    const QList<FeatureSearchEntry> entries = all.entries();
    QCOMPARE(idsOfKind(entries, FeatureSearchResultKind::relatedGuide).last(), QStringLiteral("relatedGuide.allDisplaysAudio"));
    const FeatureSearchEntry* route = findSearchEntry(entries, "relatedGuide.allDisplaysAudio");
    QVERIFY(route->keywords.contains("route"));
    QVERIFY(route->snippet.startsWith("When recording every display at once"));
    QCOMPARE(route->diagramAnchorId, QStringLiteral("intro"));
  }

  void entriesFromBareSections() {
    SearchRig rig;
    // Only the audio route points anywhere, and not at its guide: the guide is still offered,
    // under "Guides" and its first anchor; nothing points to the recording map, so no related
    // guides.
    QuilloraFeatureSection toolkit{"on-screen-toolkit", "On-Screen Toolkit", "", FeatureAccent::blue, "Summary",
                                   {indexItem("toolkit-all-displays-audio"),
                                    indexItem("toolkit-shot", GuideWindowID::toolkitComponents)}};
    const QList<FeatureSearchEntry> entries = FeatureSearchIndexBuilder::entries({toolkit}, *rig.settings);
    QCOMPARE(idsOfKind(entries, FeatureSearchResultKind::diagram),
             (QStringList{"diagram.allDisplaysAudio", "diagram.toolkitComponents"}));
    QCOMPARE(idsOfKind(entries, FeatureSearchResultKind::relatedGuide), QStringList{});
    const FeatureSearchEntry* audio = findSearchEntry(entries, "diagram.allDisplaysAudio");
    QVERIFY(audio->keywords.contains("guides"));
    QCOMPARE(audio->diagramAnchorId, QStringLiteral("intro"));
    QCOMPARE(findSearchEntry(entries, "diagram.toolkitComponents")->diagramAnchorId, QStringLiteral("intro"));

    // Another item pointing to the all-displays guide does not bring it without the route.
    toolkit.items = {indexItem("somewhere", GuideWindowID::allDisplaysAudio, QStringLiteral("x"))};
    QCOMPARE(idsOfKind(FeatureSearchIndexBuilder::entries({toolkit}, *rig.settings), FeatureSearchResultKind::diagram),
             QStringList{});
  }
};

QUILLORA_TEST_MAIN(FeatureSearchIndexTest)
#include "test_feature_search_index.moc"
