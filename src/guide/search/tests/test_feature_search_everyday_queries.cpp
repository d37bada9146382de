// What people actually type: each everyday query finds the feature it means among the first
// three results, over the real catalogue and vocabulary.
#include "platform/testing/test_registry.h"
#include "fixtures/search_rig.h"

#include <QTest>

class FeatureSearchEverydayQueriesTest : public QObject {
  Q_OBJECT
 private slots:
  // Two displays with every display recorded, web capture and recording on: every item the
  // table names is in the catalogue.
  void initTestCase() {
    QVariantMap settings = allDisplaysSearchSettings();
    settings.insert("WebCaptureNetworkEnabled", true);
    settings.insert("WebRecordingNetworkEnabled", true);
    m_rig = std::make_unique<SearchRig>(settings);
  }
  void cleanupTestCase() { m_rig.reset(); }

  void findsTheMeantFeature_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("expected");
    const QList<QPair<const char*, const char*>> rows{
        {"record my voice", "record-microphone"},
        {"microphone", "record-microphone"},
        {"zoom lens", "tool-magnifier"},
        {"magnifier", "tool-magnifier"},
        {"read aloud", "tool-text-to-speech"},
        {"text to speech", "tool-text-to-speech"},
        {"zip files", "tool-archive"},
        {"unzip", "tool-archive"},
        {"7z", "tool-archive"},
        {"archive password", "tool-archive-password"},
        {"split archive", "tool-archive-volume-split"},
        {"webcam", "cameracore"},
        {"webcam effects", "cameracore-filters"},
        {"picture in picture", "appcore-camera-pip"},
        {"camera bubble", "mobilitycore-camera-pip"},
        {"tray icon", "menuBarIcon"},
        {"tray menu", "menuBar.dropdown"},
        {"file manager", "revealInFinder"},
        {"show in file manager", "revealInFinder"},
        {"second screen", "focus-display-picker"},
        {"display setup", "display-setup"},
        {"all displays audio", "relatedGuide.allDisplaysAudio"},
        {"full screen screenshot", "screenshot-fullscreen"},
        {"screenshot of a window", "screenshot-window"},
        {"screenshot formats", "screenshot-formats"},
        {"capture a website", "web-capture"},
        {"record a web page", "web-recording"},
        {"record one window", "window-recording"},
        {"record part of the screen", "region-recording"},
        {"multiple windows", "multi-window-recording"},
        {"multiple regions", "multi-region-recording"},
        {"follow my mouse", "active-display-recording"},
        {"pause recording", "screen-recording-pause-resume"},
        {"show cursor", "show-cursor"},
        {"mouse pointer", "show-cursor"},
        {"recording quality", "recording-quality"},
        {"quick setup", "quick-setup"},
        {"hide app from recording", "recording-exclusions"},
        {"global shortcuts", "hotkeys.customize"},
        {"quick actions", "hotkeys.quickActions"},
        {"save location", "saveLocation.outputFolder"},
        {"capture history", "recentCaptures.history"},
        {"batch convert", "recentCaptures.batchConvert"},
        {"media studio", "tool-media-studio"},
        {"floating toolbar", "onScreenToolkit"},
        {"dark mode", "interfaceTheme"},
        {"colorblind", "colorVision"},
        {"toggle switch", "booleanControls"},
        {"quit protection", "quitProtection"},
        {"tips and guidance", "settingsHints"},
        {"settings sections hub", "slices.hub"},
        {"park a card", "slices.parkCard"},
        {"settings windows", "showSettingsWindowsManagerOnSettingsSections"},
        {"uninstall", "slices.removeQuillora"},
        {"factory reset", "factoryDefaults"},
        {"get help", "support.getHelp"},
        {"check for updates", "support.updates"},
        {"export preferences", "support.preferences"},
        {"licenses", "support.openSourceLicenses"},
        {"legal", "support.legal"},
        {"no telemetry", "noTelemetry"},
        {"keyword search", "guide.keywordSearch"},
    };
    for (const auto& row : rows) QTest::newRow(row.first) << QString::fromUtf8(row.first) << QString::fromUtf8(row.second);
  }
  void findsTheMeantFeature() {
    QFETCH(QString, query);
    QFETCH(QString, expected);
    QStringList firstThree;
    for (const FeatureSearchCluster& cluster : m_rig->search(query).clusters)
      for (const FeatureSearchEntry& entry : cluster.entries)
        if (firstThree.size() < 3) firstThree << entry.catalogItemId.value_or(entry.id);
    QVERIFY2(firstThree.contains(expected), qPrintable(QStringLiteral("got: ") + firstThree.join(", ")));
  }

  // The obvious word for a feature, and each format and codec the app writes, leads to the card
  // that sets it.
  void leadsToTheCardThatSetsIt_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("engine");
    const QList<QPair<const char*, const char*>> rows{
        {"sign in", "support.getHelp"},
        {"log in", "support.getHelp"},
        {"login", "support.getHelp"},
        {"log out", "support.getHelp"},
        {"sign out", "support.getHelp"},
        {"account", "support.getHelp"},
        {"fps", "recording-quality"},
        {"frame rate", "recording-quality"},
        {"backup", "support.preferences"},
        {"keyboard shortcut", "hotkeys.customize"},
        {"hotkey", "hotkeys.customize"},
        {"save folder", "saveLocation.outputFolder"},
        {"where are my screenshots", "saveLocation.outputFolder"},
        {"restore", "support.preferences"},
        {"signin", "support.getHelp"},
        {"sign-in", "support.getHelp"},
        {"log-in", "support.getHelp"},
        {"logout", "support.getHelp"},
        {"logging in", "support.getHelp"},
        {"accounts", "support.getHelp"},
        {"my account", "support.getHelp"},
        {"frames per second", "recording-quality"},
        {"framerate", "recording-quality"},
        {"60 fps", "recording-quality"},
        {"backups", "support.preferences"},
        {"back up settings", "support.preferences"},
        {"back up", "support.preferences"},
        {"back up my settings", "support.preferences"},
        {"back up preferences", "support.preferences"},
        {"restore a backup", "support.preferences"},
        {"hot keys", "hotkeys.customize"},
        {"hotkeys", "hotkeys.customize"},
        {"keyboard shortcuts", "hotkeys.customize"},
        {"shortcut keys", "hotkeys.customize"},
        {"output folder", "saveLocation.outputFolder"},
        {"where are my recordings", "saveLocation.outputFolder"},
        {"where are my files", "saveLocation.outputFolder"},
        {"where are screenshots saved", "saveLocation.outputFolder"},
        {"change save folder", "saveLocation.outputFolder"},
        {"save directory", "saveLocation.outputFolder"},
        {"mp4", "recording-quality"},
        {"mov", "recording-quality"},
        {"h264", "recording-quality"},
        {"h.264", "recording-quality"},
        {"h265", "recording-quality"},
        {"hevc", "recording-quality"},
        {"png", "screenshot-formats"},
        {"jpeg", "screenshot-formats"},
        {"jpg", "screenshot-formats"},
        {"webp", "screenshot-formats"},
        {"avif", "screenshot-formats"},
        {"heic", "screenshot-formats"},
        {"gif", "cameracore-documents"},
        {"change theme", "interfaceTheme"},
        {"themes", "interfaceTheme"},
        {"record screen", "recording-targets"},
        {"record my screen", "recording-targets"},
        {"where do screenshots go", "saveLocation.outputFolder"},
    };
    for (const auto& row : rows)
      QTest::newRow(row.first) << QString::fromUtf8(row.first) << QString::fromUtf8(row.second) << QString();
    // Audio Only is a capture shape of AppCore's: with AppCore selected its card sets it, before
    // that (the default engine) the AppCore engine card is where it begins.
    QTest::newRow("audio only") << "audio only" << "engine-appcore" << QString();
    QTest::newRow("audio only, AppCore") << "audio only" << "application-audio-capture" << "appcore";
  }
  void leadsToTheCardThatSetsIt() {
    QFETCH(QString, query);
    QFETCH(QString, expected);
    QFETCH(QString, engine);
    std::unique_ptr<SearchRig> own;
    if (!engine.isEmpty()) own = std::make_unique<SearchRig>(plainSearchSettings({{"RecordingEngine", engine}}));
    SearchRig& rig = own ? *own : *m_rig;
    QStringList firstThree;
    for (const FeatureSearchCluster& cluster : rig.search(query).clusters)
      for (const FeatureSearchEntry& entry : cluster.entries)
        if (firstThree.size() < 3) firstThree << entry.catalogItemId.value_or(entry.id);
    QVERIFY2(firstThree.value(0) == expected, qPrintable(QStringLiteral("got: ") + firstThree.join(", ")));
  }

 private:
  std::unique_ptr<SearchRig> m_rig;
};

QUILLORA_TEST_MAIN(FeatureSearchEverydayQueriesTest)
#include "test_feature_search_everyday_queries.moc"
