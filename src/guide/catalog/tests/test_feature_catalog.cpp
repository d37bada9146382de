// The catalogue for real settings and a real hot-key table: which items appear, in what order
// and tint, and what their texts say.
#include "platform/testing/test_registry.h"
#include "guide/catalog/quillora_feature_catalog.h"

#include "fixtures/catalog_rig.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

// The settings of the plain case: one display, MobilityCore, the main display, no network
// access, no Settings Windows manager, nothing parked, the toolkit shown.
QVariantMap plainSettings(const QVariantMap& changes = {}) {
  QVariantMap stored{{"DisplayMode", "single"},
                     {"RecordingEngine", "sc"},
                     {"RecordingTarget", "main"},
                     {"LastMobilityCoreRecordingTarget", "main"},
                     {"WebCaptureNetworkEnabled", false},
                     {"WebRecordingNetworkEnabled", false},
                     {"ShowSettingsWindowsManagerOnSettingsSections", false},
                     {"ShowSettingsWindowsManagerDefaultOnMigrated", true},  // else a migration turns it on
                     {"ShowFloatingToolkit", true},
                     {"QuilloraUITheme", "modern"}};
  for (auto it = changes.cbegin(); it != changes.cend(); ++it) stored.insert(it.key(), it.value());
  return stored;
}

const QuilloraFeatureSection* findSection(const QList<QuilloraFeatureSection>& sections, const QString& id) {
  for (const QuilloraFeatureSection& s : sections)
    if (s.id == id) return &s;
  return nullptr;
}

std::optional<QuilloraFeatureItem> findItem(const QList<QuilloraFeatureSection>& sections, const QString& id) {
  for (const QuilloraFeatureSection& s : sections)
    for (const QuilloraFeatureItem& item : s.items)
      if (item.id == id) return item;
  return std::nullopt;
}

QStringList itemIds(const QList<QuilloraFeatureSection>& sections, const QString& sectionId) {
  QStringList ids;
  if (const QuilloraFeatureSection* s = findSection(sections, sectionId))
    for (const QuilloraFeatureItem& item : s->items) ids << item.id;
  return ids;
}

std::optional<QString> noteOf(const QList<QuilloraFeatureSection>& sections, const QString& id) {
  const auto item = findItem(sections, id);
  return item && item->accessPath ? item->accessPath->visibilityNote : std::nullopt;
}

FeatureAccent accentOf(const QList<QuilloraFeatureSection>& sections, const QString& id) {
  const auto item = findItem(sections, id);
  return item ? item->accent : FeatureAccent::gray;
}

// Every text a user reads.
QStringList visibleTexts(const QList<QuilloraFeatureSection>& sections) {
  QStringList texts;
  for (const QuilloraFeatureSection& s : sections) {
    texts << s.title << s.summary;
    for (const QuilloraFeatureItem& item : s.items) {
      texts << item.title << item.howItWorks;
      if (!item.accessPath) continue;
      if (item.accessPath->visibilityNote) texts << *item.accessPath->visibilityNote;
      for (const FeatureAccessStep& step : item.accessPath->steps) texts << step.label;
    }
  }
  return texts;
}

}  // namespace

