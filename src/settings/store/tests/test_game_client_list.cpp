// Recognised game clients: adding launchers and game windows, removing, and reading a stored
// list that is partly or wholly unreadable without losing the user's entries.

#include "platform/testing/test_registry.h"
#include "fixtures/settings_fixture.h"

#include "platform/testing/log_capture.h"
#include "settings/store/game_client_list.h"

#include <QTest>

namespace {

const QString kKey = QStringLiteral("UserRecognizedGameClients");

QByteArray entryJson(const char* id, const char* role, const char* owner = "") {
  return QByteArray("{\"id\":\"") + id + "\",\"ownerName\":\"" + owner + "\",\"enableChildProcesses\":true,\"role\":\"" +
         role + "\"}";
}

const char* const kIdA = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
const char* const kIdB = "7F9619FF-8B86-D011-B42D-00C04FC964FF";

}  // namespace

class GameClientListTest : public QObject {
  Q_OBJECT

 private slots:
  void launchersAreTrimmedAndUnique() {
    SettingsFixture f;
    auto settings = f.create();
    addUserRecognizedGameClient(*settings, QStringLiteral("com.example.shared"), QStringLiteral("Shared"), std::nullopt);
    f.clearPosted();

    addUserRecognizedGameLauncher(*settings, QStringLiteral("  com.example.launcher \n"));
    QCOMPARE(f.posted, (QStringList{QStringLiteral("UserRecognizedGameClientsChanged"), QStringLiteral("AppSettingsChanged")}));
    auto entries = userRecognizedGameClients(*settings);
    QCOMPARE(entries.size(), 2);
    const auto& launcher = entries.last();
    QCOMPARE(launcher.bundleID, std::optional<QString>(QStringLiteral("com.example.launcher")));
    QCOMPARE(launcher.role, UserRecognizedGameClientRole::launcher);
    QCOMPARE(launcher.ownerName, QString());
    QCOMPARE(launcher.label, std::nullopt);
    QVERIFY(launcher.enableChildProcesses);
    QVERIFY(!QUuid::fromString(launcher.id).isNull());
    QCOMPARE(launcher.id, launcher.id.toUpper());

    f.clearPosted();
    addUserRecognizedGameLauncher(*settings, QStringLiteral("com.example.launcher"));
    addUserRecognizedGameLauncher(*settings, QStringLiteral("com.example.shared"));  // a game window has it
    addUserRecognizedGameLauncher(*settings, QStringLiteral("   "));
    QVERIFY(f.posted.isEmpty());
    QCOMPARE(userRecognizedGameClients(*settings).size(), 2);
    addUserRecognizedGameLauncher(*settings, QStringLiteral("COM.EXAMPLE.LAUNCHER"));  // identifiers are exact
    QCOMPARE(userRecognizedGameClients(*settings).size(), 3);
  }

