// The binding table: factory rows, storage, printable forms, key mapping and conflicts.
#include "platform/testing/test_registry.h"
#include "fixtures/hotkey_test_fixture.h"

#include "platform/testing/log_capture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

HotkeyConfig binding(const QString& key, const QStringList& modifiers, const QString& action = {},
                     const QString& name = {}) {
  return HotkeyConfig{key, modifiers, action, name};
}

const QStringList cmdShift{QStringLiteral("command"), QStringLiteral("shift")};

}  // namespace

class HotkeyTableTest : public QObject {
  Q_OBJECT

 private slots:
  void freshConfigurationSavesTheFactoryTable() {
    LogCapture log;
    HotkeyFixture f;
    int posted = 0;
    f.center.addObserver(QStringLiteral("QuilloraHotkeysDidChange"), [&](const Notification&) { ++posted; });
    auto& m = f.make();
    // The constructor loaded before the observer above could see it; load again as start-up does.
    posted = 0;
    f.defaults->remove(QStringLiteral("CustomHotkeys"));
    log.clear();
    m.loadHotkeys();

    QCOMPARE(m.hotkeys().size(), 26);
    QCOMPARE(m.hotkeys(), HotkeyManager::defaultHotkeys());
    int withKey = 0;
    for (const auto& c : m.hotkeys()) withKey += c.key.isEmpty() ? 0 : 1;
    QCOMPARE(withKey, 24);
    QVERIFY(!m.hotkeys().contains(QStringLiteral("screenshot_multi_window")));
    QCOMPARE(posted, 1);
    QVERIFY(log.containsInOrder({QStringLiteral("📥 HotkeyManager: Loading hotkeys from UserDefaults"),
                                 QStringLiteral("📥 HotkeyManager: No saved hotkeys found, loading defaults"),
                                 QStringLiteral("💾 HotkeyManager: Successfully saved 26 hotkeys"),
                                 QStringLiteral("📥 HotkeyManager: Saved 26 default hotkeys to UserDefaults")}));

    const QJsonObject stored = QJsonDocument::fromJson(f.storedJson()).object();
    QCOMPARE(stored.size(), 26);
    QCOMPARE(stored.value(QLatin1String("cancel_selection")).toObject(),
             QJsonDocument::fromJson(R"({"key":".","modifiers":["command"],"action":"cancel_selection",)"
                                     R"("displayName":"Cancel Selection"})")
                 .object());
  }

