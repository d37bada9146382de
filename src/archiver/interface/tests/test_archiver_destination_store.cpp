#include "platform/testing/test_registry.h"
#include "archiver/interface/archiver_destination_store.h"

#include "platform/foundation/user_defaults.h"
#include "platform/foundation/uuid.h"
#include "platform/testing/test_environment.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest>

namespace {

QStringList destinationIDs(const ArchiverDestinationStore& store) {
  QStringList ids;
  for (const ArchiverDestination& destination : store.destinations()) ids.append(destination.id);
  return ids;
}

}  // namespace

class ArchiverDestinationStoreTest : public QObject {
  Q_OBJECT

 private slots:
  void firstStartListsTheUsersFolders_data() {
    QTest::addColumn<bool>("projects");
    QTest::newRow("with ~/Projects") << true;
    QTest::newRow("without") << false;
  }
  void firstStartListsTheUsersFolders() {
    QFETCH(bool, projects);
    TestEnvironment::IsolatedHome home;
    if (projects) QDir().mkpath(home.filePath("Projects"));
    auto defaults = UserDefaults::makeScratch();
    ArchiverDestinationStore store(*defaults);

    QStringList expected{"downloads", "desktop", "documents"};
    if (projects) expected << "projects";
    QCOMPARE(destinationIDs(store), expected);
    const ArchiverDestination& downloads = store.destinations().first();
    QCOMPARE(downloads, (ArchiverDestination{"downloads", "Downloads", home.filePath("Downloads"), true, "arrow.down.circle"}));
    QCOMPARE(store.destinations()[1].symbolName, QString("desktopcomputer"));
    QCOMPARE(store.destinations()[2].symbolName, QString("doc"));
    if (projects)
      QCOMPARE(store.destinations()[3], (ArchiverDestination{"projects", "Projects", home.filePath("Projects"), true, "folder"}));
    QCOMPARE(store.selectedDestinationID(), QString("downloads"));
    QCOMPARE(store.selectedExtractDestinationID(), QString("downloads"));
    QCOMPARE(defaults->storedType(ArchiverDestinationStore::destinationsKey), UserDefaults::Type::Data);
    QCOMPARE(defaults->stringValue(ArchiverDestinationStore::selectedDestinationKey), QString("downloads"));
    QCOMPARE(defaults->stringValue(ArchiverDestinationStore::selectedExtractDestinationKey), QString("downloads"));
    QCOMPARE(ArchiverDestination::decodeList(*defaults->dataValue(ArchiverDestinationStore::destinationsKey)),
             std::optional(store.destinations()));

    // A later Projects folder does not change a stored list.
    if (!projects) {
      QDir().mkpath(home.filePath("Projects"));
      ArchiverDestinationStore again(*defaults);
      QCOMPARE(destinationIDs(again), expected);
    }
  }

