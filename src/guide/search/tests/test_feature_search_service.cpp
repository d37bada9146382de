// Queries as the features guide sends them: cleaning, tiers, expansions, clusters and their
// order, the header, and input no one should type but someone will.
#include "platform/testing/test_registry.h"
#include "guide/search/feature_search_scoring.h"
#include "hotkeys/feature_search_text.h"
#include "fixtures/search_rig.h"

#include <QTest>

namespace {

// A fixed list of entries, counting how often it is asked.
class FixedSearchIndex : public FeatureSearchIndexing {
 public:
  explicit FixedSearchIndex(QList<FeatureSearchEntry> entries) : m_entries(std::move(entries)) {}
  QList<FeatureSearchEntry> entries(const AppSettings&) const override {
    ++calls;
    return m_entries;
  }
  mutable int calls = 0;

 private:
  QList<FeatureSearchEntry> m_entries;
};

FeatureSearchEntry serviceEntry(const QString& id, const QString& title, const QString& cluster,
                                const QStringList& keywords = {}, const QString& snippet = {}) {
  FeatureSearchEntry entry;
  entry.id = id;
  entry.title = title;
  entry.clusterId = cluster;
  entry.keywords = keywords;
  entry.snippet = snippet;
  entry.sectionTitle = QStringLiteral("Section of ") + id;
  return entry;
}

FeatureSearchScoring::Tier tierOf(const FeatureSearchEntry& entry, const QString& query) {
  const auto scored = FeatureSearchScoring::score(entry, query);
  return scored ? scored->tier : FeatureSearchScoring::Tier::none;
}

}  // namespace

class FeatureSearchServiceTest : public QObject {
  Q_OBJECT
 private slots:
  void cleansTheQuery() {
    SearchRig rig;
    const FeatureSearchResponse response = rig.search("  Multi-Display  ");
    QCOMPARE(response.query, QStringLiteral("multi display"));
    QCOMPARE(response.header, FeatureSearchResponseHeader::helpful);
    QVERIFY(responseEntryIds(response).contains("article.screen-recording.display-setup"));

    auto index = std::make_shared<FixedSearchIndex>(QList<FeatureSearchEntry>{serviceEntry("a", "Anything", "general")});
    const FeatureSearchService service(index);
    for (const char* blank : {"-- ", "   ", ""}) {
      const FeatureSearchResponse none = service.search(QString::fromLatin1(blank), *rig.settings);
      QCOMPARE(none.header, FeatureSearchResponseHeader::noResults);
      QCOMPARE(none.query, QString());
      QVERIFY(none.clusters.isEmpty());
    }
    QCOMPARE(index->calls, 0);  // nothing to look for: the index is not even built
  }

