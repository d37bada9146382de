// System tray, keyboard shortcuts, save location.
#include "guide/catalog/catalog_section_builders.h"

#include "hotkeys/hotkey_manager.h"

using namespace CatalogText;
using C = SettingsPopoutCardID;
using G = GuideWindowID;

namespace {

constexpr int kCompanionWindowLimit = 10;

// "prefix.settings" "Settings" › "prefix.hotkeys" "Keyboard Shortcuts", then the rest.
QList<FeatureAccessStep> shortcutsTabSteps(const char* prefix, std::initializer_list<FeatureAccessStep> rest) {
  const QByteArray p(prefix);
  QList<FeatureAccessStep> steps{catalogStep(p + ".settings", "Settings", "gearshape"),
                                 catalogStep(p + ".hotkeys", "Keyboard Shortcuts", "keyboard")};
  steps << QList<FeatureAccessStep>(rest);
  return steps;
}

FeatureAccessStep generalShortcutsStep(const char* prefix) {
  return catalogStep(QByteArray(prefix) + ".general", "General Shortcuts", "gearshape.fill");
}

QList<FeatureAccessStep> sheetStepsWithPrefix(const char* prefix, const char* appearanceSymbol) {
  const QByteArray p(prefix);
  return {catalogStep(p + ".settings", "Settings", "gearshape"), catalogStep(p + ".appearance", "Appearance", appearanceSymbol),
          catalogStep(p + ".interfaceTheme", "Interface Theme", "rectangle.and.pencil.and.ellipsis"),
          catalogStep(p + ".settingsWindowMenu", "Settings Window & Menu…", "macwindow.on.rectangle")};
}

QuilloraFeatureSection traySection(const CatalogContext& c) {
  SectionItems s;
  s.add(ItemDraft("menuBar.dropdown", "Tray Menu"_t, "menubar.rectangle",
                  "Clicking the Quillora icon in the system tray reaches screenshots, recording controls, built-in "
                  "tools and settings. The menu adapts to the recording engine and display mode: CameraCore shows Open "
                  "Capture Window instead of Start Recording, and multi-display screenshot options appear only in "
                  "Multi-Display Mode."_t));
  QList<FeatureAccessStep> tooltipSteps{catalogStep("mb.menuBar", "System Tray", "menubar.rectangle")};
  for (FeatureAccessStep step : sheetStepsWithPrefix("mb", "paintpalette.fill")) tooltipSteps << step;
  tooltipSteps << catalogStep("mb.hintsAndGuidance", "Tips and guidance", "info.circle")
               << catalogStep("mb.showMenuBarTooltips", "Show tray menu tooltips", "text.bubble");
  s.add(ItemDraft("menuBar.tooltips", "Menu Tooltips"_t, "text.bubble",
                  "With Menu Tooltips on, hovering over the screenshot and recording rows shows short hints, such as "
                  "which display Full Screen captures and how Window Screenshot behaves. Tooltips are suppressed while "
                  "screenshots are blocked during an active recording."_t)
            .steps(tooltipSteps));
  s.addIf(c.settings.displayMode() == QLatin1String("multi"),
          ItemDraft("menuBar.multiDisplayScreenshots", "Multi-Display Screenshot Rows"_t, "display.2",
                    "In Multi-Display Mode the menu adds Focus Display Screenshot (a picker) and Capture All Displays "
                    "(every connected display as separate files). The rows are omitted in Single Display Mode."_t)
              .steps({catalogStep("mds.settings", "Settings", "gearshape"), catalogStep("mds.recording", "Recording", "record.circle"),
                      catalogStep("mds.displaySetup", "Display Setup", "display")})
              .note("Only listed when Multi-Display Mode is active under Recording → Display Setup."_t));
  s.add(ItemDraft("menuBar.buriedTools", "Buried Menu Items"_t, "eye.slash",
                  "Quillora Tools, Settings Sections and the main Settings row can be hidden from the tray menu. "
                  "Magnifier, Magnifier Controls and the other individual tools are never separate menu rows and live "
                  "only inside Quillora Tools. Magnifier on the toolkit and Text to Speech on the toolkit are in App "
                  "Behavior → General → Quillora Tools next to Show in (Hidden, System Tray, Toolkit, or System Tray "
                  "and Toolkit). Media Studio opens from Quillora Tools and has no settings window. The Settings and "
                  "Settings Sections rows are configured in Appearance → Interface Theme → Settings Window & Menu… → "
                  "Settings in the system tray. Assigned keyboard shortcuts still work when a row is hidden."_t)
            .steps({catalogStep("buried.settings", "Settings", "gearshape"),
                    catalogStep("buried.appBehavior", "App Behavior", "macwindow.on.rectangle"),
                    catalogStep("buried.general", "General", "square.stack.3d.up"),
                    catalogStep("buried.quilloraTools", "Quillora Tools", "shippingbox")})
            .note("Hidden until enabled in Appearance → Settings Window & Menu… or App Behavior → General → "
                  "Quillora Tools."_t)
            .diagram(G::featureNavBuriedTools, "toolSection"));
  QList<FeatureAccessStep> sectionsEntrySteps = sheetStepsWithPrefix("ss", "paintpalette");
  sectionsEntrySteps.last() = catalogStep("ss.windowAndMenu", "Settings Window & Menu…", "macwindow.on.rectangle");
  s.add(ItemDraft("menuBar.settingsSectionsEntry", "Settings Sections Menu Item"_t, "macwindow.on.rectangle",
                  "Settings Sections… opens the hub for a full Settings tab or a single settings slice in its own "
                  "window. The row appears when Settings in the system tray (same path) is Settings Sections only or "
                  "Both."_t)
            .steps(sectionsEntrySteps)
            .note("Hidden when Appearance → Interface Theme → Settings Window & Menu… → Settings in the system tray is "
                  "Settings only or Neither."_t)
            .diagram(G::featureNavSettingsSections, "hubMenuBar"));
  s.add(ItemDraft("menuBar.quilloraToolsEntry", "Quillora Tools Menu Item"_t, "shippingbox",
                  "Quillora Tools… opens the hub of built-in utilities (Media Studio with Archive mode, Magnifier, Text "
                  "to Speech). The row appears when Show in is System Tray or System Tray and Toolkit."_t)
            .steps({catalogStep("st.settings", "Settings", "gearshape"),
                    catalogStep("st.appBehavior", "App Behavior", "macwindow.on.rectangle"),
                    catalogStep("st.general", "General", "square.stack.3d.up"),
                    catalogStep("st.quilloraTools", "Quillora Tools", "shippingbox"),
                    catalogStep("st.showIn", "Show in", "menubar.rectangle")})
            .note("Hidden when App Behavior → General → Quillora Tools → Show in is Hidden or Toolkit."_t)
            .diagram(G::featureNavBuriedTools, "quilloraToolsMenuBar"));
  return catalogSection("access.menuBar", "System Tray", "menubar.rectangle", FeatureAccent::blue,
                        "Screenshots, recording, tools, and settings from the tray icon."_t, s.items());
}

QString recordingShortcutText(const CatalogContext& c) {
  if (c.engineIs("sc") && c.settings.recordingTarget() == QLatin1String("webRecording"))
    return c.shortcut("recording_toggle") +
           " toggles Web Recording—when idle it opens the Recording Browser; when recording it stops and saves. "_t +
           c.shortcut("web_recording_new_window") + " opens another Recording Browser window."_t;
  if (isAppCoreAudioOnlyCapture(c.settings))
    return c.shortcut("recording_toggle") +
           " toggles Audio Capture—when idle it opens the Audio Capture window; when recording it stops and saves."_t;
  return c.shortcut("recording_toggle") +
         " toggles Start/Stop Recording for MobilityCore and AppCore. While a screen recording is active, "_t +
         c.shortcut("recording_pause_toggle") +
         " pauses or resumes it — paused time is excluded from the saved file. When your engine supports camera "
         "picture-in-picture, "_t +
         c.shortcut("camera_toggle") +
         " toggles the camera overlay. CameraCore uses a separate recording toggle on the Recording Shortcuts card."_t;
}

QString generalUtilitiesText(const CatalogContext& c) {
  QStringList sentences;
  sentences << "Open Settings ("_t + c.shortcut("show_settings") + ") opens the main Settings window."_t;
  sentences << "Toggle Floating Toolkit Visibility ("_t + c.shortcut("floating_toolkit_toggle") +
                   ") temporarily hides or shows the on-screen toolbar."_t;
  sentences << "Open Archive ("_t + c.shortcut("show_archiver") + ") opens Media Studio in Archive mode."_t;
  if (c.supports(ToolkitHostCapability::magnifierHostUI))
    sentences << "Toggle Magnifier, Open Magnifier Controls, zoom in/out, focus mode, and freeze shortcuts are on the "
                 "Magnifier Shortcuts card."_t;
  if (c.settings.showSettingsWindowsManagerOnSettingsSections())
    sentences << "Open Settings Windows ("_t + c.shortcutOrNotAssigned("show_settings_windows_manager") +
                     ") opens the Settings Windows list."_t;
  if (c.hasParkedCards())
    sentences << "Open Parked Settings Cards ("_t + c.shortcutOrNotAssigned("show_parked_settings_cards") +
                     ") opens Settings Windows to manage parked cards."_t;
  return sentences.join(QLatin1Char(' '));
}

QuilloraFeatureSection hotkeysSection(const CatalogContext& c) {
  const AppSettings& st = c.settings;
  const bool web = st.webCaptureNetworkEnabled();
  SectionItems s;
  s.add(ItemDraft("hotkeys.customize", "Customizable Global Shortcuts"_t, "keyboard",
                  "Global shortcuts for capture, recording, settings and toolkit actions. Clicking a shortcut button in "
                  "Settings records a new combination, and conflicts are flagged before saving. The search field at "
                  "the top of the Keyboard Shortcuts tab jumps to a row, and Clear All Shortcuts removes every "
                  "assignment at once."_t)
            .steps(shortcutsTabSteps("hk", {})));
  s.add(ItemDraft("hotkeys.quickActions", "Quick Actions"_t, "rectangle.grid.2x2",
                  "Open Quick Actions… on the Keyboard Shortcuts tab opens a window of clickable buttons for the same "
                  "capture, recording and tool actions that can be assigned as hot keys. The buttons follow the "
                  "shortcuts currently shown on that tab."_t)
            .steps(shortcutsTabSteps("qa", {catalogStep("qa.open", "Open Quick Actions…", "rectangle.grid.2x2")})));
  QString screenshots = "Includes "_t + c.shortcut("screenshot_fullscreen") + " Full Screen, "_t +
                        c.shortcut("screenshot_selection") + " Selection, and "_t + c.shortcut("screenshot_window") +
                        " Window Screenshot. In Multi-Display Mode, "_t + c.shortcut("screenshot_current_display") +
                        " opens the Focus Display picker so you choose which monitor to capture. Capture All Displays ("_t +
                        c.shortcut("capture_all_displays") + ") has its own row when multi-display options are shown."_t;
  if (web)
    screenshots += " Web Capture ("_t + c.shortcut("web_capture") + ") and New Web Capture Window ("_t +
                   c.shortcut("web_capture_new_window") +
                   ") appear on the same card when Web Capture network access is enabled."_t;
  s.add(ItemDraft("hotkeys.screenshots", "Screenshot Shortcuts"_t, "camera.viewfinder", screenshots)
            .steps(shortcutsTabSteps("sshot", {catalogStep("sshot.screenshotShortcuts", "Screenshot Shortcuts", "camera.fill")}))
            .card(C::screenshotShortcuts));
  s.addIf(web, ItemDraft("hotkeys.webCapture", "Web Capture Shortcuts"_t, "globe",
                         c.shortcut("web_capture") + " opens the Web Capture browser for full-page PNG capture. "_t +
                             c.shortcut("web_capture_new_window") +
                             " opens an additional capture window when under the browser window limit. Both shortcuts "
                             "are on the Screenshot Shortcuts card."_t)
                   .steps(shortcutsTabSteps("wc", {catalogStep("wc.screenshotShortcuts", "Screenshot Shortcuts", "camera.fill")}))
                   .note("Requires Web Capture network access in App Behavior → General → In-App Browser Internet "
                         "Access."_t)
                   .card(C::screenshotShortcuts));
  const std::optional<QString> companion = c.multiWindowCompanion();
  s.add(ItemDraft("hotkeys.multiWindowCompanion",
                  companion ? "Multi-Window Screenshot ("_t + *companion + ")"_t
                            : "Multi-Window Screenshot (Alt + Window Shortcut)"_t,
                  "macwindow.on.rectangle.angled",
                  "Hold Alt while pressing your Window Screenshot shortcut to open multi-window mode—select up to "_t +
                      QString::number(kCompanionWindowLimit) +
                      " windows, then Capture saves each as a separate file. This companion shortcut is tied to Window "
                      "Screenshot and updates automatically when you change that shortcut; it is not listed as its own "
                      "editable row."_t)
            .steps({catalogStep("mw.menu", "System Tray", "menubar.rectangle"),
                    catalogStep("mw.multiWindow", "Screenshot Multiple Windows…", "macwindow")}));
  if (c.screenEngine()) {
    s.add(ItemDraft("hotkeys.recordingCamera", "Recording & Camera Shortcuts"_t, "record.circle", recordingShortcutText(c))
              .steps(shortcutsTabSteps("rc", {}))
              .card(C::recordingHotkeys));
  } else if (c.engineIs("cameracore")) {
    s.add(ItemDraft("hotkeys.cameracoreRecording", "CameraCore Recording Shortcut"_t, "video.fill",
                    c.shortcut("recording_toggle") +
                        " toggles CameraCore recording—when idle it opens the capture window; when recording it stops "
                        "and saves. Open Capture Window remains in the tray menu for manual control."_t)
              .steps(shortcutsTabSteps("cc", {catalogStep("cc.recording", "Recording Shortcuts", "record.circle")}))
              .card(C::recordingHotkeys));
  }
  const QString microphoneDefault =
      HotkeyManager::defaultHotkeys().value(QStringLiteral("show_microphone_status")).displayString();
  s.add(ItemDraft("hotkeys.showMicrophoneStatus", "Show Microphone Status"_t, "mic",
                  "Show Microphone Status ("_t + c.shortcut("show_microphone_status") + ", default "_t +
                      microphoneDefault +
                      ") is on Keyboard Shortcuts → Recording Shortcuts and in Quick Actions. The HUD says Microphone "
                      "on or Microphone off for MobilityCore (Record Microphone) and AppCore (the microphone toggle, "
                      "forced on in audio-only). For CameraCore it says the microphone follows the camera capture "
                      "window. The HUD stays out of active screen recordings and screenshots."_t)
            .steps(shortcutsTabSteps("mic", {catalogStep("mic.recording", "Recording Shortcuts", "record.circle"),
                                             catalogStep("mic.status", "Show Microphone Status", "mic")}))
            .noteIf(!st.isScreenRecordingEnabled(),
                    "The Recording Shortcuts card is shown when screen recording is enabled."_t)
            .card(C::recordingHotkeys));
  s.addIf(st.displayMode() != QLatin1String("single"),
          ItemDraft("hotkeys.multiDisplayCapture", "Multi-Display Capture Shortcut"_t, "display.2",
                    "Capture All Displays ("_t + c.shortcut("capture_all_displays") +
                        ") saves one image per connected monitor in a single action. Listed under the Multi-Display "
                        "Capture card when Multi-Display Mode is active."_t)
              .steps(shortcutsTabSteps("mdc", {catalogStep("mdc.multiDisplay", "Multi-Display Capture", "display.2")}))
              .note("Requires Multi-Display Mode — enable in Recording → Display Setup."_t)
              .card(C::multiDisplayCaptureHotkeys));
  s.add(ItemDraft("hotkeys.settingsSections", "Open Settings Sections Shortcut"_t, "list.bullet.rectangle",
                  "The Open Settings Sections shortcut ("_t + c.shortcut("show_settings_popout_launcher") +
                      ") always opens the Settings Sections hub—even when settings slices are hidden from the system "
                      "tray and floating toolkit. Open Settings ("_t +
                      c.shortcut("show_settings") +
                      ") opens the main Settings window; Toggle Floating Toolkit Visibility temporarily hides or shows "
                      "the on-screen toolbar."_t)
            .steps(shortcutsTabSteps("oss", {generalShortcutsStep("oss")}))
            .diagram(G::featureNavSettingsSections, "hubKeyboard"));
  s.addIf(st.showSettingsWindowsManagerOnSettingsSections(),
          ItemDraft("hotkeys.settingsWindows", "Open Settings Windows Shortcut"_t, "rectangle.on.rectangle",
                    "The Open Settings Windows shortcut ("_t + c.shortcutOrNotAssigned("show_settings_windows_manager") +
                        ") opens the Settings Windows list of open settings slices and related chrome. It is "
                        "unassigned by default. When Settings Windows is Off, the shortcut does not fire and the "
                        "Keyboard Shortcuts row is hidden."_t)
              .steps(shortcutsTabSteps("osw", {generalShortcutsStep("osw")}))
              .note("Requires Settings Windows On (Settings Window & Menu… in Appearance → Interface Theme)."_t));
  s.add(ItemDraft("hotkeys.parkedSettingsCards", "Open Parked Settings Cards"_t, "rectangle.stack",
                  "The Open Parked Settings Cards shortcut ("_t + c.shortcutOrNotAssigned("show_parked_settings_cards") +
                      ") opens Settings Windows so you can manage parked cards. It is unassigned by default. The "
                      "shortcut, the Settings Sections occupancy control (when Settings Windows is Off), and the Quick "
                      "Actions occupancy icon are available only while at least one settings card is parked. They do "
                      "not add a tray menu row; Show Settings Windows in the system tray is the single menu placement "
                      "for that manager."_t)
            .steps(shortcutsTabSteps("ops", {generalShortcutsStep("ops")}))
            .note("Available when at least one settings card is parked."_t));
  s.add(ItemDraft("hotkeys.quilloraTools", "Open Quillora Tools Shortcut"_t, "shippingbox",
                  "The Open Quillora Tools shortcut ("_t + c.shortcut("show_quillora_tools_launcher") +
                      ") always opens the Quillora Tools hub—even when the hub is hidden from the system tray and "
                      "floating toolkit. Open Settings Sections ("_t +
                      c.shortcut("show_settings_popout_launcher") +
                      ") opens the settings hub; Toggle Floating Toolkit Visibility temporarily hides or shows the "
                      "on-screen toolbar."_t)
            .steps(shortcutsTabSteps("ost", {generalShortcutsStep("ost")}))
            .diagram(G::featureNavBuriedTools, "quilloraToolsKeyboard"));
  s.addIf(c.supports(ToolkitHostCapability::magnifierHostUI),
          ItemDraft("hotkeys.magnifierControls", "Open Magnifier Controls Shortcut"_t, "slider.horizontal.3",
                    "The Open Magnifier Controls shortcut ("_t + c.shortcut("show_magnifier_controls") +
                        ") opens the magnifier tuning window—even when Magnifier is hidden from the floating toolkit. "
                        "Toggle Magnifier and zoom shortcuts are on the Magnifier Shortcuts card; assign any "
                        "combination in Settings."_t)
              .steps(shortcutsTabSteps("mc", {catalogStep("mc.magnifier", "Magnifier Shortcuts", "magnifyingglass.circle")}))
              .diagram(G::featureNavBuriedTools, "magnifier")
              .card(C::magnifierHotkeys));
  s.add(ItemDraft("hotkeys.cancelSelection", "Cancel Selection"_t, "xmark.circle",
                  "Press "_t + c.shortcut("cancel_selection") +
                      " to exit an active screenshot selection, window picker, multi-window panel, or region selector. "
                      "The shortcut uses the Super modifier so it works globally without consuming the Escape key in "
                      "other apps."_t)
            .steps(shortcutsTabSteps("cs", {generalShortcutsStep("cs")})));
  s.add(ItemDraft("hotkeys.generalUtilities", "General & Tool Shortcuts"_t, "gearshape.fill", generalUtilitiesText(c))
            .steps(shortcutsTabSteps("gu", {generalShortcutsStep("gu")}))
            .card(C::generalHotkeys));
  return catalogSection("access.hotkeys", "Keyboard Shortcuts", "keyboard", FeatureAccent::teal,
                        "Global hotkeys for capture, recording, settings, toolkit visibility, built-in tools, Quick "
                        "Actions, and magnifier controls."_t,
                        s.items());
}

QuilloraFeatureSection saveLocationSection(const CatalogContext& c) {
  const bool browser = c.settings.webCaptureNetworkEnabled() || c.settings.webRecordingNetworkEnabled();
  const QString chooseFolders =
      " Choose Folder… sets the active save path, Choose Default Folder… sets what Use Default returns to, and Use "
      "Default is labeled with that default folder name."_t;
  const QString outputFolder =
      browser ? "The Save locations card on the Save Location tab stores MobilityCore, AppCore, and CameraCore "
                "recordings, all screenshot modes, and in-app browser files under Recordings & screenshots."_t +
                    chooseFolders +
                    " When Web Capture or Web Recording network access is on, Save in-app browser captures in a folder "
                    "(on by default) puts full-page PNGs and Recording Browser movies in a Quillora Web Capture "
                    "subfolder inside that destination."_t
              : "The Save locations card on the Save Location tab stores MobilityCore, AppCore, and CameraCore "
                "recordings plus all screenshot modes under Recordings & screenshots."_t +
                    chooseFolders;
  SectionItems s;
  s.add(ItemDraft("saveLocation.outputFolder", "Save Locations"_t, "folder.fill", outputFolder)
            .steps({catalogStep("sl.settings", "Settings", "gearshape"), catalogStep("sl.saveLocation", "Save Location", "folder.fill"),
                    catalogStep("sl.recordingsCard", "Save locations", "film.stack")})
            .card(C::recordingsAndScreenshots));
  QList<FeatureAccessStep> toolkitSteps = sheetStepsWithPrefix("slt", "paintpalette.fill");
  toolkitSteps << catalogStep("slt.toolkit", "On-Screen Toolkit", "square.grid.2x2");
  s.add(ItemDraft("saveLocation.toolkitShortcut", "Save Location on Floating Toolkit"_t, "folder.badge.gearshape",
                  "When enabled, a folder button on the floating toolkit (left of the Settings gear) jumps straight to "
                  "the Save Location tab, whether or not Settings Sections or the main Settings menu item is "
                  "visible."_t)
            .steps(toolkitSteps)
            .note("Hidden when Show Save Location on toolbar is off in Appearance → Interface Theme → Settings Window & "
                  "Menu… → On-Screen Toolkit → Toolbar buttons."_t));
  s.add(ItemDraft("saveLocation.convertOutput", "Converted File Output"_t, "arrow.triangle.2.circlepath",
                  "Converting a capture from Recent Captures or using Batch convert… writes into a subfolder of the "
                  "save location named for the converter's output type. Originals are not replaced."_t)
            .steps({catalogStep("co.settings", "Settings", "gearshape"), catalogStep("co.saveLocation", "Save Location", "folder.fill"),
                    catalogStep("co.recentCaptures", "Recent captures", "clock.arrow.circlepath")}));
  s.add(ItemDraft("saveLocation.revealInFinder", "Reveal saved file in the file manager"_t, "folder",
                  "With Reveal saved file in the file manager on, a file manager window highlights new screenshots, "
                  "recordings, in-app browser full-page captures, web recordings, Archiver output and convert output "
                  "right after they save. Any capture can still be revealed later from its Recent Captures row menu or "
                  "the Media Studio Reveal buttons."_t)
            .steps({catalogStep("rif.settings", "Settings", "gearshape"),
                    catalogStep("rif.saveLocation", "Save Location", "folder.fill"),
                    catalogStep("rif.saveLocations", "Save locations", "film.stack"),
                    catalogStep("rif.afterCapture", "After save", "folder"),
                    catalogStep("rif.reveal", "Reveal saved file in the file manager", "folder")})
            .card(C::recordingsAndScreenshots));
  return catalogSection("access.saveLocation", "Save Location", "folder.fill", FeatureAccent::green,
                        "Where screenshots and recordings are saved on this computer."_t, s.items());
}

}  // namespace

QList<QuilloraFeatureSection> accessSections(const CatalogContext& context) {
  return {traySection(context), hotkeysSection(context), saveLocationSection(context)};
}
