// Screenshots, screen recording, window and region capture, camera.
#include "guide/catalog/catalog_section_builders.h"

using namespace CatalogText;
using C = SettingsPopoutCardID;
using G = GuideWindowID;

namespace {

// Counts the texts name, kept with the limits they describe.
constexpr int kMultiWindowLimit = 10;
constexpr int kMultiRegionLimit = 5;

QString catalogNumber(int value) { return QString::number(value); }

const QList<FeatureAccessStep> kDisplaySetupSteps{catalogStep("settings", "Settings", "gearshape"),
                                                  catalogStep("recording", "Recording", "record.circle"),
                                                  catalogStep("display-setup", "Display Setup", "display.2")};

QList<FeatureAccessStep> recordingSteps(std::initializer_list<FeatureAccessStep> rest) {
  QList<FeatureAccessStep> steps{catalogStep("settings", "Settings", "gearshape"),
                                 catalogStep("recording", "Recording", "record.circle")};
  steps << QList<FeatureAccessStep>(rest);
  return steps;
}

QList<FeatureAccessStep> trayCameraSteps(std::initializer_list<FeatureAccessStep> rest) {
  QList<FeatureAccessStep> steps{catalogStep("menu", "System Tray", "camera.fill")};
  steps << QList<FeatureAccessStep>(rest);
  return steps;
}

const QList<FeatureAccessStep> kWhatAppearsSteps{
    catalogStep("settings", "Settings", "gearshape"),
    catalogStep("appearance", "Appearance", "paintpalette.fill"),
    catalogStep("interfaceTheme", "Interface Theme", "rectangle.and.pencil.and.ellipsis"),
    catalogStep("settingsWindowMenu", "Settings Window & Menu…", "macwindow.on.rectangle"),
    catalogStep("capturePresentation", "What Appears in Recordings", "display")};

QuilloraFeatureSection screenshotsSection(const CatalogContext& c) {
  const bool web = c.settings.webCaptureNetworkEnabled();
  const bool single = c.settings.displayMode() == QLatin1String("single");
  const QString multiDisplayNote = "Requires Multi-Display Mode — enable in Recording → Display Setup."_t;
  const QString webNote = "Requires Web Capture network access in App Behavior → General → In-App Browser Internet Access."_t;
  const QList<FeatureAccessStep> formatSteps{catalogStep("settings", "Settings", "gearshape"),
                                             catalogStep("screenshots", "Screenshots", "camera.fill"),
                                             catalogStep("format", "File Format", "doc")};
  SectionItems s;
  s.add(ItemDraft("screenshot-fullscreen", "Full Screen Screenshot"_t, "rectangle.inset.filled",
                  "Captures the main display in one image in the chosen screenshot format. On computers with "
                  "several monitors it still targets the primary display only."_t));
  s.add(ItemDraft("screenshot-selection", "Selection Screenshot"_t, "rectangle.dashed",
                  "Drag a rectangle over any visible area of the screen. The selection works across monitors and "
                  "produces a single image file for the selected bounds."_t));
  s.add(ItemDraft("screenshot-window", "Window Screenshot"_t, "macwindow",
                  "Opens Window Manager so you can click one window for a clean, framed capture. It saves one image "
                  "file and respects the application exclusions configured in Settings."_t));
  s.add(ItemDraft("screenshot-multi-window", "Multiple Window Screenshots"_t, "macwindow.on.rectangle",
                  "Hold Alt while triggering the Window screenshot shortcut ("_t + c.shortcut("screenshot_window") +
                      "), or use the dedicated multi-window hotkey when configured. Select up to "_t +
                      catalogNumber(kMultiWindowLimit) + " windows in Window Manager and receive one image file per window."_t)
            .steps({catalogStep("kb", "Keyboard Shortcuts", "command"),
                    catalogStep("window-hotkey", "Window Screenshot", "macwindow")}));
  s.add(ItemDraft("screenshot-current-display", "Focus Display Screenshot"_t, "display",
                  "Opens the Focus Display picker so you can choose which monitor to capture. One image is saved for "
                  "the selected display. It uses the same Focus Display Picker panel described under Screen "
                  "Recording → Focus Display Picker."_t)
            .steps(kDisplaySetupSteps)
            .noteIf(single, multiDisplayNote));
  s.add(ItemDraft("screenshot-all-displays", "Capture All Displays"_t, "display.2",
                  "Saves one image per connected display in a single action, as separate files with per-display "
                  "naming rather than a stitched panorama."_t)
            .steps(kDisplaySetupSteps)
            .noteIf(single, multiDisplayNote));
  s.add(ItemDraft("screenshot-formats", "Screenshot Formats"_t, "doc.richtext",
                  "Choose PNG (the default), JPEG, TIFF, HEIC, AVIF or WebP in Settings → Screenshots. AVIF, WebP and "
                  "some other formats are captured through a PNG bridge first and converted before saving."_t)
            .steps(formatSteps)
            .card(C::fileFormat));
  QList<FeatureAccessStep> availabilitySteps = formatSteps;
  availabilitySteps << catalogStep("availability", "Screenshot Availability", "camera.fill");
  s.add(ItemDraft("screenshot-availability", "Screenshot Availability"_t, "camera.fill",
                  "The File Format card on the Screenshots tab opens the Screenshot Availability Guide. It lists the "
                  "capture options of the current display mode (Single Display Mode or Multi-Display Mode), explains "
                  "that the mode is changed under Recording → Display Setup, and shows Web Capture when Web Capture "
                  "network access is on."_t)
            .steps(availabilitySteps));
  s.add(ItemDraft("screenshot-exclusions", "Application Exclusions (Screenshots)"_t, "minus.circle.fill",
                  "Excluded apps never appear in Window Manager or in window-based screenshot picks and captures. The "
                  "list persists across launches, and entries are removed on the same card."_t)
            .steps({catalogStep("settings", "Settings", "gearshape"), catalogStep("screenshots", "Screenshots", "camera.fill"),
                    catalogStep("exclusions", "Application Exclusions", "minus.circle.fill")})
            .card(C::applicationExclusions));
  s.addIf(web, ItemDraft("web-capture", "Web Capture"_t, "globe",
                         "Capture a full web page as a single PNG from the in-app Web Capture browser—scroll-stitched, "
                         "not a viewport crop. Open the browser from the system tray, Keyboard Shortcuts ("_t +
                             c.shortcut("web_capture") +
                             "), or assigned hotkeys; navigate to a URL, then capture from the capture bar. Use New Web "
                             "Capture Window… to open another tabbed or standalone capture window while one is already "
                             "open. Automatic capture and session restore are in App Behavior → General → In-App Browser "
                             "Internet Access → Web Capture settings…; chat widgets and cookie banners are always hidden "
                             "while capturing; browser chrome theme is in Appearance."_t)
                   .steps(trayCameraSteps({catalogStep("web-capture", "Web Capture", "globe")}))
                   .note(webNote));
  s.addIf(web, ItemDraft("new-web-capture-window", "New Web Capture Window…"_t, "macwindow.badge.plus",
                         "Opens another tabbed or standalone Web Capture window while one is already open, from the tray "
                         "menu item New Web Capture Window… or a shortcut assigned on Keyboard Shortcuts → Screenshot "
                         "Shortcuts."_t)
                   .steps({catalogStep("menu", "System Tray", "menubar.rectangle"),
                           catalogStep("new-window", "New Web Capture Window…", "macwindow.badge.plus")})
                   .note(webNote));
  const QString summary = web ? "Full screen, selection, window, multi-display, and web page capture with configurable "
                                "formats and exclusions."_t
                              : "Full screen, selection, window, and multi-display capture with configurable formats "
                                "and exclusions."_t;
  return catalogSection("screenshots", "Screenshots", "camera.fill", FeatureAccent::blue, summary, s.items());
}

QuilloraFeatureSection screenRecordingSection(const CatalogContext& c) {
  const AppSettings& st = c.settings;
  const bool screen = c.screenEngine();
  const bool audioOnly = isAppCoreAudioOnlyCapture(st);
  const bool webRecording = st.webRecordingNetworkEnabled();
  const bool single = st.displayMode() == QLatin1String("single");
  const QList<FeatureAccessStep> engineSteps = recordingSteps({catalogStep("engine", "Engine & Quality", "cpu")});
  const QList<FeatureAccessStep> targetSteps = recordingSteps({catalogStep("target", "Recording Target", "display")});
  const auto targetStepsWith = [&](const FeatureAccessStep& last) {
    QList<FeatureAccessStep> steps = targetSteps;
    steps << last;
    return steps;
  };
  const QStringList presets = c.atLeast4K() ? QStringList{"Ultra", "High", "Medium", "Low"}
                                            : QStringList{"High", "Medium", "Low"};

  SectionItems s;
  s.add(ItemDraft("engine-mobilitycore", "MobilityCore Engine"_t, "cpu",
                  "Quillora’s primary screen recorder: multi-display targets, Active Display cursor following, window "
                  "and region capture, multiple windows (up to "_t + catalogNumber(kMultiWindowLimit) +
                      " files) and multiple regions (up to "_t + catalogNumber(kMultiRegionLimit) +
                      " files), direct video output, optional camera picture-in-picture compositing, and microphone "
                      "audio."_t)
            .steps(engineSteps)
            .card(C::engineAndQuality));
  s.add(ItemDraft("engine-appcore", "AppCore Engine"_t, "waveform",
                  "Records application audio from running apps, with optional microphone and camera "
                  "picture-in-picture. With Per-App Audio routing on it offers the main, current, all-displays and "
                  "per-app window targets, and Audio Only opens a dedicated capture window for waveform recording "
                  "without screen video."_t)
            .steps(engineSteps)
            .card(C::engineAndQuality));
  s.add(ItemDraft("engine-cameracore", "CameraCore Engine"_t, "video.fill",
                  "Camera-only recording, isolated from screen capture. The capture window is opened from the system "
                  "tray and works with built-in or USB cameras; it records standalone video, with no display targets "
                  "or screen overlays."_t)
            .steps(trayCameraSteps({catalogStep("open-window", "Open Capture Window", "video")}))
            .card(C::engineAndQuality));
  s.add(ItemDraft("recording-quality", "Recording Quality"_t, "slider.horizontal.3",
                  "MobilityCore and AppCore share quality presets: "_t + presets.join(QStringLiteral(", ")) +
                      ". Ultra appears when a 4K display is connected; otherwise the highest preset is High. Quality "
                      "cannot be changed while a recording is active."_t)
            .steps(engineSteps)
            .card(C::engineAndQuality));
  s.add(ItemDraft("display-setup", "Display Setup"_t, "display.2",
                  "Single Display Mode limits screenshot and recording targets to the main screen plus window, region, "
                  "multiple windows and multiple regions picks. Multi-Display Mode unlocks Focus Display, Active "
                  "Display, All Displays and the per-display screenshot modes."_t)
            .steps(recordingSteps({catalogStep("display-setup", "Display Setup", "display.trianglebadge.exclamationmark")})));
  s.add(ItemDraft("recording-targets", "Recording Targets"_t, "display",
                  "Choose the recording mode on the Recording tab: "_t +
                      "Main Display, Focus Display, Active Display (MobilityCore multi-display), All Displays, Window, "
                      "Multiple Windows, Region, Multiple Regions"_t +
                      (webRecording ? ", or Web Recording"_t : QString()) +
                      ". Available targets depend on your engine and display mode. When Focus Display is selected, "
                      "which monitor to record is chosen in the Focus Display picker when you start recording—not on "
                      "this card."_t)
            .steps(targetSteps)
            .noteIf(c.engineIs("cameracore"), "Screen recording targets apply to MobilityCore and AppCore only."_t)
            .card(C::recordingTarget));
  s.add(ItemDraft("focus-display-picker", "Focus Display Picker"_t, "display.and.arrow.down",
                  "With Focus Display as the screenshot or recording target, the picker opens at capture time (from "
                  "the system tray, a hot key or the toolkit Record button), not from the Recording Target settings. "
                  "Each connected display shows a live thumbnail with Refresh; a display can be given another name and "
                  "the predicted output filename reviewed. A banner appears when recording exclusions affect the "
                  "previews, and another asks for Screen Recording permission when thumbnails cannot load. Confirm "
                  "with Capture (screenshots) or Select (recordings), or turn on \"Focus Display: start when you click a "
                  "display\" in Recording → Engine & Quality → Start behavior to begin on a single click."_t)
            .steps(trayCameraSteps({catalogStep("focus-screenshot", "Focus Display Screenshot", "display"),
                                    catalogStep("record", "Start Recording", "record.circle")}))
            .noteIf(single, "Requires Multi-Display Mode — enable in Recording → Display Setup."_t));
  s.addIf(webRecording,
          ItemDraft("web-recording", "Web Recording"_t, "play.rectangle.on.rectangle",
                    "MobilityCore records a web page from the in-app Recording Browser: viewport video with an optional "
                    "microphone and no camera picture-in-picture. Open the browser from the system tray, a hot key or "
                    "the toolkit, navigate, then press Record in the navigation bar (next to Pin). Capture stays locked "
                    "to that tab while other tabs are browsed. Pause, resume and stop from the same bar; the window "
                    "stays open after stopping. New Recording Browser Window… opens another tabbed or standalone "
                    "Recording Browser. No MobilityCore recording overlay appears for this target."_t)
              .steps(trayCameraSteps({catalogStep("open-browser", "Open Recording Browser", "play.rectangle.on.rectangle")}))
              .note("Requires Web Recording network access in App Behavior → General → In-App Browser Internet Access "
                    "and the Web Recording target on the Recording tab."_t)
              .diagram(G::featureNavRecordingDepth, "recordingTarget"));
  s.addIf(webRecording,
          ItemDraft("new-recording-browser-window", "New Recording Browser Window…"_t, "macwindow.badge.plus",
                    "Opens another tabbed or standalone Recording Browser while one is open, from the tray menu item "
                    "New Recording Browser Window… or a shortcut assigned on Keyboard Shortcuts → Recording Shortcuts "
                    "when Web Recording is the current target."_t)
              .steps({catalogStep("menu", "System Tray", "menubar.rectangle"),
                      catalogStep("new-window", "New Recording Browser Window…", "macwindow.badge.plus")})
              .note("Requires Web Recording network access in App Behavior → General → In-App Browser Internet Access."_t)
              .diagram(G::featureNavRecordingDepth, "recordingTarget"));
  s.addIf(screen, ItemDraft("quick-setup", "Quick Setup"_t, "wand.and.stars",
                            "One-click presets that bundle engine settings, display mode, target, quality and audio. "
                            "The lists differ for single- and multi-display setups and match the guides section of the "
                            "Recording tab."_t)
                      .steps(recordingSteps({catalogStep("engine", "Engine & Quality", "cpu"),
                                             catalogStep("quick-setup", "Quick setup", "wand.and.stars")}))
                      .diagram(G::featureNavRecordingDepth, "engineQuality"));
  s.addIf(!single,
          ItemDraft("active-display-recording", "Active Display Recording"_t, "cursorarrow.click.2",
                    "A MobilityCore multi-display target that follows the cursor across monitors, switching seamlessly "
                    "within one continuous file. Every connected display is recorded and the one in use is saved; the "
                    "recording overlay shows the active display. It requires Multi-Display Mode. The desktop may ask "
                    "you to allow input monitoring for smoother tracking."_t)
              .steps(recordingSteps({catalogStep("target", "Recording Target → Active Display", "cursorarrow.click.2")}))
              .note("MobilityCore only — select Active Display in Recording Target."_t)
              .diagram(G::featureNavRecordingDepth, "recordingTarget"));
  s.addIf(c.engineIs("appcore") && (st.isAppCoreOptionActive() || audioOnly),
          ItemDraft("appcore-audio-capture", "AppCore Audio Capture"_t, "waveform.circle",
                    "With Per-App Audio routing, Audio Only under Application Audio Capture → Capture shape records "
                    "microphone waveforms without screen video. The Audio Capture window shows a live waveform, "
                    "transport controls and pin-to-front. It starts from the system tray, the floating toolkit Record "
                    "button or the Toggle Audio Capture hot key ("_t +
                        c.shortcut("recording_toggle") +
                        "). Screen recording with application audio remains available with Capture shape set to "
                        "Screen."_t)
              .steps(recordingSteps({catalogStep("audio", "Application Audio Capture", "waveform"),
                                     catalogStep("captureShape", "Capture shape → Audio Only", "waveform.circle")}))
              .note("Requires AppCore engine with Per-App Audio routing enabled under Application Audio Capture."_t)
              .diagram(G::featureNavRecordingDepth, "engineQuality"));
  s.addIf(c.engineIs("appcore"),
          ItemDraft("application-audio-capture", "Application Audio Capture"_t, "waveform",
                    "On the Recording tab, App Audio Mode offers Full System Audio (the default) or Per-App Audio (app "
                    "audio from a virtual or external input). Capture shape offers Screen + Audio or Audio Only, and "
                    "About AppCore audio… opens a guide."_t)
              .steps(recordingSteps({catalogStep("audio", "Application Audio Capture", "waveform")}))
              .note("Shown when AppCore is the selected recording engine."_t)
              .diagram(G::featureNavRecordingDepth, "recordingTab"));
  s.addIf(c.engineIs("sc"),
          ItemDraft("record-microphone", "Record Microphone"_t, "mic",
                    "Record Microphone on Recording Target includes audio from the system's default input, which is "
                    "chosen in the desktop's sound settings. Microphone permission is required."_t)
              .steps(targetStepsWith(catalogStep("mic", "Record Microphone", "mic")))
              .note("Shown on Recording Target when MobilityCore is selected."_t)
              .diagram(G::featureNavRecordingDepth, "recordingTarget")
              .card(C::recordingTarget));
  const bool cursorOptions = screen && !audioOnly;
  const QString cursorNote = "Shown on Recording Target for MobilityCore and AppCore (not Audio Only)."_t;
  s.addIf(cursorOptions,
          ItemDraft("show-cursor", "Show Cursor"_t, "cursorarrow",
                    "On Recording Target, turn on Show Cursor to include mouse cursor movements in recordings."_t)
              .steps(targetStepsWith(catalogStep("cursor", "Show Cursor", "cursorarrow")))
              .note(cursorNote)
              .diagram(G::featureNavRecordingDepth, "recordingTarget"));
  s.addIf(cursorOptions,
          ItemDraft("hide-popped-out-settings-slices", "Hide popped-out Settings slices"_t, "eye.slash",
                    "On Recording → Recording Target, this option keeps popped-out Settings slices and parked cards "
                    "out of screen recordings and display screenshots. It is off by default."_t)
              .steps(targetStepsWith(catalogStep("hideSlices", "Hide popped-out Settings slices", "eye.slash")))
              .note(cursorNote)
              .diagram(G::featureNavRecordingDepth, "recordingTarget")
              .card(C::recordingTarget));
  s.add(ItemDraft("recording-exclusions", "Recording Exclusions"_t, "minus.circle.fill",
                  "Hides chosen applications from MobilityCore and AppCore screen recordings by leaving them out of the "
                  "capture stream. The list is managed on the Recording tab while no recording is active."_t)
            .steps(recordingSteps({catalogStep("exclusions", "Recording Exclusions", "minus.circle.fill")}))
            .noteIf(!screen, "Applies to MobilityCore and AppCore — switch engine in Engine & Quality."_t)
            .diagram(G::featureNavRecordingDepth, "recordingTab")
            .card(C::recordingExclusions));
  s.addIf(screen, ItemDraft("screen-recording-pause-resume", "Pause & Resume Screen Recording"_t, "pause.circle",
                            "While a MobilityCore or AppCore screen recording is active, Pause/Resume Screen Recording ("_t +
                                c.shortcut("recording_pause_toggle") +
                                ") pauses or resumes capture. Paused time is excluded from the saved file. Pause and "
                                "resume also appear on the session bar when it is visible."_t)
                      .steps({catalogStep("settings", "Settings", "gearshape"),
                              catalogStep("shortcuts", "Keyboard Shortcuts", "command"),
                              catalogStep("recording", "Recording Shortcuts", "record.circle"),
                              catalogStep("pause-resume", "Pause/Resume Screen Recording", "pause.circle")}));
  s.add(ItemDraft("recording-overlays", "Recording Overlays"_t, "rectangle.on.rectangle",
                  "MobilityCore shows an on-screen session bar with a timer and controls, and window and region targets "
                  "can use a separate overlay style. The session bar starts at 320 × 220 (adjustable under Session bar "
                  "in the same Settings Window & Menu path) and stays resizable while recording. Quit-protection "
                  "overlay visibility and auto-dismiss timing are in Appearance → Interface Theme → Settings Window & "
                  "Menu…, and the session bar is hidden during capture in Appearance → Interface Theme → Settings "
                  "Window & Menu… → What Appears in Recordings → Session bar."_t)
            .steps(kWhatAppearsSteps)
            .diagram(G::settingsWindowStyle, "capturePresentation"));
  s.addIf(st.isAllDisplaysRecordingMode(),
          ItemDraft("all-displays-audio", "All Displays Audio"_t, "speaker.wave.2",
                    "With Multi-Display Mode and the All Displays target, microphone or app audio is attached to one "
                    "file (1 file) or duplicated on every file (Every file). Display chips name the monitor that "
                    "receives the single audio track. MobilityCore must be selected and Record Microphone turned on "
                    "for the full routing controls."_t)
              .steps(targetSteps)
              .note("Full 1 file / Every file controls require Record Microphone on the Recording tab with MobilityCore "
                    "and the All Displays target."_t)
              .diagram(G::featureNavRecordingDepth, "recordingTarget"));
  s.add(ItemDraft("recording-display-options", "Recording appearance"_t, "display.trianglebadge.exclamationmark",
                  "Optionally hide the desktop wallpaper (black background), the taskbar or the system tray from screen "
                  "recordings, and control the visibility of recording controls during capture, in Appearance → "
                  "Interface Theme → Settings Window & Menu… → What Appears in Recordings. \"Quick Setup: open chooser "
                  "after Apply\" and \"Focus Display: start when you click a display\" are in Recording → Engine & "
                  "Quality → Start behavior."_t)
            .steps(kWhatAppearsSteps)
            .diagram(G::settingsWindowStyle, "capturePresentation"));
  return catalogSection("screen-recording", "Screen Recording", "record.circle.fill", FeatureAccent::teal,
                        "Three recording engines, quality presets, display modes, targets including Active Display and "
                        "AppCore Audio Capture, pause and resume, Quick Setup, exclusions, overlays, and all-displays "
                        "audio routing when applicable."_t,
                        s.items());
}

QuilloraFeatureSection windowRegionSection(const CatalogContext& c) {
  const bool notSC = !c.engineIs("sc");
  SectionItems s;
  s.add(ItemDraft("window-manager", "Window Manager"_t, "macwindow.on.rectangle",
                  "An interactive overlay for picking windows before a screenshot or a MobilityCore or AppCore window "
                  "recording. Single-window mode is a card grid; multi-window screenshots and recordings add a "
                  "selection side panel of the chosen windows (up to "_t +
                      catalogNumber(kMultiWindowLimit) + " for screenshots, "_t + catalogNumber(kMultiWindowLimit) +
                      " for recordings), confirmed with Done/Capture or Select. Quillora's own windows appear in a "
                      "dedicated Quillora section when their settings slices are open. Eligible windows are "
                      "highlighted, Cancel Selection from Keyboard Shortcuts is supported, and window picking is "
                      "separate from region selection."_t));
  s.add(ItemDraft("window-recording", "Window Recording"_t, "macwindow",
                  "MobilityCore records one chosen window with optional microphone and camera picture-in-picture, "
                  "picked in Window Manager at the start or after a Quick Setup that targets windows. Multiple Windows "
                  "records up to "_t +
                      catalogNumber(kMultiWindowLimit) + " windows, one file per window."_t)
            .steps(recordingSteps({catalogStep("target", "Recording Target → Window", "macwindow")}))
            .noteIf(notSC, "MobilityCore window recording — select MobilityCore in Engine & Quality."_t));
  s.add(ItemDraft("region-recording", "Region Recording"_t, "rectangle.dashed",
                  "A fixed rectangle dragged on screen, recorded by MobilityCore for the session in single- or "
                  "multi-display mode and selected when recording begins. Multiple Regions records up to "_t +
                      catalogNumber(kMultiRegionLimit) + " regions, one file per region."_t)
            .steps(recordingSteps({catalogStep("target", "Recording Target → Region", "rectangle.dashed")}))
            .noteIf(notSC, "MobilityCore only — AppCore does not offer a region target."_t));
  s.add(ItemDraft("multi-region-recording", "Multiple Regions Recording"_t, "rectangle.dashed.badge.record",
                  "Up to "_t + catalogNumber(kMultiRegionLimit) +
                      " screen regions are recorded in parallel, one file per region. Regions are dragged one after "
                      "another; when the microphone is on, you then choose the file that gets the microphone."_t)
            .steps(recordingSteps(
                {catalogStep("target", "Recording Target → Multiple Regions", "rectangle.dashed.badge.record")}))
            .noteIf(notSC, "MobilityCore only — select Multiple Regions in Recording Target."_t));
  s.add(ItemDraft("multi-window-recording", "Multiple Windows Recording"_t, "square.on.square",
                  "Up to "_t + catalogNumber(kMultiWindowLimit) +
                      " windows selected in Window Manager are recorded together in one session."_t)
            .steps(recordingSteps({catalogStep("target", "Recording Target → Multiple Windows", "square.on.square")}))
            .noteIf(notSC, "MobilityCore only — select Multiple Windows in Recording Target."_t));
  s.add(ItemDraft("appcore-per-app-window", "AppCore Per-App Window"_t, "app.badge",
                  "AppCore records one application window while capturing per-app audio from the chosen input device. "
                  "Game launchers that run the game as a separate process are registered in Recognized Game Apps."_t)
            .steps(recordingSteps({catalogStep("audio", "Application Audio Capture", "waveform"),
                                   catalogStep("per-app", "Per-App Audio", "point.3.connected.trianglepath.dotted"),
                                   catalogStep("target", "Recording Target → Window", "macwindow")}))
            .noteIf(!c.settings.isAppCoreOptionActive(),
                    "Requires AppCore engine with Per-App Audio routing enabled under Application Audio Capture."_t));
  s.addIf(c.settings.isAppCoreWindowTargetAllowed(),
          ItemDraft("recognized-game-apps", "Recognized Game Apps"_t, "gamecontroller.fill",
                    "For AppCore window recording with Per-App Audio when the launcher and the game are separate "
                    "processes: add the launcher, start the game, click Pick game window and select the game window in "
                    "Window Manager. Games Quillora already recognises work without setup. The Window Manager picker "
                    "leads here when a game window is not yet registered."_t)
              .steps(recordingSteps({catalogStep("audio", "Application Audio Capture", "waveform"),
                                     catalogStep("recognizedGames", "Recognized Game Apps", "gamecontroller.fill")}))
              .note("Requires AppCore with Per-App Audio routing and screen (not Audio Only) capture shape."_t)
              .diagram(G::featureNavRecordingDepth, "engineQuality"));
  return catalogSection("window-region", "Window & Region Capture", "macwindow.on.rectangle", FeatureAccent::green,
                        "Window Manager with multi-window selection pane, MobilityCore region and multi-window "
                        "recording, AppCore per-app window capture, and Recognized Game Apps setup."_t,
                        s.items());
}

QuilloraFeatureSection cameraSection(const CatalogContext& c) {
  const bool cameraCore = c.engineIs("cameracore");
  const auto openWindowSteps = [](std::initializer_list<FeatureAccessStep> rest) {
    QList<FeatureAccessStep> steps{catalogStep("menu", "System Tray", "camera.fill"),
                                   catalogStep("open", "Open Capture Window", "video")};
    steps << QList<FeatureAccessStep>(rest);
    return steps;
  };
  const QString openWindowNote =
      "Select CameraCore in Settings → Recording → Engine & Quality, then open the capture window."_t;
  const auto pipSteps = [](const FeatureAccessStep& card) {
    return QList<FeatureAccessStep>{catalogStep("menu", "System Tray", "camera.fill"),
                                    catalogStep("enable-camera", "Camera", "video"),
                                    catalogStep("settings", "Settings", "gearshape"),
                                    catalogStep("recording", "Recording", "record.circle"), card};
  };
  SectionItems s;
  s.add(ItemDraft("cameracore", "CameraCore Recording"_t, "video.fill",
                  "A standalone camera recorder with its own capture window, quality presets and USB camera support, "
                  "started from the tray menu's Open Capture Window or the CameraCore recording hot key and separate "
                  "from the screen engines. Pinning keeps the record controls above other apps. While recording, "
                  "Pause and Resume sit beside Stop, the live preview keeps running and paused time is excluded from "
                  "the saved timeline."_t)
            .steps(openWindowSteps({}))
            .noteIf(!cameraCore, "Select CameraCore in Settings → Recording → Engine & Quality to use this mode."_t));
  s.add(ItemDraft("cameracore-pause-resume", "CameraCore Pause & Resume"_t, "pause.circle.fill",
                  "While a CameraCore recording runs, the capture window shows Pause and Resume next to Stop. Pausing "
                  "stops writing video and microphone samples but keeps the preview live; resuming continues the same "
                  "file with no gap, and paused time is omitted."_t)
            .steps(openWindowSteps({catalogStep("start", "Start Recording", "record.circle"),
                                    catalogStep("pause-resume", "Pause / Resume", "pause.circle.fill")}))
            .note(cameraCore ? "Pause and Resume appear only after you start recording in the capture window."_t
                             : "Select CameraCore in Settings → Recording → Engine & Quality, then start a recording "
                               "in the capture window."_t));
  s.add(ItemDraft("cameracore-documents", "CameraCore Documents & Loupe"_t, "doc.on.doc",
                  "The Documents side panel of the capture window holds up to 3 overlay images dropped or added onto "
                  "the live frame. Document Options… sets Size, Rotation and Flip Horizontally. Video Loupe magnifies "
                  "the live frame in preview and recording; it is enabled in Document Options and positioned by "
                  "dragging the lens on the preview."_t)
            .steps(openWindowSteps({catalogStep("documents", "Documents", "doc.on.doc"),
                                    catalogStep("document-options", "Document Options…", "slider.horizontal.3")}))
            .noteIf(!cameraCore, openWindowNote));
  s.add(ItemDraft("cameracore-filters", "CameraCore Live Filters"_t, "camera.filters",
                  "Real-time filters for the preview and the recorded video, chosen from Filters (the Live Filters "
                  "window): None, Black & White, Sepia, Vintage, High Contrast, Cool, Warm, Vivid and Noir. An "
                  "indicator on the preview shows the active filter, which applies to the preview and the saved "
                  "output for the current session."_t)
            .steps(openWindowSteps({catalogStep("filters", "Filters", "camera.filters")}))
            .noteIf(!cameraCore, openWindowNote));
  s.add(ItemDraft("mobilitycore-camera-pip", "MobilityCore Camera & PiP"_t, "person.crop.rectangle",
                  "Enable the camera from the system tray, set the device and size on the Recording tab, and toggle "
                  "picture-in-picture compositing into screen recordings with the camera hot key. Dragging the "
                  "on-screen preview sets the overlay position for the next recording."_t)
            .steps(pipSteps(catalogStep("camera-card", "Camera Capture", "video.fill")))
            .noteIf(!c.engineIs("sc"), "MobilityCore only — switch engine in Engine & Quality."_t));
  s.add(ItemDraft("appcore-camera-pip", "AppCore Camera PiP"_t, "pip",
                  "An optional picture-in-picture camera overlay composited into AppCore screen recordings. Camera is "
                  "toggled from the system tray; size, mirror and device options are on the AppCore Camera card of the "
                  "Recording tab."_t)
            .steps(pipSteps(catalogStep("appcore-camera", "AppCore Camera", "video.fill")))
            .noteIf(!c.engineIs("appcore"), "AppCore only — switch engine in Engine & Quality."_t));
  s.add(ItemDraft("camera-shortcuts", "Camera Shortcuts"_t, "command",
                  "Global hot keys for toggling the camera picture-in-picture overlay and related camera actions, "
                  "under Settings → Keyboard Shortcuts. Toggle Camera turns compositing on or off during MobilityCore "
                  "and AppCore sessions."_t)
            .steps({catalogStep("settings", "Settings", "gearshape"), catalogStep("shortcuts", "Keyboard Shortcuts", "command"),
                    catalogStep("camera", "Camera Shortcuts", "camera.fill")})
            .noteIf(!c.screenEngine(), "Camera shortcuts apply while MobilityCore or AppCore is selected."_t)
            .card(C::cameraHotkeys));
  return catalogSection("camera", "Camera", "video.fill", FeatureAccent::orange,
                        "CameraCore standalone recording with pause, resume, live filters, document overlays, and "
                        "video loupe, plus MobilityCore and AppCore picture-in-picture overlays with system tray and "
                        "hotkey control."_t,
                        s.items());
}

}  // namespace

QList<QuilloraFeatureSection> captureSections(const CatalogContext& context) {
  return {screenshotsSection(context), screenRecordingSection(context), windowRegionSection(context),
          cameraSection(context)};
}