  void tiers_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("keywords");
    QTest::addColumn<QString>("snippet");
    QTest::addColumn<int>("tier");
    using FeatureSearchScoring::Tier;
    const QString mic = QStringLiteral("Record Microphone");
    QTest::newRow("whole title") << mic << "Record  Microphone" << QStringList{} << "" << int(Tier::titleExact);
    QTest::newRow("start of the title") << mic << "rec" << QStringList{} << "" << int(Tier::titlePrefix);
    QTest::newRow("title words, any order") << mic << "microphone record" << QStringList{} << "" << int(Tier::titlePrefix);
    QTest::newRow("a keyword word") << mic << "voice" << QStringList{"voice"} << "" << int(Tier::keyword);
    QTest::newRow("title and keyword words") << mic << "record voice" << QStringList{"voice"} << "" << int(Tier::keyword);
    QTest::newRow("begins a longer keyword word") << mic << "narr" << QStringList{"narration"} << "" << int(Tier::keyword);
    QTest::newRow("only in the snippet; whole word wins over beginning")
        << mic << "default" << QStringList{"defaults"} << "The default input." << int(Tier::snippetToken);
    QTest::newRow("snippet words are no beginnings") << mic << "inp" << QStringList{} << "The default input." << int(Tier::none);
    QTest::newRow("short words need the title") << mic << "mi" << QStringList{"mic"} << "" << int(Tier::none);
    QTest::newRow("an engine name left out of keywords counts in the title")
        << "Uses AppCore Audio" << "appcore" << QStringList{} << "" << int(Tier::titlePrefix);
    QTest::newRow("no match") << mic << "camera" << QStringList{"voice"} << "Speak." << int(Tier::none);
  }
  void tiers() {
    QFETCH(QString, title);
    QFETCH(QString, query);
    QFETCH(QStringList, keywords);
    QFETCH(QString, snippet);
    QFETCH(int, tier);
    const FeatureSearchEntry entry = serviceEntry("e", title, "audio", keywords, snippet);
    QCOMPARE(int(tierOf(entry, normalizedSearchText(query))), tier);
  }

  void shortQueriesWidenThroughExpansions() {
    SearchRig rig;
    const FeatureSearchResponse response = rig.search("7z");
    QCOMPARE(response.header, FeatureSearchResponseHeader::helpful);
    const QStringList ids = responseEntryIds(response);
    QVERIFY(ids.contains("article.built-in-tools.tool-archive"));
    QList<FeatureSearchEntry> all = rig.entries();
    for (const QString& id : ids) {
      const FeatureSearchEntry* entry = findSearchEntry(all, id);
      QVERIFY2(entry->keywords.contains("zip") || entry->keywords.contains("archiver") || entry->title.contains("7"),
               qPrintable(id));
    }

    // "dual monitors" is also tried as "multi display", "multiple displays", "all displays".
    auto index = std::make_shared<FixedSearchIndex>(QList<FeatureSearchEntry>{
        serviceEntry("display", "Display Setup", "setup", {"multi", "display"}),
        serviceEntry("other", "Something Else", "setup", {"monitor"})});
    const FeatureSearchResponse dual = FeatureSearchService(index).search("Dual Monitors", *rig.settings);
    QCOMPARE(responseEntryIds(dual), QStringList{"display"});
    QVERIFY(responseEntryIds(rig.search("dual monitors")).contains("article.screen-recording.display-setup"));
  }

  void recFindsTitlesThenLongerWords() {
    SearchRig rig;
    const FeatureSearchResponse response = rig.search("rec");
    const QList<FeatureSearchEntry> all = rig.entries();
    bool sawPrefix = false, sawKeyword = false;
    for (const QString& id : responseEntryIds(response)) {
      const FeatureSearchEntry* entry = findSearchEntry(all, id);
      const FeatureSearchScoring::Tier tier = tierOf(*entry, "rec");
      if (normalizedSearchText(entry->title).startsWith("rec")) {
        QCOMPARE(int(tier), int(FeatureSearchScoring::Tier::titlePrefix));
        sawPrefix = true;
      } else {
        QCOMPARE(int(tier), int(FeatureSearchScoring::Tier::keyword));
        sawKeyword = true;
      }
    }
    QVERIFY(sawPrefix && sawKeyword);
  }

  void ambiguousWordsAskWhichIsMeant() {
    SearchRig rig;
    const auto search = [&rig](QList<FeatureSearchEntry> entries, const QString& query) {
      return FeatureSearchService(std::make_shared<FixedSearchIndex>(std::move(entries))).search(query, *rig.settings);
    };
    const FeatureSearchEntry windowTitle = serviceEntry("a", "Window Recording", "window-region");
    const FeatureSearchEntry windowKeyword = serviceEntry("b", "Highlight", "appearance", {"window"});
    const FeatureSearchEntry windowSnippet = serviceEntry("c", "Picker", "screenshots", {}, "Pick a window.");
    QCOMPARE(search({windowTitle, windowKeyword}, "Window").header, FeatureSearchResponseHeader::disambiguation);
    QCOMPARE(search({windowTitle, windowSnippet}, "window").header, FeatureSearchResponseHeader::helpful);
    QCOMPARE(search({windowTitle, windowKeyword}, "recording").header, FeatureSearchResponseHeader::helpful);
    QCOMPARE(rig.search("window").header, FeatureSearchResponseHeader::disambiguation);
  }

  void clustersAndEntriesInOrder() {
    SearchRig rig;
    const FeatureSearchResponse response = FeatureSearchService(std::make_shared<FixedSearchIndex>(QList<FeatureSearchEntry>{
        serviceEntry("zoom", "Zoom", "built-in-tools", {"tool"}),
        serviceEntry("archive", "archive", "built-in-tools", {"tool"}),
        serviceEntry("exact", "Tool", "unknown-cluster"),
        serviceEntry("snippet", "Other", "appearance", {}, "A tool."),
        serviceEntry("keyword", "Another", "support", {"tools", "tool"})})).search("tool", *rig.settings);
    // Best score first; among equals, case-insensitive title order ("archive" before "Zoom").
    QCOMPARE(response.clusters.size(), 4);
    QCOMPARE(response.clusters[0].id, QStringLiteral("unknown-cluster"));
    QCOMPARE(response.clusters[0].title, QStringLiteral("Section of exact"));  // no row: the best entry's section
    QCOMPARE(response.clusters[1].title, QStringLiteral("Built-in tools"));
    QCOMPARE(response.clusters[2].title, QStringLiteral("Support"));
    QCOMPARE(response.clusters[3].title, QStringLiteral("Appearance"));
    QCOMPARE(responseEntryIds(FeatureSearchResponse{{}, {response.clusters[1]}, {}}), (QStringList{"archive", "zoom"}));
  }

  void oddInputStillAnswers_data() {
    QTest::addColumn<QString>("query");
    QTest::newRow("10,000 characters") << QStringLiteral("screen recording ").repeated(589).left(10000);
    QTest::newRow("punctuation only") << QStringLiteral("?!.,;:()[]{}&→…");
    QTest::newRow("emoji only") << QString::fromUtf8("🎥🎙️📸");
    QTest::newRow("one letter") << QStringLiteral("z");
  }
  void oddInputStillAnswers() {
    QFETCH(QString, query);
    SearchRig rig;
    const FeatureSearchResponse response = rig.search(query);
    QCOMPARE(response.query, normalizedSearchText(query));
    QCOMPARE(response.header == FeatureSearchResponseHeader::noResults, response.clusters.isEmpty());
  }
};

QUILLORA_TEST_MAIN(FeatureSearchServiceTest)
#include "test_feature_search_service.moc"
