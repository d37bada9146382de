#include "guide/search/feature_search_metadata.h"

namespace {

struct MetadataRow {
  const char* itemID;
  const char* engineScope;
  const char* notAvailableOn;  // ", " between scopes
  const char* prerequisite;    // "M" multi-display, "A" per-app audio, "" none
  const char* clusterId;
  const char* extraKeywords;  // "; " between phrases
};

const MetadataRow kMetadataRows[] = {
    {"engine-mobilitycore", "mobilityCore", "", "", "setup",
     "screen recorder; primary engine"},
    {"engine-appcore", "appCore", "", "", "setup",
     "application audio"},
    {"engine-cameracore", "cameraCore", "", "", "setup",
     "standalone camera"},
    {"recording-quality", "bothScreenEngines", "cameraCore", "", "setup",
     "preset; ultra; high"},
    {"display-setup", "bothScreenEngines", "cameraCore", "", "setup",
     "single display; multi-display mode"},
    {"recording-targets", "bothScreenEngines", "cameraCore", "", "recording-targets",
     "main display; focus display; active display"},
    {"web-recording", "mobilityCore", "appCore, cameraCore", "", "recording-targets",
     "recording browser; web page; viewport"},
    {"focus-display-picker", "bothScreenEngines", "cameraCore", "M", "recording-targets",
     "display picker; monitor picker; capture time; live thumbnail"},
    {"quick-setup", "bothScreenEngines", "cameraCore", "", "setup",
     "preset; workflow"},
    {"recording-exclusions", "bothScreenEngines", "cameraCore", "", "recording-targets",
     "hide app; omit application"},
    {"recording-overlays", "bothScreenEngines", "cameraCore", "", "setup",
     "timer; on-screen controls"},
    {"all-displays-audio", "bothScreenEngines", "cameraCore", "M", "recording-targets",
     "audio routing; every file; one file"},
    {"recording-display-options", "bothScreenEngines", "cameraCore", "", "setup",
     "wallpaper; dock; system tray hide"},
    {"window-manager", "bothScreenEngines", "cameraCore", "", "window-region",
     "picker; overlay; selection pane; side panel"},
    {"window-recording", "mobilityCore", "appCore, cameraCore", "", "window-region",
     "single window"},
    {"region-recording", "mobilityCore", "appCore, cameraCore", "", "window-region",
     "crop; rectangle"},
    {"multi-window-recording", "mobilityCore", "appCore, cameraCore", "", "window-region",
     "ten windows; side by side; selection pane"},
    {"multi-region-recording", "mobilityCore", "appCore, cameraCore", "", "window-region",
     "parallel regions; five regions"},
    {"web-capture", "notApplicable", "", "", "screenshots",
     "full page; browser capture; scroll stitch"},
    {"active-display-recording", "mobilityCore", "appCore, cameraCore", "M", "recording-targets",
     "cursor following; seamless switching"},
    {"appcore-audio-capture", "appCore", "mobilityCore, cameraCore", "A", "setup",
     "audio only; waveform window; microphone"},
    {"recognized-game-apps", "appCore", "mobilityCore, cameraCore", "A", "window-region",
     "game launcher; pick game window"},
    {"cameracore-filters", "cameraCore", "mobilityCore, appCore", "", "camera",
     "grayscale; sepia; noir; vivid"},
    {"appcore-per-app-window", "appCore", "mobilityCore, cameraCore", "A", "window-region",
     "game launcher; recognized game apps"},
    {"cameracore", "cameraCore", "mobilityCore, appCore", "", "camera",
     "capture window; usb camera; pause recording; resume recording"},
    {"cameracore-documents", "cameraCore", "mobilityCore, appCore", "", "camera",
     "document options; overlay; video loupe; side panel; documents"},
    {"screen-recording-pause-resume", "bothScreenEngines", "cameraCore", "", "setup",
     "pause recording; resume recording; pause overlay"},
    {"inAppBrowserInternetAccess", "notApplicable", "", "", "app-behavior",
     "web capture network; web recording network; in-app browser; internet access; browser windows"},
    {"webCaptureSettings", "notApplicable", "", "", "app-behavior",
     "web capture settings; automatic capture; restore last session; session restore"},
    {"factoryDefaults", "notApplicable", "", "", "support",
     "reset to defaults; factory reset; restore defaults; sign out; support"},
    {"support.application", "notApplicable", "", "", "support",
     "version; explore features; privacy credits; application card; support"},
    {"support.updates", "notApplicable", "", "", "support",
     "check for updates; update channel; beta; automatic checks; download update; support"},
    {"support.preferences", "notApplicable", "", "", "support",
     "export preferences; import preferences; backup settings; restore settings; preferences file; support"},
    {"support.getHelp", "notApplicable", "", "", "support",
     "sign in; create account; ticket history; submit ticket; track ticket; live chat; vulnerability; get help; support"},
    {"support.legal", "notApplicable", "", "", "support",
     "privacy policy; terms of service; legal; support"},
    {"support.openSourceLicenses", "notApplicable", "", "", "support",
     "licenses; open source; 7-zip; libwebp; attribution; support"},
    {"hotkeys.quickActions", "notApplicable", "", "", "shortcuts",
     "quick actions; clickable shortcuts; shortcut buttons"},
    {"settingsHints", "notApplicable", "", "", "app-behavior",
     "settings hints; information display; informational notes; menu tooltips"},
    {"appBehaviorLayout", "notApplicable", "", "", "app-behavior",
     "general; general card; app behavior general; app behavior layout"},
    {"settingsAccess", "notApplicable", "", "", "settings-slices",
     "settings access; opening the settings window; settings sections; remember the last settings tab; last visited tab; dropdown style"},
    {"recordingDisplayOptions", "notApplicable", "", "", "recording",
     "recording workflow; how capture starts; quick setup chooser; focus display click to start; cameracore auto start"},
    {"tool-quillora-tools-hub", "notApplicable", "", "", "built-in-tools",
     "quil lora tools; quillora tools; tools hub; tool launcher"},
    {"tool-media-studio", "notApplicable", "", "", "built-in-tools",
     "media studio; batch; archive; zip; 7-zip; tar; archiver; quillora archive"},
    {"tool-archive", "notApplicable", "", "", "built-in-tools",
     "archiver; create; extract; zip; 7-zip; tar; archive"},
    {"tool-magnifier-controls", "notApplicable", "", "", "built-in-tools",
     "magnifier controls; zoom; shape; outline; focus mode; freeze magnifier"},
    {"screenshot-availability", "notApplicable", "", "", "screenshots",
     "screenshot availability; display mode; capture options"},
    {"slices.hub", "notApplicable", "", "", "settings-slices",
     "settings sections; hub; cards; open settings sections; parked settings cards; settings windows"},
    {"slices.parkCard", "notApplicable", "", "", "settings-slices",
     "park; pop out; undock; parked card"},
    {"slices.parkedCardsList", "notApplicable", "", "", "settings-slices",
     "parked settings cards; pop in all; pop in; open parked settings cards; parked cards hotkey; quick actions parked; settings windows parked"},
    {"hotkeys.parkedSettingsCards", "notApplicable", "", "", "shortcuts",
     "open parked settings cards; parked settings cards hotkey; parked cards hotkey; quick actions parked"},
    {"slices.settingsWindows", "notApplicable", "", "", "settings-slices",
     "settings windows manager; bring all to front; bring selected to front; listed while open; parked settings cards; pop in all; not capture window manager"},
    {"slices.removeQuillora", "notApplicable", "", "", "settings-slices",
     "remove quillora; uninstall; support"},
    {"quitProtectionOverlay", "notApplicable", "", "", "appearance",
     "quit protection overlay; show quit protection overlay"},
    {"hideSliceWindowOnPopIn", "notApplicable", "", "", "appearance",
     "don't open the slice window on pop-in; pop-in; parked settings card; settings window and menu"},
    {"askBeforePoppingParkedCardIn", "notApplicable", "", "", "appearance",
     "ask before popping a card back in; confirm pop-in; parked settings card; settings window and menu"},
    {"dontPopInParkedCardWhilePinned", "notApplicable", "", "", "appearance",
     "don't pop in while pinned; unpin then pop in; parked settings card; settings window and menu"},
    {"showSettingsWindowsManagerOnSettingsSections", "notApplicable", "", "", "appearance",
     "settings windows; settings sections title bar; quick actions; hotkey; settings windows manager; settings window and menu; show settings windows on settings sections"},
    {"showSettingsWindowsManagerInMenuBar", "notApplicable", "", "", "appearance",
     "settings windows system tray; settings windows dropdown; show settings windows in the system tray; settings windows…; settings window and menu"},
    {"localStorage", "notApplicable", "", "", "privacy",
     "privacy credits; local storage"},
    {"noTelemetry", "notApplicable", "", "", "privacy",
     "privacy credits; no telemetry"},
    {"application-audio-capture", "appCore", "mobilityCore, cameraCore", "", "audio",
     "application audio capture; full system audio; per-app audio; screen + audio; audio only"},
    {"record-microphone", "mobilityCore", "appCore, cameraCore", "", "recording-targets",
     "record microphone; microphone"},
    {"show-cursor", "bothScreenEngines", "cameraCore", "", "recording-targets",
     "show cursor; mouse cursor"},
    {"new-web-capture-window", "notApplicable", "", "", "screenshots",
     "new web capture window; standalone"},
    {"new-recording-browser-window", "mobilityCore", "appCore, cameraCore", "", "recording-targets",
     "new recording browser window; standalone"},
    {"cameracore-pause-resume", "cameraCore", "mobilityCore, appCore", "", "camera",
     "pause recording; resume recording; cameracore pause; capture window pause"},
    {"mobilitycore-camera-pip", "mobilityCore", "appCore, cameraCore", "", "camera",
     "compositing; overlay"},
    {"appcore-camera-pip", "appCore", "mobilityCore, cameraCore", "", "camera",
     "compositing; overlay"},
    {"camera-shortcuts", "bothScreenEngines", "cameraCore", "", "shortcuts",
     "toggle camera"},
    {"hotkeys.recordingCamera", "bothScreenEngines", "cameraCore", "", "shortcuts",
     "start stop recording"},
    {"hotkeys.magnifierControls", "notApplicable", "", "", "shortcuts",
     "magnifier controls; open magnifier controls"},
    {"hotkeys.webCapture", "notApplicable", "", "", "shortcuts",
     "web capture hotkey; new web capture window"},
    {"hotkeys.generalUtilities", "notApplicable", "", "", "shortcuts",
     "toggle toolkit; open archive; media studio archive; toggle magnifier; media studio convert"},
    {"hotkeys.cameracoreRecording", "cameraCore", "mobilityCore, appCore", "", "shortcuts",
     "toggle cameracore; capture window"},
    {"hotkeys.multiDisplayCapture", "notApplicable", "", "M", "shortcuts",
     "capture all displays hotkey"},
    {"toolkit-target", "bothScreenEngines", "cameraCore", "", "recording-targets",
     "toolbar target picker"},
    {"toolkit-all-displays-audio", "bothScreenEngines", "cameraCore", "M", "recording-targets",
     "toolbar audio route"},
    {"toolkit-cameracore-autostart", "cameraCore", "mobilityCore, appCore", "", "on-screen-toolkit",
     "one press recording"},
    {"tool-magnifier", "notApplicable", "", "", "built-in-tools",
     "magnifier controls; zoom level; lens; screen magnifier; focus mode"},
    {"recentCaptures.fullscreenPreview", "notApplicable", "", "", "recent-captures",
     "fullscreen preview; zoom screenshot; pinch to zoom"},
    {"diagnostics.converterExport", "notApplicable", "", "", "recent-captures",
     "diagnostics; open diagnostics; support; capture run; live transcript; troubleshooting"},
    {"guide.keywordSearch", "notApplicable", "", "", "features-guide",
     "search features; keyword search; show in guide"},
    {"guide.showMeWhere", "notApplicable", "", "", "features-guide",
     "show me where; navigation diagram; step by step"},
};

struct SectionClusterRow {
  const char* sectionID;
  const char* clusterId;
};

const SectionClusterRow kSectionClusterRows[] = {
    {"screenshots", "screenshots"},
    {"screen-recording", "setup"},
    {"window-region", "window-region"},
    {"camera", "camera"},
    {"access.menuBar", "menu-bar"},
    {"access.hotkeys", "shortcuts"},
    {"access.saveLocation", "save-location"},
    {"history.recentCaptures", "recent-captures"},
    {"history.settingsSlices", "settings-slices"},
    {"built-in-tools", "built-in-tools"},
    {"appearance", "appearance"},
    {"appBehavior", "app-behavior"},
    {"support", "support"},
    {"privacy", "privacy"},
    {"on-screen-toolkit", "on-screen-toolkit"},
    {"guide.usingThisGuide", "features-guide"},
};

FeatureSearchEngineScope metadataScope(const QString& raw) {
  // The rows are compiled in; a misspelt scope is a programming error caught by the tests.
  return FeatureSearchEngineScopes::fromRawValue(raw).value_or(FeatureSearchEngineScope::notApplicable);
}

QStringList metadataPhrases(const char* text) {
  return QString::fromUtf8(text).split(QStringLiteral("; "), Qt::SkipEmptyParts);
}

}  // namespace

