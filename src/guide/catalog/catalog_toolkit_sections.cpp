// The on-screen toolkit and the built-in tools.
#include "guide/catalog/catalog_section_builders.h"

using namespace CatalogText;
using C = SettingsPopoutCardID;
using G = GuideWindowID;

namespace {

constexpr int kToolkitWindowLimit = 10;
constexpr int kToolkitRegionLimit = 5;

// Tray › Settings › Appearance › Interface Theme › Settings Window & Menu… › On-Screen Toolkit.
QList<FeatureAccessStep> toolkitSettingsPrefix() {
  return {catalogStep("menuBar", "System Tray", "menubar.rectangle"),
          catalogStep("settings", "Settings", "gearshape"),
          catalogStep("appearanceTab", "Appearance", "paintpalette.fill"),
          catalogStep("interfaceTheme", "Interface Theme", "rectangle.and.pencil.and.ellipsis"),
          catalogStep("settingsWindowMenu", "Settings Window & Menu…", "macwindow.on.rectangle"),
          catalogStep("floatingToolkit", "On-Screen Toolkit", "square.grid.2x2")};
}

QList<FeatureAccessStep> toolkitSettingsSteps(const FeatureAccessStep& last) {
  QList<FeatureAccessStep> steps = toolkitSettingsPrefix();
  steps << last;
  return steps;
}

// Tray › Settings › App Behavior › General › Quillora Tools, then the rest.
QList<FeatureAccessStep> toolsPrefixSteps(const QList<FeatureAccessStep>& rest) {
  QList<FeatureAccessStep> steps{catalogStep("menuBar", "System Tray", "menubar.rectangle"),
                                 catalogStep("settings", "Settings", "gearshape"),
                                 catalogStep("appBehavior", "App Behavior", "bell.fill"),
                                 catalogStep("generalCard", "General", "square.stack.3d.up"),
                                 catalogStep("quilloraTools", "Quillora Tools", "shippingbox")};
  steps << rest;
  return steps;
}

QList<FeatureAccessStep> archiveSteps(const FeatureAccessStep& last) {
  return {catalogStep("tools", "Quillora Tools", "shippingbox"), catalogStep("archive", "Archive", "archivebox"), last};
}

}  // namespace

