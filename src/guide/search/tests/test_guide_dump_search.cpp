// guide-dump --search as a tester drives it: several queries in one run over a settings tree.
#include "platform/testing/test_registry.h"
#include "platform/testing/test_build_paths.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

namespace {

QJsonArray dumpSearches(const QStringList& queries, int* exitCode) {
  QStringList arguments;
  for (const QString& query : queries) arguments << QStringLiteral("--search") << query;
  arguments << testBuildPath(GUIDE_GOLDEN_DIR "/plain-settings.json");
  QProcess process;
  process.start(testBuildPath(GUIDE_DUMP_PATH), arguments);
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished(5000);
    *exitCode = -1;
    return {};
  }
  *exitCode = process.exitCode();
  return QJsonDocument::fromJson(process.readAllStandardOutput()).array();
}

QJsonArray dumpedEntries(const QJsonObject& response) {
  QJsonArray entries;
  for (const QJsonValue& cluster : response.value("clusters").toArray())
    for (const QJsonValue& entry : cluster.toObject().value("entries").toArray()) entries.append(entry);
  return entries;
}

bool dumpHasEntry(const QJsonObject& response, const QString& id) {
  for (const QJsonValue& entry : dumpedEntries(response))
    if (entry.toObject().value("id").toString() == id) return true;
  return false;
}

}  // namespace

class GuideDumpSearchTest : public QObject {
  Q_OBJECT
 private slots:
  void answersEveryQueryInOrder() {
    int exitCode = 0;
    const QJsonArray responses =
        dumpSearches({"  Multi-Display  ", "-- ", "7z", "rec", "window", "dual monitors"}, &exitCode);
    QCOMPARE(exitCode, 0);
    QCOMPARE(responses.size(), 6);

    const QJsonObject multi = responses[0].toObject();
    QCOMPARE(multi.value("query").toString(), QStringLiteral("multi display"));
    QCOMPARE(multi.value("header").toString(), QStringLiteral("helpful"));

    const QJsonObject blank = responses[1].toObject();
    QCOMPARE(blank.value("header").toString(), QStringLiteral("noResults"));
    QCOMPARE(blank.value("query").toString(), QString());
    QVERIFY(blank.value("clusters").toArray().isEmpty());

    QVERIFY(dumpHasEntry(responses[2].toObject(), "article.built-in-tools.tool-archive"));

    for (const QJsonValue& value : dumpedEntries(responses[3].toObject())) {
      const QJsonObject entry = value.toObject();
      const bool startsWithRec = entry.value("title").toString().toLower().startsWith("rec");
      QCOMPARE(entry.value("tier").toString(), startsWithRec ? QStringLiteral("titlePrefix") : QStringLiteral("keyword"));
    }

    QCOMPARE(responses[4].toObject().value("header").toString(), QStringLiteral("disambiguation"));
    QVERIFY(dumpHasEntry(responses[5].toObject(), "article.screen-recording.display-setup"));
  }

  void searchWithoutQueryIsAnError() {
    QProcess process;
    process.start(testBuildPath(GUIDE_DUMP_PATH), {QStringLiteral("--search")});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 2);
    QVERIFY(process.readAllStandardOutput().isEmpty());
    QVERIFY(process.readAllStandardError().contains("--search needs a query"));
  }
};

QUILLORA_TEST_MAIN(GuideDumpSearchTest)
#include "test_guide_dump_search.moc"