  void unusableStoredListsAreReplacedByTheBuiltIns_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("empty array") << QByteArray("[]");
    QTest::newRow("not JSON") << QByteArray("[{\"id\":");
    QTest::newRow("member missing")
        << QByteArray(R"([{"id":"x","label":"X","path":"/tmp","isBuiltIn":false}])");
    QTest::newRow("member of the wrong type")
        << QByteArray(R"([{"id":"x","label":"X","path":"/tmp","isBuiltIn":"no","symbolName":"folder"}])");
  }
  void unusableStoredListsAreReplacedByTheBuiltIns() {
    QFETCH(QByteArray, stored);
    TestEnvironment::IsolatedHome home;
    auto defaults = UserDefaults::makeScratch();
    defaults->set(ArchiverDestinationStore::destinationsKey, stored);
    ArchiverDestinationStore store(*defaults);
    QCOMPARE(destinationIDs(store), (QStringList{"downloads", "desktop", "documents"}));
    QCOMPARE(ArchiverDestination::decodeList(*defaults->dataValue(ArchiverDestinationStore::destinationsKey)),
             std::optional(store.destinations()));
  }

  void storedListAndSelectionsAreKept() {
    TestEnvironment::IsolatedHome home;
    auto defaults = UserDefaults::makeScratch();
    const QList<ArchiverDestination> list{{"A1", "Work", home.filePath("work"), false, "folder"},
                                          {"downloads", "Downloads", home.filePath("Downloads"), true, "arrow.down.circle"}};
    defaults->set(ArchiverDestinationStore::destinationsKey, ArchiverDestination::encodeList(list));
    defaults->set(ArchiverDestinationStore::selectedExtractDestinationKey, "no-such-id");
    ArchiverDestinationStore store(*defaults);
    QCOMPARE(store.destinations(), list);
    QCOMPARE(store.selectedDestinationID(), QString("A1"));       // absent: the first one
    QCOMPARE(store.selectedExtractDestinationID(), QString("no-such-id"));  // kept as stored
  }

  void addingFoldersSelectsThemPerMode() {
    TestEnvironment::IsolatedHome home;
    auto defaults = UserDefaults::makeScratch();
    ArchiverDestinationStore store(*defaults);
    QSignalSpy listChanged(&store, &ArchiverDestinationStore::destinationsChanged);
    QSignalSpy createChanged(&store, &ArchiverDestinationStore::selectedDestinationIDChanged);
    const QString folder = home.filePath("Exports");
    QDir().mkpath(folder);

    store.addCustomDestination(folder, ArchiverMode::extract);
    QCOMPARE(store.destinations().size(), 4);
    const ArchiverDestination added = store.destinations().last();
    QVERIFY(Uuid::isValid(added.id));
    QCOMPARE(added.id, added.id.toUpper());
    QCOMPARE(added.label, QString("Exports"));
    QCOMPARE(added.path, folder);
    QVERIFY(!added.isBuiltIn);
    QCOMPARE(added.symbolName, QString("folder"));
    QCOMPARE(store.selectedExtractDestinationID(), added.id);
    QCOMPARE(store.selectedDestinationID(), QString("downloads"));
    QCOMPARE(createChanged.count(), 0);
    QCOMPARE(listChanged.count(), 1);
    QCOMPARE(ArchiverDestination::decodeList(*defaults->dataValue(ArchiverDestinationStore::destinationsKey))->size(), 4);

    // The same folder again: selected for creating, not added twice.
    store.addCustomDestination(folder, ArchiverMode::create);
    QCOMPARE(store.destinations().size(), 4);
    QCOMPARE(store.selectedDestinationID(), added.id);
    QCOMPARE(defaults->stringValue(ArchiverDestinationStore::selectedDestinationKey), added.id);
    QCOMPARE(listChanged.count(), 1);
  }

  void foldersResolveWithFallbacks() {
    TestEnvironment::IsolatedHome home;
    auto defaults = UserDefaults::makeScratch();
    QDir().mkpath(home.filePath("Downloads"));
    QDir().mkpath(home.filePath("Gone"));
    QDir().mkpath(home.filePath("Spaced"));
    const QList<ArchiverDestination> list{
        {"downloads", "Downloads", home.filePath("Downloads"), true, "arrow.down.circle"},
        {"gone", "Gone", home.filePath("Gone"), false, "folder"},
        {"spaced", "Spaced", home.filePath("Spaced") + "  \n", false, "folder"}};
    defaults->set(ArchiverDestinationStore::destinationsKey, ArchiverDestination::encodeList(list));
    ArchiverDestinationStore store(*defaults);
    QCOMPARE(store.url("gone"), std::optional(home.filePath("Gone")));
    QCOMPARE(store.url("spaced"), std::optional(home.filePath("Spaced")));
    QDir(home.filePath("Gone")).removeRecursively();
    QCOMPARE(store.url("gone"), std::optional(home.filePath("Downloads")));
    QCOMPARE(store.url("unknown"), std::optional(home.filePath("Downloads")));
    QDir(home.filePath("Downloads")).removeRecursively();
    QCOMPARE(store.url("gone"), std::optional<QString>());
    QCOMPARE(store.url("spaced"), std::optional(home.filePath("Spaced")));
  }
};

QUILLORA_TEST_MAIN(ArchiverDestinationStoreTest)
#include "test_archiver_destination_store.moc"