class FeatureCatalogTest : public QObject {
  Q_OBJECT
 private slots:
  void plainSettingsGiveSixteenSectionsWithUniqueIds() {
    CatalogRig rig(plainSettings());
    const auto sections = rig.sections();
    const QList<std::pair<const char*, int>> expected{
        {"screenshots", 9},          {"screen-recording", 15},        {"window-region", 6},
        {"camera", 7},               {"access.menuBar", 5},           {"access.hotkeys", 12},
        {"access.saveLocation", 4},  {"history.recentCaptures", 6},   {"history.settingsSlices", 7},
        {"guide.usingThisGuide", 2}, {"on-screen-toolkit", 9},        {"built-in-tools", 10},
        {"appearance", 13},          {"appBehavior", 10},             {"support", 7},
        {"privacy", 2}};
    QCOMPARE(sections.size(), expected.size());
    QSet<QString> ids;
    int total = 0;
    for (int i = 0; i < sections.size(); ++i) {
      QCOMPARE(sections[i].id, QString::fromLatin1(expected[i].first));
      QCOMPARE(int(sections[i].items.size()), expected[i].second);
      for (const QuilloraFeatureItem& item : sections[i].items) ids.insert(item.id), ++total;
    }
    QCOMPARE(ids.size(), total);
    QCOMPARE(itemIds(sections, "screenshots").last(), QStringLiteral("screenshot-exclusions"));
    QCOMPARE(noteOf(sections, "screenshot-all-displays"),
             std::optional(QStringLiteral("Requires Multi-Display Mode — enable in Recording → Display Setup.")));
    // Only the access path's note says when an item is conditional; items without a path have none.
    for (const QuilloraFeatureSection& s : sections)
      for (const QuilloraFeatureItem& item : s.items)
        if (item.diagramAnchorId) QVERIFY2(item.diagramGuideID, qPrintable(item.id));
  }

  void positionalAndFixedAccents() {
    CatalogRig plain(plainSettings());
    const auto p = plain.sections();
    QCOMPARE(accentOf(p, "screenshot-fullscreen"), FeatureAccent::blue);
    QCOMPARE(accentOf(p, "screenshot-selection"), FeatureAccent::teal);
    QCOMPARE(accentOf(p, "hotkeys.generalUtilities"), FeatureAccent::gray);
    QCOMPARE(accentOf(p, "menuBar.buriedTools"), FeatureAccent::green);
    QCOMPARE(accentOf(p, "slices.openPaths"), FeatureAccent::purple);
    QCOMPARE(accentOf(p, "slices.removeQuillora"), FeatureAccent::pink);
    QCOMPARE(accentOf(p, "recentCaptures.clearAll"), FeatureAccent::purple);
    QCOMPARE(accentOf(p, "toolkit-collapsible-pill"), FeatureAccent::indigo);
    QCOMPARE(accentOf(p, "tool-text-to-speech"), FeatureAccent::mint);
    QCOMPARE(accentOf(p, "support.openSourceLicenses"), FeatureAccent::red);
    QCOMPARE(accentOf(p, "interfaceTheme"), FeatureAccent::purple);
    QCOMPARE(accentOf(p, "recordingDisplayOptions"), FeatureAccent::mint);

    CatalogRig wide(plainSettings({{"DisplayMode", "multi"},
                                   {"WebCaptureNetworkEnabled", true},
                                   {"ShowSettingsWindowsManagerOnSettingsSections", true}}));
    const auto w = wide.sections();
    QCOMPARE(itemIds(w, "access.hotkeys").size(), 15);
    QCOMPARE(accentOf(w, "hotkeys.magnifierControls"), FeatureAccent::blue);
    QCOMPARE(accentOf(w, "hotkeys.generalUtilities"), FeatureAccent::green);
    QCOMPARE(accentOf(w, "slices.openPaths"), FeatureAccent::pink);
    QCOMPARE(accentOf(w, "slices.removeQuillora"), FeatureAccent::yellow);
    QVERIFY(findItem(w, "inAppBrowserTheme") && findItem(w, "webCaptureSettings"));
  }

