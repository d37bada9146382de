#include "guide/search/feature_search_service.h"

#include "hotkeys/feature_search_text.h"
#include "hotkeys/search_phrase_expansions.h"

#include <QSet>

namespace {

struct VocabularyRow {
  const char* key;
  const char* phrases;  // "; " between phrases
};

// The words people use for a catalogue item. A phrase written "=..." is taken exactly as it
// stands: "window mode" means a particular window feature in those rows, so the expansions it
// has elsewhere would only blur them. Text to Speech has a row so that "read aloud" finds it.
const VocabularyRow kItemPhraseRows[] = {
    {"display-setup", "multi-screen; dual monitor; display setup"},
    {"recording-targets", "what to record; record whole screen; recording target; choose what to record; "
                          "=record screen; =record my screen; =record the screen"},
    {"web-recording", "record a web page; browser recording; recording browser; web recording"},
    {"web-capture", "web capture; full page screenshot; web page screenshot; capture a website"},
    {"active-display-recording", "active display; follow my mouse; second screen; record the screen i am on"},
    // With another engine selected the AppCore card is where audio-only recording begins.
    {"engine-appcore", "audio only; =audio only; record audio only"},
    {"appcore-audio-capture", "audio only; record audio; sound recording; audio recording; =audio only"},
    {"recognized-game-apps", "recognized game; record a game; game recording"},
    {"cameracore-filters", "live filters; camera filters; black and white; webcam effects"},
    {"window-manager", "selection pane; window list; pick windows; window picker"},
    {"cameracore-documents", "document options; video loupe; show a document; document camera; overlay image; =gif"},
    {"screen-recording-pause-resume", "pause; resume; pause recording; resume recording; take a break"},
    {"inAppBrowserInternetAccess", "in-app browser; web capture network; web capture"},
    {"factoryDefaults", "factory defaults; reset settings; start fresh; reset everything"},
    {"support.application", "about quillora; version number; explore features"},
    {"support.updates", "check for updates; update quillora; new version; software update"},
    {"support.preferences", "export preferences; import preferences; preferences backup; restore preferences; =restore; "
                            "restore settings; back up settings; =backup; back up; =back up; backup settings; =backups; "
                            "=back up settings"},
    {"support.getHelp", "get help; knowledge base; vulnerability disclosure; contact support; report a bug; =sign in; "
                        "sign in or create account; log in; =log in; =login; =log out; =sign out; =account; sign out; my account; "
                        "=signin; =sign-in; =log-in; =logout; =logging in; =accounts; =my account; my tickets"},
    {"hotkeys.customize", "=keyboard shortcut; =keyboard shortcuts; =hotkey; =hotkeys; =hot key; =hot keys; change a shortcut; "
                          "=shortcut keys; global shortcuts"},
    {"saveLocation.outputFolder", "=save folder; save folder; =where are my screenshots; where are my screenshots; where are my recordings; "
                                  "where files are saved; output folder; =save location; =output folder; "
                                  "=where are my recordings; =where are my files; =where are screenshots saved; =change save folder; "
                                  "=save directory; =where do screenshots go; =where do recordings go"},
    {"support.legal", "privacy policy; terms of use; legal"},
    {"support.openSourceLicenses", "open source licenses; licenses; support"},
    {"hotkeys.quickActions", "quick actions; shortcut list; clickable shortcuts"},
    {"hotkeys.webCapture", "web capture shortcut; web capture hotkey; web capture"},
    {"hotkeys.generalUtilities", "tool shortcuts; magnifier shortcut; toolkit shortcut; archive shortcut"},
    {"hotkeys.cameracoreRecording", "webcam shortcut; camera recording shortcut; cameracore hotkey"},
    {"hotkeys.multiDisplayCapture", "all displays shortcut; multi display hotkey; second screen shortcut"},
    {"screenshot-current-display", "screenshot of this screen; current display screenshot; second screen screenshot; focus display"},
    {"screenshot-all-displays", "screenshot every screen; all displays; all monitors screenshot; dual monitors"},
    {"menuBar.multiDisplayScreenshots", "tray menu display rows; multi display screenshot; all displays"},
    {"window-recording", "window recording; record one window; record an app window"},
    {"region-recording", "region recording; record part of the screen; record an area; region"},
    {"multi-window-recording", "multiple windows; side by side; =window mode"},
    {"multi-region-recording", "multiple regions; multi region; parallel regions; =region mode"},
    {"appcore-per-app-window", "per app audio; app window with sound; game window"},
    {"all-displays-audio", "audio routing; all displays; one file per display"},
    {"toolkit-all-displays-audio", "toolbar audio route; all displays; audio routing"},
    {"quick-setup", "quick setup; recording preset; presets"},
    {"mobilitycore-camera-pip", "picture in picture; webcam overlay; camera bubble; pip"},
    {"appcore-camera-pip", "picture in picture; webcam overlay; pip"},
    {"hotkeys.recordingCamera", "start recording shortcut; stop recording hotkey; camera toggle shortcut"},
    {"hotkeys.multiWindowCompanion", "multi window; option window; =window mode"},
    {"slices.hub", "settings sections; settings slices; open settings sections; cards; parked settings cards; settings windows"},
    {"slices.popoutWindows", "pop out; resizable slices; slice window; settings slices"},
    {"slices.parkCard", "park; pop out; undock; keep a card open"},
    {"slices.parkedCardsList", "parked; pop in all; pop in; open parked settings cards"},
    {"hotkeys.parkedSettingsCards", "open parked settings cards; parked settings cards hotkey; quick actions parked"},
    {"slices.settingsWindows", "settings windows; bring all to front; bring to front; window list"},
    {"onScreenToolkit", "floating toolbar; floating toolkit; toolbar on screen"},
    {"toolkit-master", "floating toolbar; floating toolkit; show toolkit; hide toolkit"},
    {"quitProtection", "quit protection; stop accidental quit; confirm quit"},
    {"settingsWindowStyle", "settings window look; dropdown style; tab strip; title bar"},
    {"colorVision", "colorblind; color blind; colour vision; accessible colours"},
    {"booleanControls", "toggle; switch; on off; circles; checkboxes"},
    {"interfaceTheme", "dark mode; light mode; theme; look and feel; =themes; =change theme; change the theme"},
    {"focus-display-picker", "display picker; monitor picker; choose a screen; second screen"},
    {"tool-magnifier", "magnifier; zoom lens; zoom in on the screen; screen magnifier"},
    {"tool-media-studio", "media studio; batch converter; convert videos; convert files"},
    {"tool-archive", "archiver; zip files; 7z; tar; compress files; unzip"},
    {"tool-magnifier-controls", "magnifier controls; zoom; focus mode"},
    {"screenshot-availability", "screenshot availability; which screenshots; screenshot options"},
    {"slices.removeQuillora", "remove quillora; uninstall quillora; uninstall the app"},
    {"quitProtectionOverlay", "quit protection overlay; quit warning; overlay"},
    {"hideSliceWindowOnPopIn", "pop in; slice window; keep the slice window closed"},
    {"askBeforePoppingParkedCardIn", "pop in; confirm pop in; ask before pop in"},
    {"dontPopInParkedCardWhilePinned", "pop in; pinned card; keep pinned"},
    {"showSettingsWindowsManagerOnSettingsSections", "settings windows; settings windows button; hub title bar"},
    {"showSettingsWindowsManagerInMenuBar", "settings windows; settings windows in the tray; tray menu settings windows"},
    {"application-audio-capture",
     "application audio; per app audio; system sound; record app sound; audio only; =audio only"},
    {"record-microphone", "record microphone; record my voice; mic; voice over; narration"},
    {"show-cursor", "show cursor; hide cursor; mouse pointer; show the mouse"},
    {"new-web-capture-window", "web capture; new browser window; open web capture"},
    {"new-recording-browser-window", "recording browser; web recording; new recording browser"},
    {"hotkeys.magnifierControls", "magnifier controls; magnifier shortcut"},
    {"recentCaptures.fullscreenPreview", "fullscreen preview; zoom screenshot; full screen preview"},
    {"guide.keywordSearch", "search features; find a feature; search this guide"},
    {"appBehaviorLayout", "app behavior; app behaviour; general settings"},
    {"settingsHints", "settings hints; information display; tips; tooltips"},
    {"settingsAccess", "settings access; dropdown style; open settings; settings window"},
    {"recordingDisplayOptions", "recording workflow; how capture starts; start recording"},
    {"revealInFinder", "show in file manager; reveal file; open folder after saving; file manager"},
    {"tool-quillora-tools-hub", "quil lora tools; quillora tools"},
    {"tool-quillora-tools-show-in", "quillora tools; tray menu; show in toolkit"},
    {"silentSettingsQuitProtection", "quit protection; silent quit protection; settings quit"},
    {"hotkeys.showMicrophoneStatus", "microphone status; mic status; is my mic on"},
    {"hide-popped-out-settings-slices", "hide settings slices; hide slices while recording; settings slices"},
    {"multiRegionSessionPanel", "multi region panel; region session panel; region"},
    {"tool-archive-password", "encrypt with password; archive password; aes-256; zipcrypto"},
    {"tool-archive-volume-split", "split archive; archive volumes; split zip; 7z"},
    {"tool-archive-destinations-history", "archive history; archive destinations; archiver"},
    {"cameracore", "cameracore; webcam recording; record webcam; camera core; usb camera"},
    {"cameracore-pause-resume", "pause recording; resume recording; cameracore pause; cameracore resume"},
    {"tool-text-to-speech", "text to speech; read aloud; speak text; speak selection"},
    // The containers, codecs and image formats the app writes, on the cards that choose them.
    {"recording-quality", "=fps; =frame rate; =framerate; frames per second; frame rate; recording format; video format; =mp4; =mov; codec; =h264; =h.264; =h 264; =h265; =h.265; "
                          "=h 265; =hevc"},
    {"screenshot-formats", "image format; screenshot format; =png; =jpeg; =jpg; =webp; =avif; =heic; =heif; =tiff"},
};

QStringList vocabularyPhrases(const char* text) {
  return QString::fromUtf8(text).split(QStringLiteral("; "), Qt::SkipEmptyParts);
}

void appendDistinctPhrase(QStringList& list, QSet<QString>& seen, const QString& phrase) {
  if (!seen.contains(phrase)) {
    seen.insert(phrase);
    list << phrase;
  }
}

// Cleans and expands every phrase, except, in the item rows, those marked to be taken as they
// stand.
QStringList expandItemPhrases(const QStringList& phrases, bool honourMarks) {
  QStringList result;
  QSet<QString> seen;
  for (const QString& phrase : phrases) {
    if (honourMarks && phrase.startsWith(QLatin1Char('='))) {
      appendDistinctPhrase(result, seen, phrase.mid(1));
      continue;
    }
    const QString cleaned = normalizedSearchText(phrase);
    if (cleaned.isEmpty()) continue;
    appendDistinctPhrase(result, seen, cleaned);
    for (const QString& expansion : FeatureSearchService::phraseExpansions().value(cleaned))
      appendDistinctPhrase(result, seen, expansion);
  }
  return result;
}

}  // namespace