namespace FeatureSearchMetadata {

ItemMetadata fallback() { return ItemMetadata{}; }

const QHash<QString, QString>& clusterBySection() {
  static const QHash<QString, QString> table = [] {
    QHash<QString, QString> rows;
    for (const SectionClusterRow& row : kSectionClusterRows)
      rows.insert(QString::fromLatin1(row.sectionID), QString::fromLatin1(row.clusterId));
    return rows;
  }();
  return table;
}

const QHash<QString, ItemMetadata>& itemMetadataByID() {
  static const QHash<QString, ItemMetadata> table = [] {
    QHash<QString, ItemMetadata> rows;
    for (const MetadataRow& row : kMetadataRows) {
      ItemMetadata metadata;
      metadata.engineScope = metadataScope(QString::fromLatin1(row.engineScope));
      for (const QString& scope : QString::fromLatin1(row.notAvailableOn).split(QStringLiteral(", "), Qt::SkipEmptyParts))
        metadata.notAvailableOn << metadataScope(scope);
      metadata.prerequisites.requiresMultiDisplay = row.prerequisite[0] == 'M';
      metadata.prerequisites.requiresPerAppAudio = row.prerequisite[0] == 'A';
      metadata.clusterId = QString::fromLatin1(row.clusterId);
      metadata.extraKeywords = metadataPhrases(row.extraKeywords);
      rows.insert(QString::fromLatin1(row.itemID), metadata);
    }
    return rows;
  }();
  return table;
}

ItemMetadata metadata(const QString& itemID, const QString& sectionID) {
  const auto row = itemMetadataByID().constFind(itemID);
  if (row != itemMetadataByID().constEnd()) return *row;
  ItemMetadata unlisted = fallback();
  unlisted.clusterId = clusterBySection().value(sectionID, unlisted.clusterId);
  return unlisted;
}

ItemMetadata diagramMetadata(GuideWindowID id) {
  ItemMetadata diagram;
  diagram.clusterId = QStringLiteral("diagrams-guides");
  if (id == GuideWindowID::featureNavRecordingDepth) {
    diagram.engineScope = FeatureSearchEngineScope::bothScreenEngines;
    diagram.notAvailableOn = {FeatureSearchEngineScope::cameraCore};
  }
  return diagram;
}

}  // namespace FeatureSearchMetadata