  void engines() {
    CatalogRig camera(plainSettings({{"RecordingEngine", "cameracore"}}));
    const auto c = camera.sections();
    for (const char* gone : {"quick-setup", "record-microphone", "show-cursor", "hide-popped-out-settings-slices",
                             "screen-recording-pause-resume", "toolkit-target", "hotkeys.recordingCamera"})
      QVERIFY2(!findItem(c, gone), gone);
    for (const char* noted : {"recording-targets", "recording-exclusions", "camera-shortcuts", "mobilitycore-camera-pip"})
      QVERIFY2(noteOf(c, noted), noted);
    for (const char* cleared : {"cameracore", "cameracore-documents", "cameracore-filters"}) QVERIFY2(!noteOf(c, cleared), cleared);
    QCOMPARE(noteOf(c, "cameracore-pause-resume"),
             std::optional(QStringLiteral("Pause and Resume appear only after you start recording in the capture window.")));
    QCOMPARE(itemIds(c, "on-screen-toolkit").last(), QStringLiteral("toolkit-cameracore-autostart"));
    QCOMPARE(accentOf(c, "toolkit-cameracore-autostart"), FeatureAccent::indigo);
    QCOMPARE(accentOf(c, "toolkit-collapsible-pill"), FeatureAccent::yellow);
    QVERIFY(findItem(c, "hotkeys.cameracoreRecording"));

    CatalogRig appCore(plainSettings({{"RecordingEngine", "appcore"}}));
    const auto a = appCore.sections();
    QVERIFY(!findItem(a, "record-microphone"));
    QVERIFY(findItem(a, "application-audio-capture"));
    QVERIFY(!findItem(a, "appcore-audio-capture"));
    QVERIFY(noteOf(a, "region-recording") && noteOf(a, "mobilitycore-camera-pip"));
    QVERIFY(!noteOf(a, "appcore-camera-pip"));

    CatalogRig perApp(plainSettings({{"RecordingEngine", "appcore"},
                                     {"Quillora.AppCore.AudioCaptureMode", "perAppAudio"},
                                     {"LastAppCoreRecordingTarget", "window"}}));
    const QStringList recordingIds = itemIds(perApp.sections(), "screen-recording");
    QCOMPARE(recordingIds.indexOf("appcore-audio-capture") + 1, recordingIds.indexOf("application-audio-capture"));
    QVERIFY(findItem(perApp.sections(), "recognized-game-apps"));
    QVERIFY(!noteOf(perApp.sections(), "appcore-per-app-window"));

    CatalogRig multi(plainSettings({{"DisplayMode", "multi"}}));
    const QStringList multiIds = itemIds(multi.sections(), "screen-recording");
    QCOMPARE(multiIds.indexOf("active-display-recording"), multiIds.indexOf("quick-setup") + 1);
    QVERIFY(!noteOf(multi.sections(), "screenshot-current-display"));
  }

  void unknownEngineKeepsOnlyEngineFreeItems() {
    CatalogRig rig(plainSettings({{"RecordingEngine", "foo"}}));
    const auto s = rig.sections();
    for (const char* gone : {"quick-setup", "record-microphone", "application-audio-capture", "show-cursor",
                             "screen-recording-pause-resume", "hotkeys.recordingCamera", "hotkeys.cameracoreRecording"})
      QVERIFY2(!findItem(s, gone), gone);
    QVERIFY(noteOf(s, "recording-exclusions"));
    QVERIFY(noteOf(s, "camera-shortcuts"));
    QVERIFY(!noteOf(s, "recording-targets"));
    QCOMPARE(s.size(), 16);
  }

  void shortcutsAsAssigned() {
    CatalogRig rig(plainSettings());
    rig.hotkeys->clearAllHotkeys();
    const auto none = rig.sections();
    QVERIFY(findItem(none, "screenshot-multi-window")->howItWorks.contains("shortcut (), or use"));
    QVERIFY(findItem(none, "hotkeys.parkedSettingsCards")->howItWorks.contains("(not assigned)"));
    QVERIFY(findItem(none, "hotkeys.cancelSelection")->howItWorks.startsWith("Press  to exit"));
    QCOMPARE(findItem(none, "hotkeys.multiWindowCompanion")->title,
             QStringLiteral("Multi-Window Screenshot (Alt + Window Shortcut)"));
    QVERIFY(findItem(none, "slices.openPaths")->howItWorks.contains("the  keyboard shortcut (always)"));

    rig.hotkeys->assignHotkey("screenshot_fullscreen",
                              HotkeyConfig{"3", {"control", "shift"}, "screenshot_fullscreen", "Full Screen Screenshot"});
    rig.hotkeys->assignHotkey("screenshot_window",
                              HotkeyConfig{"5", {"control", "shift"}, "screenshot_window", "Window Screenshot"});
    const auto assigned = rig.sections();
    QVERIFY(findItem(assigned, "hotkeys.screenshots")->howItWorks.startsWith("Includes Ctrl+Shift+3 Full Screen, "));
    QCOMPARE(findItem(assigned, "hotkeys.multiWindowCompanion")->title,
             QStringLiteral("Multi-Window Screenshot (Ctrl+Alt+Shift+5)"));
  }