std::optional<QuilloraFeatureSection> toolkitSection(const CatalogContext& c) {
  const AppSettings& st = c.settings;
  const bool cameraCore = c.engineIs("cameracore");
  // Items that describe a control on the bar: one step while the bar is shown, else the way to
  // turn it on.
  const auto onBar = [&](ItemDraft draft) {
    if (st.showFloatingToolkit()) return draft.steps({catalogStep("floatingToolkit", "On-Screen Toolkit", "square.grid.2x2")});
    return draft.steps(toolkitSettingsSteps(catalogStep("showToolkit", "Show On-Screen Toolkit", "switch.2")))
        .note("The on-screen toolkit is hidden until you turn on Show On-Screen Toolkit in Appearance → Interface "
              "Theme → Settings Window & Menu… → On-Screen Toolkit."_t);
  };
  SectionItems s;
  s.add(ItemDraft("toolkit-master", "On-Screen Toolkit"_t, "square.grid.2x2",
                  "A draggable floating bar for screenshots, recording, engine and target selection, and quick links "
                  "to Settings. It can be dragged anywhere, is pulled lightly against an edge when released near a "
                  "border, and remembers its position. The whole bar is turned off in Appearance → Interface Theme → "
                  "Settings Window & Menu… → On-Screen Toolkit."_t)
            .steps(toolkitSettingsSteps(catalogStep("showToolkit", "Show On-Screen Toolkit", "switch.2")))
            .note("The toolkit is hidden until you turn on Show On-Screen Toolkit in Appearance → Interface Theme → "
                  "Settings Window & Menu… → On-Screen Toolkit."_t));
  s.add(onBar(ItemDraft("toolkit-shot", "Shot"_t, "camera.fill",
                        "A menu of screenshot modes: selection, full screen, window, multi-window, and with several "
                        "displays Focus Display Screenshot and capture all displays. It is disabled while a recording "
                        "runs unless screenshots during recording are allowed."_t)
                  .diagram(G::toolkitComponents, "shot")));
  s.add(onBar(ItemDraft("toolkit-record", "Record"_t, "record.circle",
                        "Starts or stops screen recording with the current engine, target and quality. With Focus "
                        "Display as the target it opens the Focus Display picker first; with CameraCore it can open "
                        "the capture window and start at once when \"Toolkit Record starts CameraCore immediately\" is "
                        "on in Recording → Engine & Quality → Start behavior."_t)));
  s.add(onBar(ItemDraft("toolkit-engine", "Engine"_t, "bolt.circle",
                        "Switches the recording engine between MobilityCore, AppCore and CameraCore. The targets and "
                        "bar controls follow; CameraCore hides the display target picker."_t)));
  s.addIf(!cameraCore,
          onBar(ItemDraft("toolkit-target", "Recording Target"_t, "display",
                          "Chooses the recording target type for MobilityCore or AppCore—such as "_t +
                              "Focus Display, active display, all displays (MobilityCore only), Window, Multiple Windows "
                              "(up to "_t +
                              QString::number(kToolkitWindowLimit) +
                              " files, MobilityCore), Region, Multiple Regions (up to "_t +
                              QString::number(kToolkitRegionLimit) + " files, MobilityCore)"_t +
                              (st.webRecordingNetworkEnabled() ? ", or Web Recording"_t : QString()) +
                              ". The list matches the targets available for your display setup and engine. For Focus "
                              "Display, the toolbar sets the target mode; the actual display is chosen in the Focus "
                              "Display picker when you start recording."_t)));
  s.addIf(!cameraCore && st.recordingTarget() == QLatin1String("all") && st.isAllDisplaysRecordingMode() &&
              st.isMicrophoneEnabledForCurrentEngine(),
          onBar(ItemDraft("toolkit-all-displays-audio", "All-Displays Audio Route"_t, "speaker.wave.2",
                          "When All Displays is the recording target, this menu chooses one-file versus every-file "
                          "audio routing and, in one-file mode, which display supplies the microphone track. Open All "
                          "Displays guide from the menu for full detail."_t)
                    .diagram(G::allDisplaysAudio, "oneFileMode")));
  s.add(ItemDraft("toolkit-shortcut-buttons", "Toolbar Shortcut Buttons"_t, "link",
                  "Optional buttons on the floating bar jump straight to Appearance settings, Save Location settings, "
                  "or open Media Studio in Archive mode for creating ZIP, 7-Zip, and TAR archives with None–High "
                  "compression (or extracting ZIP, 7-Zip, TAR, TAR.GZ, RAR, and other supported archives) — same as "
                  "Archive inside Media Studio or "_t +
                      c.shortcut("show_archiver") +
                      ". Each shortcut is controlled by its own toggle under Appearance → Interface Theme → Settings "
                      "Window & Menu… → On-Screen Toolkit → Toolbar buttons."_t)
            .steps(toolkitSettingsSteps(catalogStep("toolbarButtons", "Toolbar buttons", "link")))
            .note("Shortcut buttons are hidden until you enable each toggle under Appearance → Interface Theme → "
                  "Settings Window & Menu… → On-Screen Toolkit → Toolbar buttons."_t)
            .diagram(G::featureNavBuriedTools, "toolbarShortcuts"));
  s.add(onBar(ItemDraft("toolkit-settings-info", "Settings and Toolkit Guide"_t, "gearshape",
                        "The gear button opens Quillora Settings (the same as the Open Settings shortcut), and the info "
                        "button beside it opens the Toolkit components guide, which labels every control on the bar."_t)
                  .diagram(G::toolkitComponents, "settings")));
  s.add(ItemDraft("toolkit-settings-sections", "Settings Picker Button"_t, "macwindow.on.rectangle",
                  "The window button opens the Settings picker (same as "_t + c.shortcut("show_settings_popout_launcher") +
                      "). Toggle it in Appearance → Interface Theme → Settings Window & Menu… → On-Screen Toolkit → Show "
                      "Settings picker on toolbar. Tray menu layout is in the same sheet under Settings in the system "
                      "tray."_t)
            .steps(toolkitSettingsSteps(catalogStep("settingsPicker", "Show Settings picker on toolbar", "switch.2")))
            .note("Hidden until Appearance → Interface Theme → Settings Window & Menu… → On-Screen Toolkit → Show "
                  "Settings picker on toolbar is on and the on-screen toolkit is visible."_t)
            .diagram(G::settingsWindowStyle, "floatingToolkit"));
  s.add(ItemDraft("toolkit-collapsible-pill", "Collapsible Button Mode"_t, "chevron.left",
                  "With collapsible mode on, a chevron folds the bar into a small button at the screen edge, and "
                  "clicking the button expands it again. This is separate from hiding the toolkit or toggling it with a "
                  "shortcut."_t)
            .steps(toolkitSettingsSteps(
                catalogStep("toolbarStyle", "Allow collapse to button", "chevron.left.forwardslash.chevron.right")))
            .note("Collapsible mode is off by default. Enable Allow collapse to button in Appearance → Interface Theme → "
                  "Settings Window & Menu… → On-Screen Toolkit."_t)
            .diagram(G::settingsWindowStyle, "floatingToolkit"));
  s.addIf(cameraCore,
          ItemDraft("toolkit-cameracore-autostart", "CameraCore Auto-Start from Toolbar"_t, "video.fill",
                    "When CameraCore is the selected engine, Record can open the capture window and start recording "
                    "immediately—no second click. It is off by default; turn it on only if you want one-press recording "
                    "from the bar."_t)
              .steps({catalogStep("menuBar", "System Tray", "menubar.rectangle"), catalogStep("settings", "Settings", "gearshape"),
                      catalogStep("recording", "Recording", "record.circle"),
                      catalogStep("engineQuality", "Engine & Quality", "cpu"),
                      catalogStep("howCaptureStarts", "Start behavior", "play.circle"),
                      catalogStep("autoStart", "Toolkit Record starts CameraCore immediately", "play.circle")})
              .note("Only available when CameraCore is your recording engine. Off by default in Recording → Engine & "
                    "Quality → Start behavior."_t)
              .diagram(G::featureNavBuriedTools, "cameracoreAutostart"));
  return catalogSection("on-screen-toolkit", "On-Screen Toolkit", "square.grid.2x2", FeatureAccent::purple,
                        "The floating toolbar for capture, recording, and quick settings access when the system tray is "
                        "hard to reach."_t,
                        s.items());
}

