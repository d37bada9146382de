// The Hot Keys search: which rows are indexed under which settings, the recording row's texts,
// and which queries find which rows (the same entries the Quick Actions launcher lists).
#include "platform/testing/test_registry.h"

#include "hotkeys/hotkey_action_targets.h"
#include "hotkeys/quick_actions_launcher.h"
#include "settings_window/tabs/hotkeys/hotkeys_tab_search.h"

#include <QtTest>
#include <algorithm>

namespace {

QStringList searchActions(const QString& query, const HotkeySettings& settings = {},
                          const HotkeysTabSearchIndex::ShortcutText& shortcutOf = {}) {
  QStringList out;
  for (const auto& e : HotkeysTabSearchIndex::search(query, HotkeysTabSearchIndex::entries(settings), shortcutOf))
    out << e.action;
  return out;
}

HotkeySettings searchSettings(const QString& engine, const QString& target, bool audioOnly = false) {
  HotkeySettings s;
  s.recordingEngine = [engine] { return engine; };
  s.recordingTarget = [target] { return target; };
  s.isAppCoreAudioOnlyCapture = [audioOnly] { return audioOnly; };
  return s;
}

const HotkeysTabSearchEntry* entryFor(const QList<HotkeysTabSearchEntry>& entries, const QString& action) {
  for (const auto& e : entries)
    if (e.action == action) return &e;
  return nullptr;
}

}  // namespace

class HotkeysTabSearchTest : public QObject {
  Q_OBJECT

 private slots:
  void entriesFollowTheSettings() {
    const auto all = HotkeysTabSearchIndex::entries({});
    QCOMPARE(HotkeysTabSearchIndex::rows().size(), 26);
    // Factory settings: no parked cards, no settings-windows list, a screen target.
    QCOMPARE(all.size(), 23);
    QVERIFY(!entryFor(all, QStringLiteral("web_recording_new_window")));
    QVERIFY(!entryFor(all, QStringLiteral("show_settings_windows_manager")));
    QVERIFY(!entryFor(all, QStringLiteral("show_parked_settings_cards")));

    const auto* camera = entryFor(all, QStringLiteral("camera_toggle"));
    QVERIFY(camera);
    QCOMPARE(camera->cardTitle, QStringLiteral("Camera Shortcuts"));
    QCOMPARE(camera->cardScrollID, QStringLiteral("hotkeyCard.cameraHotkeys"));
    QCOMPARE(camera->detail, QStringLiteral("Turn camera PiP on/off"));

    // Keywords are cleaned once each: "multi-display" and "multi display" are one keyword, and
    // every entry carries the common ones.
    const auto* displays = entryFor(all, QStringLiteral("capture_all_displays"));
    QVERIFY(displays);
    QCOMPARE(displays->searchKeywords.count(QStringLiteral("multi display")), 1);
    QVERIFY(!displays->searchKeywords.contains(QStringLiteral("multi-display")));
    for (const auto& e : all)
      for (const QString& common : HotkeysTabSearchIndex::commonKeywords()) QVERIFY(e.searchKeywords.contains(common));

    HotkeySettings single;
    single.displayMode = [] { return QStringLiteral("single"); };
    single.hasParkedCards = [] { return true; };
    single.showSettingsWindowsManagerOnSettingsSections = [] { return true; };
    const auto singleEntries = HotkeysTabSearchIndex::entries(single);
    QVERIFY(!entryFor(singleEntries, QStringLiteral("capture_all_displays")));
    QVERIFY(!entryFor(singleEntries, QStringLiteral("screenshot_current_display")));
    QVERIFY(entryFor(singleEntries, QStringLiteral("show_parked_settings_cards")));
    QVERIFY(entryFor(singleEntries, QStringLiteral("show_settings_windows_manager")));

    // The camera row follows engine and target, not whether recording is on.
    HotkeySettings off = searchSettings(QStringLiteral("sc"), QStringLiteral("main"));
    off.isScreenRecordingEnabled = [] { return false; };
    const auto offEntries = HotkeysTabSearchIndex::entries(off);
    QVERIFY(entryFor(offEntries, QStringLiteral("camera_toggle")));
    QVERIFY(!entryFor(offEntries, QStringLiteral("recording_toggle")));
    QVERIFY(!entryFor(HotkeysTabSearchIndex::entries(searchSettings(QStringLiteral("cameracore"), QStringLiteral("main"))),
                      QStringLiteral("camera_toggle")));
    QVERIFY(!entryFor(HotkeysTabSearchIndex::entries(searchSettings(QStringLiteral("sc"), QStringLiteral("multiRegion"))),
                      QStringLiteral("camera_toggle")));
  }