  void themes() {
    CatalogRig modern(plainSettings());
    CatalogRig essential(plainSettings({{"QuilloraUITheme", "essential"}}));
    const auto m = modern.sections();
    const auto e = essential.sections();
    QStringList expected = itemIds(m, "appearance");
    // Essential offers no colour-vision modes either.
    for (const char* gone : {"colorVision", "menuBarIcon", "windowHighlight"}) expected.removeAll(gone);
    QCOMPARE(itemIds(e, "appearance"), expected);
    for (const QString& id : expected) QCOMPARE(accentOf(e, id), accentOf(m, id));
    const QString summary = findSection(e, "appearance")->summary;
    QVERIFY(!summary.contains("tray icon color") && !summary.contains("window highlight"));
    QCOMPARE(findSection(m, "appearance")->summary,
             QStringLiteral("Interface theme, boolean controls, color vision, tray icon color, window highlight, "
                            "Don't open the slice window on pop-in, Settings window shell."));

    CatalogRig contrast(plainSettings({{"QuilloraUITheme", "highContrast"}}));
    const auto h = contrast.sections();
    QVERIFY(!findItem(h, "colorVision"));
    QVERIFY(findItem(h, "windowHighlight"));
    QVERIFY(!findSection(h, "appearance")->summary.contains("color vision"));
  }

  void toolkitAndToolPlacement() {
    CatalogRig hidden(plainSettings({{"ShowFloatingToolkit", false}}));
    const auto h = hidden.sections();
    for (const char* onBar : {"toolkit-shot", "toolkit-record", "toolkit-engine", "toolkit-target", "toolkit-settings-info"}) {
      QCOMPARE(findItem(h, onBar)->accessPath->steps.size(), 7);
      QVERIFY(noteOf(h, onBar));
    }
    CatalogRig shown(plainSettings());
    QCOMPARE(findItem(shown.sections(), "toolkit-shot")->accessPath->steps.size(), 1);
    QVERIFY(!noteOf(shown.sections(), "toolkit-shot"));
    QVERIFY(noteOf(shown.sections(), "tool-quillora-tools-hub")->startsWith("Hidden until Show in is"));

    CatalogRig allDisplays(plainSettings({{"DisplayMode", "multi"}, {"LastMobilityCoreRecordingTarget", "all"},
                                          {"RecordMicrophone", true}}));
    const QStringList toolkit = itemIds(allDisplays.sections(), "on-screen-toolkit");
    QCOMPARE(toolkit.indexOf("toolkit-all-displays-audio"), toolkit.indexOf("toolkit-target") + 1);
    QVERIFY(findItem(allDisplays.sections(), "all-displays-audio"));

    CatalogRig noMagnifier(plainSettings());
    noMagnifier.environment.isSupported = [](ToolkitHostCapability c) {
      return c != ToolkitHostCapability::magnifierHostUI;
    };
    const auto n = noMagnifier.sections();
    QCOMPARE(itemIds(n, "built-in-tools").size(), 8);
    QCOMPARE(accentOf(n, "tool-text-to-speech"), FeatureAccent::yellow);
    QVERIFY(!findItem(n, "hotkeys.magnifierControls"));
    QVERIFY(!findItem(n, "hotkeys.generalUtilities")->howItWorks.contains("Magnifier Shortcuts card"));
    QVERIFY(findItem(n, "tool-quillora-tools-show-in")->howItWorks.endsWith(
        "Text to Speech on the toolkit sits on the same section. Placement for the tools that are offered is on this "
        "section."));
  }