std::optional<QuilloraFeatureSection> builtInToolsSection(const CatalogContext& c) {
  const AppSettings& st = c.settings;
  const bool magnifier = c.supports(ToolkitHostCapability::magnifierHostUI);
  const bool speech = c.supports(ToolkitHostCapability::screenReaderHostUI);
  const QString launcherShortcut = c.shortcut("show_quillora_tools_launcher");
  const FeatureAccessStep showIn = catalogStep("showIn", "Show in", "menubar.rectangle");
  const bool launcherPlaced = st.quilloraToolsLauncherEnabled() &&
                              (st.showQuilloraToolsLauncherInMenuBar() || st.showQuilloraToolsLauncherInFloatingToolkit());
  SectionItems s;
  s.add(ItemDraft("tool-quillora-tools-hub", "Quillora Tools"_t, "shippingbox",
                  "A launcher window with three Quillora 2.0 tool destinations—Media Studio (batch and archive), "
                  "Magnifier, and Text to Speech. Open it from the system tray (when enabled), the floating toolkit "
                  "button (when enabled), the "_t +
                      launcherShortcut +
                      " keyboard shortcut (always), App Behavior → General → Open Quillora Tools…, or Support → "
                      "Application → Explore Features → search “Quillora Tools” → Open Quillora Tools…; each row opens "
                      "or toggles the matching tool."_t)
            .steps(toolsPrefixSteps({showIn}))
            .note(launcherPlaced ? "Show in is System Tray, Toolkit, or System Tray and Toolkit. Choose Hidden in App "
                                   "Behavior → General → Quillora Tools to hide the hub from those places. The "_t +
                                       launcherShortcut + " shortcut and Open Quillora Tools… still work."_t
                                 : "Hidden until Show in is System Tray, Toolkit, or System Tray and Toolkit in App "
                                   "Behavior → General → Quillora Tools. The "_t +
                                       launcherShortcut + " shortcut and Open Quillora Tools… still work."_t)
            .diagram(G::featureNavBuriedTools, "quilloraToolsHub")
            .action(QuilloraFeatureInlineAction::openQuilloraTools)
            .card(C::appBehaviorAndNotifications));
  QList<FeatureAccessStep> placementSteps{showIn};
  QStringList toggles;
  if (magnifier) {
    placementSteps << catalogStep("magnifierToolkit", "Magnifier on the toolkit", "magnifyingglass.circle");
    toggles << "Magnifier on the toolkit"_t;
  }
  if (speech) {
    placementSteps << catalogStep("speechToolkit", "Text to Speech on the toolkit", "speaker.wave.2.circle");
    toggles << "Text to Speech on the toolkit"_t;
  }
  QString placement =
      "On App Behavior → General → Quillora Tools, Show in is Hidden, System Tray, Toolkit, or System Tray and "
      "Toolkit. Hidden turns the launcher off in those places and leaves the tray and toolkit choices as they were. "
      "The keyboard shortcut and Open Quillora Tools… still work. "_t;
  if (!toggles.isEmpty())
    placement += toggles.join(" and "_t) + (toggles.size() > 1 ? " sit"_t : " sits"_t) + " on the same section. "_t;
  placement += magnifier ? "Magnifier Controls… tunes the lens from this section."_t
                         : "Placement for the tools that are offered is on this section."_t;
  s.add(ItemDraft("tool-quillora-tools-show-in", "Quillora Tools Show in"_t, "menubar.rectangle", placement)
            .steps(toolsPrefixSteps(placementSteps))
            .diagram(G::featureNavBuriedTools, "placementToggles")
            .card(C::appBehaviorAndNotifications));
  const QList<FeatureAccessStep> mediaStudioSteps =
      toolsPrefixSteps({catalogStep("openMediaStudio", "Media Studio", "film.stack")});
  const bool archiveButton = st.showFloatingToolkitArchiverButton();
  const QString mediaStudioNote =
      "Media Studio is not a separate tray menu item—open it from Quillora Tools. The floating-toolbar Archive shortcut "
      "stays hidden until you enable Show Archive on toolbar in Appearance → Interface Theme → Settings Window & Menu… "
      "→ On-Screen Toolkit → Toolbar buttons."_t;
  const QString archiverShortcut = c.shortcut("show_archiver");
  s.add(ItemDraft("tool-media-studio", "Media Studio"_t, "film.stack",
                  "The unified media and archive destination with two modes: Batch (multi-file jobs from Recent "
                  "Captures or drag-and-drop) and Archive (create ZIP, 7Z and TAR archives with None–High compression, "
                  "TAR as .tar.gz when compressed, or extract ZIP, 7Z, TAR, TAR.GZ, RAR and other supported formats). "
                  "Batch and Archive open from Quillora Tools or inside Media Studio and are not tray menu rows. The "
                  "Open Archive keyboard shortcut ("_t +
                      archiverShortcut + ") also opens Archive mode."_t)
            .steps(mediaStudioSteps)
            .noteIf(!archiveButton, mediaStudioNote)
            .diagram(G::featureNavBuriedTools, "mediaStudio"));
  s.add(ItemDraft("tool-archive", "Archive"_t, "archivebox",
                  "Create ZIP, 7Z and TAR archives (TAR as .tar.gz when compressed) or extract ZIP, 7Z, TAR, TAR.GZ, RAR "
                  "and other supported formats. Drag files onto Media Studio in Archive mode, or use create and extract "
                  "from the Archiver menu when Archive is frontmost. Open Archive from Quillora Tools, the Open Archive "
                  "keyboard shortcut ("_t +
                      archiverShortcut + "), or the optional floating-toolbar Archive button."_t)
            .steps(mediaStudioSteps)
            .noteIf(!archiveButton, mediaStudioNote)
            .diagram(G::featureNavBuriedTools, "mediaStudio")
            .action(QuilloraFeatureInlineAction::openMediaStudioArchive));
  s.add(ItemDraft("tool-archive-password", "Archive password encryption"_t, "lock",
                  "While creating a ZIP or 7Z archive, Encrypt with password takes the password twice. ZIP can use "
                  "AES-256 or ZipCrypto (legacy, broader compatibility), 7Z uses its own encryption, and TAR cannot be "
                  "password-encrypted. The Archiver menu also offers Encryption → Encrypt Archives and Set Password… "
                  "when the format supports encryption. These options live in Archive mode, not on a Settings tab."_t)
            .steps(archiveSteps(catalogStep("encrypt", "Encrypt with password", "lock")))
            .diagram(G::featureNavBuriedTools, "mediaStudio")
            .action(QuilloraFeatureInlineAction::openMediaStudioArchive));
  s.add(ItemDraft("tool-archive-volume-split", "Split archives"_t, "square.split.2x1",
                  "The Archiver menu's Split Archives offers Don't Split, 100 MB Volumes, 650 MB Volumes (CD), 4.7 GB "
                  "Volumes (DVD) or Custom Size…; ZIP and 7Z can be split, TAR cannot. Dropping a numbered set such as "
                  "file.001 and file.002 offers to combine the parts. Split size is an Archive-mode option, not a "
                  "Settings tab."_t)
            .steps(archiveSteps(catalogStep("split", "Split Archives", "square.split.2x1")))
            .diagram(G::featureNavBuriedTools, "mediaStudio")
            .action(QuilloraFeatureInlineAction::openMediaStudioArchive));
  s.add(ItemDraft("tool-archive-destinations-history", "Archive destinations and history"_t, "folder",
                  "Archive Destination and Extraction Destination in the Archiver menu remember where new archives and "
                  "extracted files go: Downloads, Desktop, Documents or Projects when that folder exists, or Add "
                  "Location… for another folder. Completed create and extract operations are kept in a local archive "
                  "history of the newest 50. There is no separate Favorites browser, and none of this is a Settings "
                  "tab."_t)
            .steps(archiveSteps(catalogStep("destination", "Archive Destination", "folder")))
            .diagram(G::featureNavBuriedTools, "mediaStudio")
            .action(QuilloraFeatureInlineAction::openMediaStudioArchive));
  const QString magnifierNote =
      st.showMagnifierInFloatingToolkit()
          ? "Magnifier on the toolkit is on. Magnifier is not a separate tray menu item—open it from Quillora Tools. "
            "Turn the toggle off in App Behavior → General → Quillora Tools to hide the floating-bar button."_t
          : "Magnifier is not a separate tray menu item—open it from Quillora Tools. Hidden from the floating toolkit "
            "until you turn on Magnifier on the toolkit in App Behavior → General → Quillora Tools."_t;
  const QList<FeatureAccessStep> magnifierSteps =
      toolsPrefixSteps({catalogStep("toolkitToggle", "Magnifier on the toolkit", "magnifyingglass.circle")});
  s.addIf(magnifier,
          ItemDraft("tool-magnifier", "Magnifier"_t, "magnifyingglass.circle",
                    "A screen magnifier overlay that follows the pointer, toggled from Quillora Tools, the floating "
                    "toolkit or assigned shortcuts. Magnifier Controls (from the Magnifier hub row, App Behavior → "
                    "General → Open Magnifier Controls… or its shortcut) adjust zoom, shape, outline and focus mode "
                    "while the lens is visible. The shortcuts work when the hub and toolbar buttons are hidden."_t)
              .steps(magnifierSteps)
              .note(magnifierNote)
              .diagram(G::featureNavBuriedTools, "magnifier"));
  s.addIf(magnifier,
          ItemDraft("tool-magnifier-controls", "Magnifier Controls"_t, "slider.horizontal.3",
                    "Magnifier Controls tunes Zoom & Size, Shape, Outline, Focus Mode and Freeze Magnifier while the "
                    "lens is visible. It opens from Quillora Tools, App Behavior → General → Open Magnifier Controls…, "
                    "the Magnifier hub row or the Open Magnifier Controls shortcut."_t)
              .steps(magnifierSteps)
              .note(magnifierNote)
              .diagram(G::featureNavBuriedTools, "magnifier")
              .action(QuilloraFeatureInlineAction::openMagnifierControls));
  s.addIf(speech,
          ItemDraft("tool-text-to-speech", "Text to Speech"_t, "speaker.wave.2.circle",
                    "Reads text aloud from a dedicated speech window or the current selection. The window is opened "
                    "from the floating toolkit menu to type or paste text, pick an installed voice and speed, and play. "
                    "Speak Selection reads highlighted text and needs Accessibility permission. The speech window can "
                    "be pinned above other apps, like Media Studio."_t)
              .steps(toolsPrefixSteps({catalogStep("toolkitToggle", "Text to Speech on the toolkit", "speaker.wave.2.circle")}))
              .note(st.showScreenReaderInFloatingToolkit()
                        ? "Text to Speech appears only on the floating toolkit. Turn off Text to Speech on the toolkit "
                          "in App Behavior → General → Quillora Tools to hide the control."_t
                        : "Hidden from the floating toolkit until you turn on Text to Speech on the toolkit in App "
                          "Behavior → General → Quillora Tools."_t)
              .diagram(G::featureNavBuriedTools, "textToSpeech"));
  return catalogSection("built-in-tools", "Built-in Tools", "shippingbox", FeatureAccent::pink,
                        "Three Quillora 2.0 destinations—Media Studio (with Archive mode), Magnifier, and Text to "
                        "Speech. Open tools from Quillora Tools; toolkit placement is per destination."_t,
                        s.items());
}