  void recordingRowTakesTheEnginesTexts_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("audioOnly");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<bool>("pauseIndexed");
    QTest::newRow("cameracore") << "cameracore" << "main" << true << "Toggle CameraCore Recording" << "camera core" << false;
    QTest::newRow("web recording") << "sc" << "webRecording" << false << "Toggle Web Recording" << "browser recording"
                                   << false;
    QTest::newRow("audio only") << "appcore" << "main" << true << "Toggle Audio Capture" << "audio capture" << true;
    QTest::newRow("screen") << "sc" << "main" << false << "Toggle Screen Recording" << "mobilitycore" << true;
  }

  void recordingRowTakesTheEnginesTexts() {
    QFETCH(QString, engine);
    QFETCH(QString, target);
    QFETCH(bool, audioOnly);
    QFETCH(QString, title);
    QFETCH(QString, keyword);
    QFETCH(bool, pauseIndexed);
    const auto entries = HotkeysTabSearchIndex::entries(searchSettings(engine, target, audioOnly));
    const auto* row = entryFor(entries, QStringLiteral("recording_toggle"));
    QVERIFY(row);
    QCOMPARE(row->title, title);
    QVERIFY(row->searchKeywords.contains(keyword));
    QVERIFY(row->searchKeywords.contains(QStringLiteral("start stop")));  // the static keywords stay
    QVERIFY(row->detail != QStringLiteral("Start/stop screen, web, audio, or CameraCore recording"));
    QCOMPARE(bool(entryFor(entries, QStringLiteral("recording_pause_toggle"))), pauseIndexed);
  }

  void queriesFindRows_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("webCapture");
    QTest::addColumn<QStringList>("actions");
    QTest::newRow("words in any order") << "screen full" << true
                                        << QStringList{"screenshot_fullscreen", "web_capture"};
    QTest::newRow("web capture off") << "screen full" << false << QStringList{"screenshot_fullscreen"};
    QTest::newRow("whole phrase") << "hides the magnifier" << true << QStringList{"toggle_magnifier"};
    // "magnifier" has related terms; they widen the word, never narrow the query.
    QTest::newRow("related terms widen") << "hides magnifier" << true << QStringList{"toggle_magnifier"};
    QTest::newRow("table order") << "magnifier zoom" << true
                                 << QStringList{"toggle_magnifier", "show_magnifier_controls", "magnifier_zoom_in",
                                                "magnifier_zoom_out"};
    // "7z" is in no row; its related terms ("7-zip", "archiver", "zip") are.
    QTest::newRow("found through a related term") << "7z" << true << QStringList{"show_archiver"};
    QTest::newRow("spaces") << "   " << true << QStringList{};
    QTest::newRow("hyphens") << " - -" << true << QStringList{};
    QTest::newRow("nothing") << "teleport" << true << QStringList{};
  }

  void queriesFindRows() {
    QFETCH(QString, query);
    QFETCH(bool, webCapture);
    QFETCH(QStringList, actions);
    HotkeySettings s;
    s.webCaptureNetworkEnabled = [webCapture] { return webCapture; };
    QCOMPARE(searchActions(query, s), actions);
  }

  void spellingAndSettingsDecideWhatIsFound() {
    QCOMPARE(searchActions(QStringLiteral("Multi-Display")), searchActions(QStringLiteral("multi display")));
    QVERIFY(searchActions(QStringLiteral("Multi-Display")).contains(QStringLiteral("capture_all_displays")));

    HotkeySettings single;
    single.displayMode = [] { return QStringLiteral("single"); };
    QCOMPARE(searchActions(QStringLiteral("display picker"), single), QStringList{});
    QCOMPARE(searchActions(QStringLiteral("all displays"), single), QStringList{});
    QCOMPARE(searchActions(QStringLiteral("display picker")), QStringList{"screenshot_current_display"});

    const HotkeySettings cameraCore = searchSettings(QStringLiteral("cameracore"), QStringLiteral("main"));
    QVERIFY(searchActions(QStringLiteral("cameracore"), cameraCore).contains(QStringLiteral("recording_toggle")));
    QVERIFY(!searchActions(QStringLiteral("audio capture"), cameraCore).contains(QStringLiteral("recording_toggle")));
    QVERIFY(searchActions(QStringLiteral("audio capture"), searchSettings(QStringLiteral("appcore"), "main", true))
                .contains(QStringLiteral("recording_toggle")));

    // Every entry carries "hotkey"; a one-letter query is only ever a substring test.
    QCOMPARE(searchActions(QStringLiteral("hot")).size(), HotkeysTabSearchIndex::entries({}).size());
    const QStringList z = searchActions(QStringLiteral("z"));
    QVERIFY(z.contains(QStringLiteral("magnifier_toggle_freeze")));  // "freeze"
    QVERIFY(z.contains(QStringLiteral("show_archiver")));            // "zip"
    QVERIFY(!z.contains(QStringLiteral("screenshot_selection")));
  }

  void printedShortcutsAreSearched() {
    const auto shortcutOf = [](const QString& action) {
      return action == QLatin1String("screenshot_window") ? QStringLiteral("Ctrl+Shift+5") : QString();
    };
    QCOMPARE(searchActions(QStringLiteral("ctrl+shift+5"), {}, shortcutOf), QStringList{"screenshot_window"});
    // No word of two letters: the whole query is the one term.
    QCOMPARE(HotkeysTabSearchIndex::queryTerms(QStringLiteral("+5")),
             (QList<HotkeysTabSearchIndex::QueryTerm>{{QStringLiteral("+5"), {}}}));
    QCOMPARE(HotkeysTabSearchIndex::queryTerms(QStringLiteral("z")), QList<HotkeysTabSearchIndex::QueryTerm>{});
    const auto terms = HotkeysTabSearchIndex::queryTerms(QStringLiteral("pip pip zoom"));
    QCOMPARE(terms.size(), 2);
    QCOMPARE(terms.at(0).word, QStringLiteral("pip"));
    QVERIFY(terms.at(0).relatedTerms.contains(QStringLiteral("picture in picture")));
    QVERIFY(terms.at(1).relatedTerms.isEmpty());
  }

  void launcherListsTheSameEntries() {
    HotkeySettings s;
    s.hasParkedCards = [] { return true; };
    QList<HotkeysTabSearchEntry> expected;
    for (const auto& e : HotkeysTabSearchIndex::entries(s))
      if (!QuickActionsLauncher::hiddenActionIDs().contains(e.action)) expected << e;
    QList<HotkeysTabSearchEntry> listed;
    for (const auto& [section, entries] : QuickActionsLauncher::sections(s)) listed << entries;
    std::sort(listed.begin(), listed.end(), [&](const auto& a, const auto& b) {
      return expected.indexOf(a) < expected.indexOf(b);
    });
    QCOMPARE(listed, expected);
  }
};

QUILLORA_TEST_MAIN(HotkeysTabSearchTest)
#include "test_hotkeys_tab_search.moc"