  void recordingShortcutTextFollowsEngineAndTarget_data() {
    QTest::addColumn<QVariantMap>("changes");
    QTest::addColumn<QString>("phrase");
    const QVariantMap web{{"WebRecordingNetworkEnabled", true}, {"LastMobilityCoreRecordingTarget", "webRecording"},
                          {"LastAppCoreRecordingTarget", "webRecording"}};
    QTest::newRow("sc, web recording") << web << " toggles Web Recording—when idle it opens the Recording Browser;";
    QVariantMap appCoreWeb = web;
    appCoreWeb.insert("RecordingEngine", "appcore");
    QTest::newRow("appcore, same target") << appCoreWeb << " toggles Start/Stop Recording for MobilityCore and AppCore.";
    QTest::newRow("appcore, audio only")
        << QVariantMap{{"RecordingEngine", "appcore"}, {"Quillora.AppCore.AudioCaptureMode", "perAppAudio"},
                       {"Quillora.AppCore.CaptureShape", "audioOnly"}}
        << " toggles Audio Capture—when idle it opens the Audio Capture window;";
  }
  void recordingShortcutTextFollowsEngineAndTarget() {
    QFETCH(QVariantMap, changes);
    QFETCH(QString, phrase);
    CatalogRig rig(plainSettings(changes));
    const QString text = findItem(rig.sections(), "hotkeys.recordingCamera")->howItWorks;
    QVERIFY2(text.startsWith(rig.hotkeys->shortcutDisplayString("recording_toggle") + phrase), qPrintable(text));
  }

  void screenRecordingOffNotesTheMicrophoneStatus() {
    CatalogRig rig(plainSettings({{"ScreenRecordingEnabled", false}}));
    QCOMPARE(noteOf(rig.sections(), "hotkeys.showMicrophoneStatus"),
             std::optional(QStringLiteral("The Recording Shortcuts card is shown when screen recording is enabled.")));
  }

  void parkedCardsAndManagerJoinTheGeneralText() {
    CatalogRig rig(plainSettings({{"ShowSettingsWindowsManagerOnSettingsSections", true}}));
    rig.environment.hasParkedCards = [] { return true; };
    const QString text = findItem(rig.sections(), "hotkeys.generalUtilities")->howItWorks;
    QVERIFY(text.endsWith("Open Settings Windows (not assigned) opens the Settings Windows list. Open Parked Settings "
                          "Cards (not assigned) opens Settings Windows to manage parked cards."));
  }

  void textsUseThisDesktopsWords_data() {
    QTest::addColumn<QVariantMap>("changes");
    QTest::newRow("plain") << QVariantMap{};
    QTest::newRow("everything on") << QVariantMap{{"DisplayMode", "multi"},
                                                  {"WebCaptureNetworkEnabled", true},
                                                  {"WebRecordingNetworkEnabled", true},
                                                  {"ShowSettingsWindowsManagerOnSettingsSections", true},
                                                  {"ShowFloatingToolkit", false}};
    QTest::newRow("appcore per-app window") << QVariantMap{{"RecordingEngine", "appcore"},
                                                           {"Quillora.AppCore.AudioCaptureMode", "perAppAudio"},
                                                           {"LastAppCoreRecordingTarget", "window"}};
    QTest::newRow("cameracore") << QVariantMap{{"RecordingEngine", "cameracore"}};
  }
  void textsUseThisDesktopsWords() {
    QFETCH(QVariantMap, changes);
    CatalogRig rig(plainSettings(changes));
    const QRegularExpression otherPlatform(QStringLiteral("Mac|Finder|System Settings|Toontown|menu bar|Menu Bar|Dock\\b|⌘|⌥|\\bOption\\b"));
    // Nor an ellipsis run into a full stop ("Menu…. Capture").
    const QRegularExpression stop(QStringLiteral("\u2026\\."));
    for (const QString& text : visibleTexts(rig.sections())) {
      const auto match = otherPlatform.match(text);
      QVERIFY2(!match.hasMatch(), qPrintable(match.captured() + QStringLiteral(" in: ") + text));
      QVERIFY2(!stop.match(text).hasMatch(), qPrintable(text));
    }
  }
};

QUILLORA_TEST_MAIN(FeatureCatalogTest)
#include "test_feature_catalog.moc"