const QHash<QString, QStringList>& FeatureSearchService::phraseExpansions() { return searchPhraseExpansions(); }

QStringList FeatureSearchService::expansions(const QString& phrase) {
  return phraseExpansions().value(normalizedSearchText(phrase));
}

QStringList FeatureSearchService::expandedPhrases(const QStringList& phrases) {
  return expandItemPhrases(phrases, false);
}

const QHash<QString, QStringList>& FeatureSearchService::itemSearchPhrases() {
  static const QHash<QString, QStringList> table = [] {
    QHash<QString, QStringList> rows;
    for (const VocabularyRow& row : kItemPhraseRows)
      rows.insert(QString::fromUtf8(row.key), expandItemPhrases(vocabularyPhrases(row.phrases), true));
    return rows;
  }();
  return table;
}

const QHash<QString, QSet<QString>>& FeatureSearchService::itemExactPhrases() {
  static const QHash<QString, QSet<QString>> table = [] {
    QHash<QString, QSet<QString>> rows;
    for (const VocabularyRow& row : kItemPhraseRows)
      for (const QString& phrase : vocabularyPhrases(row.phrases))
        if (phrase.startsWith(QLatin1Char('='))) rows[QString::fromUtf8(row.key)].insert(phrase.mid(1));
    return rows;
  }();
  return table;
}