  void gameWindowsMatchOwnerIgnoringCaseAndIdentifierExactly() {
    SettingsFixture f;
    auto settings = f.create();
    addUserRecognizedGameClient(*settings, std::nullopt, QStringLiteral("Game"), QStringLiteral(" My label "));
    addUserRecognizedGameClient(*settings, QStringLiteral("  "), QStringLiteral(" GAME "), std::nullopt);
    addUserRecognizedGameClient(*settings, QStringLiteral("org.game"), QStringLiteral("GAME"), std::nullopt);
    addUserRecognizedGameClient(*settings, QStringLiteral(""), QStringLiteral("   "), std::nullopt);
    const auto entries = userRecognizedGameClients(*settings);
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[0].ownerName, QStringLiteral("Game"));
    QCOMPARE(entries[0].bundleID, std::nullopt);
    QCOMPARE(entries[0].label, std::optional<QString>(QStringLiteral(" My label ")));
    QCOMPARE(entries[0].role, UserRecognizedGameClientRole::gameWindow);
    QVERIFY(!entries[0].enableChildProcesses);
    QCOMPARE(entries[1].bundleID, std::optional<QString>(QStringLiteral("org.game")));
  }

  void removingStoresAndAnnouncesEvenWithoutAMatch() {
    SettingsFixture f;
    auto settings = f.create();
    addUserRecognizedGameLauncher(*settings, QStringLiteral("a"));
    addUserRecognizedGameLauncher(*settings, QStringLiteral("b"));
    addUserRecognizedGameLauncher(*settings, QStringLiteral("c"));
    const auto entries = userRecognizedGameClients(*settings);

    f.clearPosted();
    removeUserRecognizedGameClient(*settings, QStringLiteral("00000000-0000-0000-0000-000000000001"));
    QCOMPARE(userRecognizedGameClients(*settings), entries);
    QCOMPARE(f.writtenKeys, QStringList{kKey});
    QCOMPARE(f.posted, (QStringList{QStringLiteral("UserRecognizedGameClientsChanged"), QStringLiteral("AppSettingsChanged")}));

    removeUserRecognizedGameClient(*settings, entries[1].id);
    QCOMPARE(userRecognizedGameClients(*settings), (QList<UserRecognizedGameClientEntry>{entries[0], entries[2]}));
    // The stored list reads back the same after a relaunch.
    auto relaunched = f.create();
    QCOMPARE(userRecognizedGameClients(*relaunched), (QList<UserRecognizedGameClientEntry>{entries[0], entries[2]}));
  }

  void unreadableStoredEntriesDoNotCostTheOthers_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QStringList>("keptIDs");
    QTest::addColumn<int>("logged");
    QTest::newRow("unknown role among valid entries")
        << "[" + entryJson(kIdA, "launcher") + "," + entryJson("8F9619FF-8B86-D011-B42D-00C04FC964FF", "console") +
               "," + entryJson(kIdB, "gameWindow", "Game") + "]"
        << QStringList{kIdA, kIdB} << 1;
    QTest::newRow("entry without an id, and one that is no object")
        << "[" + entryJson("", "launcher") + ",17," + entryJson(kIdB, "launcher") + "]" << QStringList{kIdB} << 2;
    QTest::newRow("not JSON at all") << QByteArray("[{\"id\": broken") << QStringList() << 1;
  }

  void unreadableStoredEntriesDoNotCostTheOthers() {
    QFETCH(QByteArray, stored);
    QFETCH(QStringList, keptIDs);
    QFETCH(int, logged);
    SettingsFixture f;
    f.defaults->set(kKey, stored);
    LogCapture log;
    auto settings = f.create();
    QStringList ids;
    for (const auto& e : userRecognizedGameClients(*settings)) ids << e.id;
    QCOMPARE(ids, keptIDs);
    QCOMPARE(log.count(QStringLiteral("UserRecognizedGameClients")), logged);
    // Left as it was until the user changes the list.
    QCOMPARE(f.stored(kKey), QVariant(stored));
    addUserRecognizedGameLauncher(*settings, QStringLiteral("org.new"));
    QCOMPARE(userRecognizedGameClients(*settings).size(), keptIDs.size() + 1);
    QCOMPARE(UserRecognizedGameClientEntry::decodeAll(f.stored(kKey).toByteArray()).size(), keptIDs.size() + 1);
  }

  void olderBundleIdentifierListBecomesLaunchers() {
    SettingsFixture f;
    f.defaults->set(QStringLiteral("UserRecognizedGameBundleIDs"), QStringList{QStringLiteral(" org.a "), QStringLiteral("org.b")});
    LogCapture log;
    auto settings = f.create();
    const auto entries = userRecognizedGameClients(*settings);
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[0].bundleID, std::optional<QString>(QStringLiteral("org.a")));
    QCOMPARE(entries[1].bundleID, std::optional<QString>(QStringLiteral("org.b")));
    for (const auto& e : entries) {
      QCOMPARE(e.role, UserRecognizedGameClientRole::launcher);
      QVERIFY(e.enableChildProcesses);
      QCOMPARE(e.ownerName, QString());
    }
    QVERIFY(!f.defaults->hasStoredValue(QStringLiteral("UserRecognizedGameBundleIDs")));
    QCOMPARE(UserRecognizedGameClientEntry::decodeAll(f.stored(kKey).toByteArray()), entries);
    QCOMPARE(log.count(QStringLiteral("🎮 Migrated 2 legacy UserRecognizedGameBundleIDs to UserRecognizedGameClients")), 1);
    QCOMPARE(log.count(QStringLiteral("Migrated")), 1);
  }

  void migrationKeepsBlankIdentifiersAndNeverOverwritesTheNewList() {
    {
      SettingsFixture f;
      f.defaults->set(QStringLiteral("UserRecognizedGameBundleIDs"), QStringList{QStringLiteral("  "), QStringLiteral("org.a")});
      auto settings = f.create();
      const auto entries = userRecognizedGameClients(*settings);
      QCOMPARE(entries.size(), 2);
      QCOMPARE(entries[0].bundleID, std::nullopt);
      QCOMPARE(entries[0].displayName(), QStringLiteral("Game client"));
    }
    {
      SettingsFixture f;
      const QByteArray stored = "[" + entryJson(kIdA, "launcher") + "]";
      f.defaults->set(kKey, stored);
      f.defaults->set(QStringLiteral("UserRecognizedGameBundleIDs"), QStringList{QStringLiteral("org.a")});
      LogCapture log;
      auto settings = f.create();
      QCOMPARE(userRecognizedGameClients(*settings).size(), 1);
      QVERIFY(f.defaults->hasStoredValue(QStringLiteral("UserRecognizedGameBundleIDs")));
      QCOMPARE(log.count(QStringLiteral("Migrated")), 0);
    }
  }

  void elementsReadWithDefaultsAndTrimming() {
    const QByteArray stored = QByteArray("[{\"id\":\"") + kIdA +
                              "\",\"ownerName\":\"  Owner \",\"bundleID\":\"   \",\"label\":\" L \"},"
                              "{\"id\":\"" + kIdB + "\",\"ownerName\":\"\",\"bundleID\":\" org.x \",\"role\":\"boss\"}]";
    LogCapture log;
    const auto entries = UserRecognizedGameClientEntry::decodeAll(stored);
    QCOMPARE(entries.size(), 1);  // the "boss" costs only itself
    QCOMPARE(log.count(QStringLiteral("UserRecognizedGameClients")), 1);
    const auto& e = entries.first();
    QCOMPARE(e.role, UserRecognizedGameClientRole::launcher);
    QVERIFY(e.enableChildProcesses);
    QCOMPARE(e.ownerName, QStringLiteral("Owner"));
    QCOMPARE(e.bundleID, std::nullopt);
    QCOMPARE(e.label, std::optional<QString>(QStringLiteral(" L ")));
    QCOMPARE(e.displayName(), QStringLiteral(" L "));

    // Saving leaves absent optionals out.
    UserRecognizedGameClientEntry bare{QString::fromLatin1(kIdB), std::nullopt, QString(), std::nullopt, false,
                                       UserRecognizedGameClientRole::gameWindow};
    const QByteArray saved = UserRecognizedGameClientEntry::encodeAll({bare});
    QVERIFY(!saved.contains("bundleID"));
    QVERIFY(!saved.contains("label"));
    bare.bundleID = QStringLiteral("org.y");
    QCOMPARE(bare.displayName(), QStringLiteral("org.y"));
    QCOMPARE(UserRecognizedGameClientEntry::bundleIDSet({bare, e}), QSet<QString>{QStringLiteral("org.y")});
  }
};

QUILLORA_TEST_MAIN(GameClientListTest)
#include "test_game_client_list.moc"