  void unreadableStoredTableIsReplaced_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("not JSON") << QByteArray("{\"camera_toggle\":");
    QTest::newRow("not an object") << QByteArray("[1,2]");
    QTest::newRow("binding not an object") << QByteArray(R"({"camera_toggle":"c"})");
    QTest::newRow("binding lacks displayName")
        << QByteArray(R"({"camera_toggle":{"key":"c","modifiers":["command"],"action":"camera_toggle"},)"
                      R"("recording_toggle":{"key":"r","modifiers":[],"action":"recording_toggle","displayName":"R"}})");
    QTest::newRow("modifier not a string")
        << QByteArray(R"({"camera_toggle":{"key":"c","modifiers":[1],"action":"camera_toggle","displayName":"C"}})");
  }

  void unreadableStoredTableIsReplaced() {
    QFETCH(QByteArray, stored);
    LogCapture log;
    HotkeyFixture f;
    f.storeJson(stored);
    auto& m = f.make();
    QCOMPARE(m.hotkeys(), HotkeyManager::defaultHotkeys());
    QVERIFY(log.hasLine(QStringLiteral("📥 HotkeyManager: No saved hotkeys found, loading defaults")));
    QCOMPARE(QJsonDocument::fromJson(f.storedJson()).object().size(), 26);
  }

  void loadingCorrectsAndCompletesTheStoredTable() {
    HotkeyFixture f;
    HotkeyTable table = HotkeyManager::defaultHotkeys();
    table.remove(QStringLiteral("camera_toggle"));
    table[QStringLiteral("cancel_selection")] = binding(QStringLiteral("escape"), {}, QStringLiteral("cancel_selection"),
                                                        QStringLiteral("Cancel Selection"));
    table[QStringLiteral("screenshot_scrolling")] = binding(QStringLiteral("s"), cmdShift, QStringLiteral("screenshot_scrolling"),
                                                            QStringLiteral("Scrolling"));
    table[QStringLiteral("recording_toggle_sc")] = binding(QStringLiteral("x"), cmdShift, QStringLiteral("recording_toggle_sc"),
                                                           QStringLiteral("Old"));
    QJsonObject root;
    for (auto it = table.cbegin(); it != table.cend(); ++it) root.insert(it.key(), it->toJson());
    f.storeJson(QJsonDocument(root).toJson());

    LogCapture log;
    auto& m = f.make();
    QVERIFY(log.hasLine(QStringLiteral(
        "📥 HotkeyManager: Removed retired \u201Cscreenshot_scrolling\u201D shortcut from saved preferences")));
    QVERIFY(log.hasLine(
        QStringLiteral("📥 HotkeyManager: Migrated factory Escape \u201Ccancel_selection\u201D binding to Super+.")));
    QVERIFY(log.hasLine(QStringLiteral("📥 HotkeyManager: Added 1 new default hotkey(s) to saved preferences")));
    QVERIFY(log.hasLine(QStringLiteral("📥 HotkeyManager: Loaded 27 saved hotkeys from UserDefaults")));
    QCOMPARE(m.hotkeys().value(QStringLiteral("camera_toggle")).displayString(), QStringLiteral("Shift+Super+C"));
    QCOMPARE(m.hotkeys().value(QStringLiteral("cancel_selection")).key, QStringLiteral("."));
    QVERIFY(!m.hotkeys().contains(QStringLiteral("screenshot_scrolling")));
    // An identifier this version does not know is kept (the dispatcher refuses it).
    QVERIFY(m.hotkeys().contains(QStringLiteral("recording_toggle_sc")));
    const QJsonObject saved = QJsonDocument::fromJson(f.storedJson()).object();
    QVERIFY(!saved.contains(QLatin1String("screenshot_scrolling")));
    QVERIFY(saved.contains(QLatin1String("recording_toggle_sc")));
  }

  void onlyARetiredMemberStillSavesAndEscapeWithAModifierStays() {
    HotkeyFixture f;
    HotkeyTable table = HotkeyManager::defaultHotkeys();
    table[QStringLiteral("cancel_selection")].key = QStringLiteral("escape");
    table[QStringLiteral("cancel_selection")].modifiers = {QStringLiteral("control")};
    table[QStringLiteral("show_video_converter")] = binding(QStringLiteral("v"), cmdShift, QStringLiteral("show_video_converter"), QStringLiteral("V"));
    QJsonObject root;
    for (auto it = table.cbegin(); it != table.cend(); ++it) root.insert(it.key(), it->toJson());
    f.storeJson(QJsonDocument(root).toJson());
    LogCapture log;
    auto& m = f.make();
    QVERIFY(log.hasLine(QStringLiteral("📥 HotkeyManager: Added 0 new default hotkey(s) to saved preferences")));
    QVERIFY(!log.contains(QStringLiteral("Migrated")));
    QCOMPARE(m.shortcutDisplayString(QStringLiteral("cancel_selection")), QStringLiteral("Ctrl+ESCAPE"));
  }

  void aClearedShortcutStaysClearedAcrossLaunches() {
    HotkeyFixture f;
    f.make().removeHotkey(QStringLiteral("camera_toggle"));
    f.make().clearAllHotkeys();  // a second launch, then everything cleared
    auto& m = f.make();          // and a third launch
    QCOMPARE(m.hotkeys().size(), 26);
    for (const auto& c : m.hotkeys()) QVERIFY2(c.key.isEmpty(), qPrintable(c.action));
    QCOMPARE(m.mergeMissingDefaults(), 0);
    QCOMPARE(m.hotkeys().value(QStringLiteral("camera_toggle")).displayName, QStringLiteral("Toggle Camera"));
    QCOMPARE(m.savedShortcutDisplayString(QStringLiteral("camera_toggle")), std::nullopt);
    // A cleared action shows that it has no shortcut, not the factory one it no longer has.
    QCOMPARE(m.shortcutDisplayString(QStringLiteral("camera_toggle")), QString());
  }

  void printableForms_data() {
    QTest::addColumn<QStringList>("modifiers");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("shown");
    QTest::newRow("order of words ignored") << QStringList{"shift", "command"} << "4" << "Shift+Super+4";
    QTest::newRow("all four") << QStringList{"command", "option", "control", "shift"} << "m" << "Ctrl+Alt+Shift+Super+M";
    QTest::newRow("unknown word ignored") << QStringList{"command", "function"} << "k" << "Super+K";
    QTest::newRow("named key") << QStringList{"command"} << "space" << "Super+SPACE";
    QTest::newRow("bare key") << QStringList{} << "escape" << "ESCAPE";
    QTest::newRow("nothing") << QStringList{} << "" << "";
  }

  void printableForms() {
    QFETCH(QStringList, modifiers);
    QFETCH(QString, key);
    QFETCH(QString, shown);
    QCOMPARE(binding(key, modifiers).displayString(), shown);
  }

  void keyMapping() {
    QCOMPARE(hotKeyKey(QStringLiteral("N")), hotKeyKey(QStringLiteral("n")));
    QCOMPARE(hotKeyKey(QStringLiteral("n")), std::optional<quint32>(0x6e));
    QCOMPARE(hotKeyKey(QStringLiteral("Enter")), std::optional<quint32>(0xff0d));
    QCOMPARE(hotKeyKey(QStringLiteral("f12")), std::optional<quint32>(0xffc9));
    QCOMPARE(hotKeyKey(QStringLiteral("\\")), std::optional<quint32>(0x5c));
    for (const char* unknown : {"return", "f13", "\u238B", "", "key123", "+"})
      QVERIFY2(!hotKeyKey(QString::fromUtf8(unknown)), unknown);
    // Every name the mapping knows comes back from its keysym, so a recorded key is registrable.
    for (const char* name : {"a", "z", "0", "9", ",", ".", "/", ";", "=", "-", "[", "]", "\\", "'", "`", "space", "tab",
                             "enter", "delete", "escape", "f1", "f12"})
      QCOMPARE(hotKeyKeyName(*hotKeyKey(QString::fromLatin1(name))), std::optional<QString>(QString::fromLatin1(name)));
    QCOMPARE(hotKeyKeyName(0x4b), std::optional<QString>(QStringLiteral("k")));  // shifted letter keysym

    QCOMPARE(HotkeyConfig::menuKeyEquivalent(QStringLiteral(",")), std::optional<QString>(QStringLiteral(",")));
    QCOMPARE(HotkeyConfig::menuKeyEquivalent(QStringLiteral("N")), std::optional<QString>(QStringLiteral("N")));
    QCOMPARE(HotkeyConfig::menuKeyEquivalent(QStringLiteral("space")), std::nullopt);
  }

  void shortcutLookups() {
    HotkeyFixture f;
    auto& m = f.make();
    QCOMPARE(m.shortcutDisplayString(QStringLiteral("show_settings_windows_manager")), QString());
    QCOMPARE(m.shortcutDisplayString(QStringLiteral("screenshot_selection")), QStringLiteral("Shift+Super+4"));
    QCOMPARE(m.multiWindowCompanionShortcut(), std::optional<QString>(QStringLiteral("Alt+Shift+Super+5")));

    HotkeyTable t = m.hotkeys();
    t.remove(QStringLiteral("camera_toggle"));
    t[QStringLiteral("screenshot_window")].modifiers = {QStringLiteral("option"), QStringLiteral("command"), QStringLiteral("shift")};
    m.setHotkeys(t);
    QCOMPARE(m.shortcutDisplayString(QStringLiteral("camera_toggle")), QStringLiteral("Shift+Super+C"));  // factory
    QCOMPARE(m.savedShortcutDisplayString(QStringLiteral("camera_toggle")), std::nullopt);
    QCOMPARE(m.multiWindowCompanionShortcut(), std::optional<QString>(QStringLiteral("Alt+Shift+Super+5")));
    t[QStringLiteral("screenshot_window")] = binding(QStringLiteral("f5"), {}, QStringLiteral("screenshot_window"));
    m.setHotkeys(t);
    QCOMPARE(m.multiWindowCompanionShortcut(), std::nullopt);
    t.remove(QStringLiteral("screenshot_window"));
    m.setHotkeys(t);
    QCOMPARE(m.multiWindowCompanionShortcut(), std::nullopt);
  }

  void conflicts_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("modifiers");
    QTest::addColumn<QString>("editing");
    QTest::addColumn<QString>("conflict");
    QTest::newRow("same set, other order") << "r" << QStringList{"shift", "command"} << "camera_toggle"
                                           << "Toggle Screen Recording";
    QTest::newRow("own binding") << "r" << QStringList{"command", "shift"} << "recording_toggle" << "";
    QTest::newRow("empty key") << "" << QStringList{"command", "shift"} << "camera_toggle" << "";
    QTest::newRow("free shortcut") << "k" << QStringList{"control", "shift"} << "camera_toggle" << "";
    QTest::newRow("multi-window companion") << "5" << QStringList{"command", "shift", "option"} << "camera_toggle"
                                            << "Multi-Window Screenshot";
    QTest::newRow("window's own companion") << "5" << QStringList{"command", "shift", "option"} << "screenshot_window" << "";
    QTest::newRow("window whose companion is taken") << "t" << QStringList{"command", "shift"} << "screenshot_window"
                                                      << "Toggle Floating Toolkit Visibility";
  }

  void conflicts() {
    QFETCH(QString, key);
    QFETCH(QStringList, modifiers);
    QFETCH(QString, editing);
    QFETCH(QString, conflict);
    HotkeyFixture f;
    const auto found = f.make().conflictingActionName(binding(key, modifiers), editing);
    QCOMPARE(found.value_or(QString()), conflict);
  }

  // The two new-window actions come with keys of their own: each factory key is held by one.
  void eachNewWindowActionHasAFactoryKeyOfItsOwn() {
    HotkeyFixture f;
    auto& m = f.make();
    QCOMPARE(m.conflictingActions(binding(QStringLiteral("n"), cmdShift), std::nullopt),
             QStringList{QStringLiteral("web_capture_new_window")});
    QCOMPARE(m.conflictingActions(binding(QStringLiteral("b"), cmdShift), std::nullopt),
             QStringList{QStringLiteral("web_recording_new_window")});
  }
};

QUILLORA_TEST_MAIN(HotkeyTableTest)
#include "test_hotkey_table.moc"
