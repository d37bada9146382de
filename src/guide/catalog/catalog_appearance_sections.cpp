// Appearance, app behaviour, support and privacy.
#include "guide/catalog/catalog_section_builders.h"
#include "guide_windows/model/guide_build_version.h"

#include "ui/theme/quillora_ui_theme.h"

using namespace CatalogText;
using A = FeatureAccent;
using C = SettingsPopoutCardID;
using G = GuideWindowID;

namespace {

// Tray › Settings › Appearance, then the rest.
QList<FeatureAccessStep> appearancePrefix(const QList<FeatureAccessStep>& rest) {
  QList<FeatureAccessStep> steps{catalogStep("menuBar", "System Tray", "menubar.rectangle"),
                                 catalogStep("settings", "Settings", "gearshape"),
                                 catalogStep("appearanceTab", "Appearance", "paintpalette.fill")};
  steps << rest;
  return steps;
}

// The appearance prefix › Interface Theme › Settings Window & Menu…, then the rest.
QList<FeatureAccessStep> sheetPrefix(const QList<FeatureAccessStep>& rest) {
  QList<FeatureAccessStep> steps =
      appearancePrefix({catalogStep("interfaceTheme", "Interface Theme", "rectangle.and.pencil.and.ellipsis"),
                        catalogStep("settingsWindowMenu", "Settings Window & Menu…", "macwindow.on.rectangle")});
  steps << rest;
  return steps;
}

QList<FeatureAccessStep> appBehaviorTabSteps(const QList<FeatureAccessStep>& rest) {
  QList<FeatureAccessStep> steps{catalogStep("menuBar", "System Tray", "menubar.rectangle"),
                                 catalogStep("settings", "Settings", "gearshape"),
                                 catalogStep("appBehaviorTab", "App Behavior", "bell.fill")};
  steps << rest;
  return steps;
}

const char* const kSheetIntro = "In Appearance → Interface Theme → Settings Window & Menu…";

QString inSheet(const char* part, const QString& rest) {
  QString text = QString::fromUtf8(kSheetIntro);
  if (part) text += " → "_t + QString::fromUtf8(part);
  return text + rest;
}

QuilloraFeatureSection appearanceSection(const CatalogContext& c) {
  const AppSettings& st = c.settings;
  const QuilloraUITheme theme = st.uiThemeCase();
  const bool browser = st.webCaptureNetworkEnabled() || st.webRecordingNetworkEnabled();
  const bool colourVision = QuilloraUIThemes::supportsColorblindMode(theme);
  const bool essential = theme == QuilloraUITheme::essential;
  const FeatureAccessStep parkedPopIn = catalogStep("hideSliceWindowOnPopIn", "Parked card pop-in", "macwindow");
  const FeatureAccessStep settingsWindows =
      catalogStep("showSettingsWindowsManagerOnSettingsSections", "Settings Windows", "rectangle.on.rectangle");

  SectionItems s;
  s.add(ItemDraft("interfaceTheme", "Interface Theme"_t, "rectangle.and.pencil.and.ellipsis",
                  "Default, Classic, Folio, Terrace, Performance, Essential or High Contrast, applied at once across "
                  "the application's windows (panel chrome, Settings icons, guide styling). High Contrast uses bold "
                  "double-frame panels and square bordered switches, Performance uses filled gray panels, and "
                  "Essential uses outline sections and monochrome Settings icons. Boolean controls (Switch vs On–Off "
                  "circles) are in Settings Window & Menu… on this card and apply in every theme; capture and "
                  "recording options are not changed."_t)
            .accent(A::purple)
            .steps(appearancePrefix({catalogStep("interfaceTheme", "Interface Theme", "rectangle.and.pencil.and.ellipsis")}))
            .diagram(G::featureNavAppearance, "interfaceTheme")
            .card(C::interfaceTheme));
  s.add(ItemDraft("booleanControls", "Boolean Controls"_t, "switch.2",
                  inSheet(nullptr, ", choose Switch (the themed pill or track) or On–Off circles. Circles use the "
                                   "selected chrome of other option buttons: On fills with colourblind-safe green, and "
                                   "Off stays uncoloured with a stronger selected ring. The choice applies in every "
                                   "theme and does not change checkboxes, CameraCore native switches or rectangular "
                                   "Off/On rows."_t))
            .accent(A::green)
            .steps(sheetPrefix({catalogStep("booleanControls", "Boolean controls", "switch.2")}))
            .diagram(G::settingsWindowStyle, "booleanControls"));
  s.addIf(browser, ItemDraft("inAppBrowserTheme", "In-app Browser Theme"_t, "photo.on.rectangle.angled",
                             "A cartoon theme for the Web Capture and Recording Browser chrome and home screens; "
                             "captured pages are not recoloured. It is shown when either network access is on."_t)
                       .accent(A::teal)
                       .steps(appearancePrefix(
                           {catalogStep("inAppBrowserTheme", "In-app browser theme", "photo.on.rectangle.angled")}))
                       .diagram(G::featureNavAppearance, "inAppBrowserTheme")
                       .card(C::inAppBrowserTheme));
  s.addIf(colourVision, ItemDraft("colorVision", "Color Vision"_t, "figure.wave.circle",
                                  "Off, Red–Green or Blue–Yellow remap accent and status colours through the "
                                  "colourblind-safe palette, and a live preview strip shows the accents in the current "
                                  "theme."_t)
                            .accent(A::teal)
                            .steps(appearancePrefix({catalogStep("colorVision", "Color Vision", "figure.wave.circle")}))
                            .diagram(G::featureNavAppearance, "colorVision")
                            .card(C::colorVision));
  s.addIf(!essential, ItemDraft("menuBarIcon", "Tray Icon"_t, "camera.fill",
                                "A preset swatch or the colour picker tints the camera icon in the system tray. The "
                                "colour is saved and applied the next time the tray icon refreshes."_t)
                          .accent(A::orange)
                          .steps(appearancePrefix({catalogStep("menuBarIcon", "Tray Icon", "camera.fill")}))
                          .diagram(G::featureNavAppearance, "menuBarIcon")
                          .card(C::menuBarIcon));
  s.addIf(!essential, ItemDraft("windowHighlight", "Window Highlight"_t, "viewfinder",
                                "The colour drawn around a window while you pick a window for a screenshot or "
                                "recording, chosen from preset swatches or the colour picker."_t)
                          .accent(A::green)
                          .steps(appearancePrefix({catalogStep("windowHighlight", "Window Highlight", "viewfinder")}))
                          .diagram(G::featureNavAppearance, "windowHighlight")
                          .card(C::windowHighlight));
  s.add(ItemDraft("settingsWindowStyle", "Settings Window & Menu"_t, "macwindow.on.rectangle",
                  "Settings Window & Menu… in the Interface Theme card changes the Settings window frame (Standard, "
                  "Balanced, Light), title bar presentation, tab strip style, Boolean controls, Settings in the system "
                  "tray, Opening the Settings window (launcher, last tab), On-Screen Toolkit visibility and appearance, "
                  "the Multi-Region session panel, what appears in recordings (including recording control "
                  "visibility), quit-protection overlay visibility and duration, Parked card pop-in (the three Off/On "
                  "rows), Settings Windows, and tips and guidance. Title-bar and tab presentation is changed only "
                  "here, not through the desktop's tab-bar menus, and is independent of the theme."_t)
            .accent(A::indigo)
            .steps(appearancePrefix({catalogStep("interfaceTheme", "Interface Theme", "rectangle.and.pencil.and.ellipsis"),
                                     catalogStep("windowStyle", "Settings Window & Menu…", "macwindow.on.rectangle")}))
            .diagram(G::settingsWindowStyle, "windowFrame"));
  s.add(ItemDraft("multiRegionSessionPanel", "Multi-Region session panel"_t, "rectangle.split.3x1",
                  inSheet(nullptr, ", Show Multi-Region session panel shows the floating region counter and list while "
                                   "several areas are selected for recording. When it is off, drag-to-select still works "
                                   "and the panel stays hidden. It is separate from the On-Screen Toolkit and on by "
                                   "default."_t))
            .accent(A::indigo)
            .steps(sheetPrefix({catalogStep("multiRegionSessionPanel", "Multi-Region session panel", "rectangle.split.3x1"),
                                catalogStep("showMultiRegionSessionPanel", "Show Multi-Region session panel", "switch.2")}))
            .diagram(G::settingsWindowStyle, "multiRegionSessionPanel")
            .sheet("multiRegionSessionPanel"));
  s.add(ItemDraft("quitProtectionOverlay", "Quit protection overlay"_t, "lock.shield",
                  inSheet(nullptr, ": when quitting is blocked because a recording is active or finishing, a temporary "
                                   "overlay can explain why. Show quit protection overlay turns it on, and its duration "
                                   "is set from 1s to 10s. This is separate from the Quit Protection card on App "
                                   "Behavior, which turns quit blocking itself on or off."_t))
            .accent(A::indigo)
            .steps(sheetPrefix({catalogStep("quitProtectionOverlay", "Quit protection overlay", "lock.shield"),
                                catalogStep("showQuitProtectionOverlay", "Show quit protection overlay", "switch.2")}))
            .diagram(G::settingsWindowStyle, "quitProtectionOverlay"));
  s.add(ItemDraft("hideSliceWindowOnPopIn", "Don't open the slice window on pop-in"_t, "macwindow",
                  inSheet("Parked card pop-in", ": when On, popping a parked card back in does not open its slice "
                                                "window. This Off/On row exists only in Settings Window & Menu."_t))
            .accent(A::indigo)
            .steps(sheetPrefix({parkedPopIn, catalogStep("dontOpenSliceOnPopIn", "Don't open the slice window on pop-in",
                                                         "macwindow")}))
            .diagram(G::settingsWindowStyle, "hideSliceWindowOnPopIn"));
  s.add(ItemDraft("askBeforePoppingParkedCardIn", "Ask before popping a card back in"_t, "questionmark.circle",
                  inSheet("Parked card pop-in",
                          ": when On, Pop In of a single parked card (its control or a parked-list row) asks for "
                          "confirmation, and Cancel leaves it parked. Turning the option Off asks for confirmation "
                          "first. Pop In All always confirms and is not gated by it; the row exists only in Settings "
                          "Window & Menu."_t))
            .accent(A::indigo)
            .steps(sheetPrefix({parkedPopIn, catalogStep("askBeforePoppingParkedCardIn",
                                                         "Ask before popping a card back in", "questionmark.circle")}))
            .diagram(G::settingsWindowStyle, "askBeforePoppingParkedCardIn"));
  s.add(ItemDraft("dontPopInParkedCardWhilePinned", "Don't pop in while pinned"_t, "pin.slash",
                  inSheet("Parked card pop-in",
                          ": when On, a parked card's own Pop In does not dock while the card is pinned (unpin first). "
                          "Pop In from the Settings Windows Parked section and Pop In All unpin those cards, then dock "
                          "(Pop In All still confirms first). The row exists only in Settings Window & Menu."_t))
            .accent(A::indigo)
            .steps(sheetPrefix({parkedPopIn, catalogStep("dontPopInParkedCardWhilePinned", "Don't pop in while pinned",
                                                         "pin.slash")}))
            .diagram(G::settingsWindowStyle, "dontPopInParkedCardWhilePinned"));
  s.add(ItemDraft("showSettingsWindowsManagerOnSettingsSections", "Settings Windows"_t, "rectangle.on.rectangle",
                  inSheet("Settings Windows",
                          ": Off hides the manager from Settings Sections, Quick Actions and its hot key, and On makes "
                          "those three entrances available. Show Settings Windows in the system tray is a separate "
                          "Off/On that can add a Settings Windows… row to the tray menu. The row exists only in Settings "
                          "Window & Menu; default On."_t))
            .accent(A::indigo)
            .steps(sheetPrefix({settingsWindows}))
            .diagram(G::settingsWindowStyle, "showSettingsWindowsManagerOnSettingsSections"));
  s.add(ItemDraft("showSettingsWindowsManagerInMenuBar", "Show Settings Windows in the system tray"_t,
                  "rectangle.on.rectangle",
                  inSheet("Settings Windows",
                          ": On adds a Settings Windows… row to the tray menu, the only tray placement of the manager. "
                          "The row opens the list even when it is empty and appears even when the Settings / Settings "
                          "Sections picker is Neither. It requires Settings Windows On; when that is Off the placement "
                          "is dimmed and the row omitted. Default Off."_t))
            .accent(A::indigo)
            .steps(sheetPrefix({settingsWindows,
                                catalogStep("showSettingsWindowsManagerInMenuBar", "Show Settings Windows in the system tray",
                                            "rectangle.on.rectangle")}))
            .diagram(G::settingsWindowStyle, "showSettingsWindowsManagerInMenuBar"));

  QStringList phrases{"Interface theme"_t, "boolean controls"_t};
  if (browser) phrases << "in-app browser theme"_t;
  if (colourVision) phrases << "color vision"_t;
  if (!essential) phrases << "tray icon color"_t << "window highlight"_t;
  phrases << "Don't open the slice window on pop-in"_t << "Settings window shell"_t;
  return catalogSection("appearance", "Appearance", "paintpalette.fill", A::blue,
                        phrases.join(QStringLiteral(", ")) + QLatin1Char('.'), s.items());
}

QuilloraFeatureSection appBehaviorSection(const CatalogContext& c) {
  const FeatureAccessStep quitCard = catalogStep("quitProtection", "Quit Protection", "lock.shield.fill");
  const FeatureAccessStep generalCard = catalogStep("generalCard", "General", "square.stack.3d.up");
  const FeatureAccessStep toolkitStep = catalogStep("floatingToolkit", "On-Screen Toolkit", "square.grid.2x2");
  SectionItems s;
  s.add(ItemDraft("appBehaviorLayout", "General"_t, "square.stack.3d.up",
                  "The App Behavior tab has a General card with collapsible sections (Quillora Tools, In-App Browser "
                  "Internet Access) and a separate Quit Protection card below; factory defaults are on Support. The "
                  "Settings entry (tray menu rows, Open Settings Sections…, last tab) is in Appearance → Interface "
                  "Theme → Settings Window & Menu…, capture-start options are on Recording → Engine & Quality → Start "
                  "behavior, and Reveal in the file manager is on Save Location. On-Screen Toolkit visibility, "
                  "quit-protection overlay timing, recording appearance, Don't open the slice window on pop-in, and "
                  "tips and guidance are in Settings Window & Menu… on the Appearance tab."_t)
            .accent(A::orange)
            .steps(appBehaviorTabSteps({generalCard}))
            .diagram(G::featureNavAppBehavior, "appBehaviorTab"));
  s.add(ItemDraft("quitProtection", "Quit Protection"_t, "lock.shield.fill",
                  "Enable Quit Protection blocks quitting while a recording is active or the CameraCore capture window "
                  "is open; it is on by default, and a live status badge shows whether quit is blocked. Turning it off "
                  "needs confirmation because unsaved recordings may be lost. Silent Settings Quit Protection is a "
                  "separate optional switch on the same card, off by default."_t)
            .accent(A::indigo)
            .steps(appBehaviorTabSteps({quitCard}))
            .diagram(G::featureNavAppBehavior, "quitProtection")
            .card(C::quitProtection));
  s.add(ItemDraft("silentSettingsQuitProtection", "Silent Settings Quit Protection"_t, "lock.shield",
                  "Optional, off by default and unaffected by turning Enable Quit Protection off. Once on, All Windows "
                  "is on by default and Quit is cancelled with no overlay and no banner for the whole settings-window "
                  "family (the main Settings window, Settings Sections, every settings slice and parked card, Settings "
                  "Window & Menu, and the Support windows opened from Get Help: Sign in or Create Account, Submit "
                  "ticket, Track ticket, Live Chat and Vulnerability disclosure), also when minimised; Enable Quit "
                  "Protection does not cover those Support windows. Turning All Windows off shows a checklist with "
                  "nothing checked, so Quit is not cancelled until a window is checked, and then only checked windows "
                  "cancel it; Settings Sections does not include the cards it opens. Turning All Windows back on "
                  "protects the family again and keeps the saved checks. It cancels Quit even with Enable Quit "
                  "Protection off. Other quit blocks (active recording, file saving, Recording Browser, Web Capture, "
                  "CameraCore, overlays, the region kill switch) come only from Enable Quit Protection."_t)
            .accent(A::indigo)
            .steps(appBehaviorTabSteps(
                {quitCard, catalogStep("silentSettingsQuitProtection", "Silent Settings Quit Protection", "lock.shield")}))
            .diagram(G::featureNavAppBehavior, "quitProtection")
            .card(C::quitProtection));
  s.add(ItemDraft("onScreenToolkit", "On-Screen Toolkit"_t, "square.grid.2x2",
                  "Shows or hides the draggable floating toolbar. When it is visible, toolbar opacity, collapse "
                  "behaviour and optional shortcut buttons (Appearance, Save Location, Archive, Settings picker) can "
                  "be set. CameraCore auto-start from the toolbar is on Recording → Engine & Quality → Start behavior "
                  "when that engine is selected."_t)
            .accent(A::orange)
            .steps(sheetPrefix({toolkitStep, catalogStep("showToolkit", "Show On-Screen Toolkit", "switch.2")}))
            .diagram(G::settingsWindowStyle, "floatingToolkit"));
  s.add(ItemDraft("toolkitAppearance", "Toolkit Appearance & Layout"_t, "slider.horizontal.2.square.on.square",
                  inSheet("On-Screen Toolkit",
                          ": toolbar opacity and \"always show full toolbar\" versus \"allow collapse to button\". The "
                          "position is remembered, and the bar is pulled lightly against a screen edge when dragged "
                          "near it."_t))
            .accent(A::pink)
            .steps(sheetPrefix({toolkitStep}))
            .diagram(G::settingsWindowStyle, "floatingToolkit"));
  s.add(ItemDraft("revealInFinder", "Reveal saved file in the file manager"_t, "folder",
                  "Reveals the saved file in the file manager as soon as a save completes (screenshots, recordings, "
                  "in-app browser full-page captures, web recordings, Archiver output, convert output). It is found "
                  "under Save Location → Save locations → After save."_t)
            .accent(A::blue)
            .steps({catalogStep("menuBar", "System Tray", "menubar.rectangle"), catalogStep("settings", "Settings", "gearshape"),
                    catalogStep("saveLocation", "Save Location", "folder.fill"),
                    catalogStep("saveLocations", "Save locations", "film.stack"),
                    catalogStep("afterCapture", "After save", "folder"),
                    catalogStep("revealInFinder", "Reveal saved file in the file manager", "folder")})
            .card(C::recordingsAndScreenshots));
  s.add(ItemDraft("settingsHints", "Tips and guidance"_t, "info.circle",
                  inSheet("Tips and guidance",
                          ": Show tips in Settings adds short explanations under screenshot, recording and shortcut "
                          "options, and Show tray menu tooltips adds brief descriptions when pointing at tray menu "
                          "items."_t))
            .accent(A::teal)
            .steps(sheetPrefix({catalogStep("hintsAndGuidance", "Tips and guidance", "info.circle"),
                                catalogStep("showTipsInSettings", "Show tips in Settings", "info.circle"),
                                catalogStep("showMenuBarTooltips", "Show tray menu tooltips", "text.bubble")}))
            .diagram(G::settingsWindowStyle, "hintsAndGuidance"));
  s.add(ItemDraft("settingsAccess", "Opening the Settings window"_t, "list.bullet.rectangle",
                  inSheet("Opening the Settings window",
                          ": Open Settings Sections… always launches the card hub, and Tray menu → Settings remembers "
                          "the last tab. Settings in the system tray (formerly Dropdown style) chooses which Settings / "
                          "Settings Sections rows appear, and the On-Screen Toolkit controls are in the same sheet."_t))
            .accent(A::green)
            .steps(sheetPrefix({catalogStep("openingSettingsWindow", "Opening the Settings window", "macwindow.on.rectangle")}))
            .diagram(G::settingsWindowStyle, "openingSettingsWindow"));
  s.add(ItemDraft("recordingDisplayOptions", "How capture starts"_t, "play.circle",
                  "On Recording → Engine & Quality → Start behavior, MobilityCore and AppCore have \"Quick Setup: open "
                  "chooser after Apply\" and \"Focus Display: start when you click a display\", and CameraCore has "
                  "\"Toolkit Record starts CameraCore immediately\". Wallpaper, taskbar and system tray exclusions and "
                  "recording control visibility are in Appearance → Interface Theme → Settings Window & Menu… → What "
                  "Appears in Recordings. This was formerly listed as Recording workflow under App Behavior."_t)
            .accent(A::mint)
            .steps({catalogStep("menuBar", "System Tray", "menubar.rectangle"), catalogStep("settings", "Settings", "gearshape"),
                    catalogStep("recordingTab", "Recording", "record.circle"),
                    catalogStep("engineQuality", "Engine & Quality", "cpu"),
                    catalogStep("howCaptureStarts", "Start behavior", "play.circle")})
            .diagram(G::featureNavRecordingDepth, "howCaptureStarts"));
  s.add(ItemDraft("inAppBrowserInternetAccess", "In-App Browser Internet Access"_t, "globe",
                  "Web Capture network access loads pages and saves full-page captures from the in-app browser, and "
                  "Web Recording network access records a page from the Recording Browser with MobilityCore. With Web "
                  "Capture on, Web Capture settings… opens the Web Capture settings card (Automatic capture, Restore "
                  "last session); Browser windows and tabs… and Using the Recording Browser… open guides. When a "
                  "network toggle is off, the matching capture or recording controls are removed from menus, shortcuts "
                  "and the toolkit."_t)
            .accent(A::teal)
            .steps(appBehaviorTabSteps({generalCard,
                                        catalogStep("inAppBrowserInternetAccess", "In-App Browser Internet Access", "globe"),
                                        catalogStep("webCaptureNetwork", "Web Capture network access", "switch.2")}))
            .diagram(G::featureNavAppBehavior, "inAppBrowserInternetAccess"));
  s.addIf(c.settings.webCaptureNetworkEnabled(),
          ItemDraft("webCaptureSettings", "Web Capture Settings"_t, "globe",
                    "The Web Capture settings card has two options, Automatic capture and Restore last session, and "
                    "opens from App Behavior → General → In-App Browser Internet Access → Web Capture settings… once "
                    "Web Capture network access is on. Chat widgets and cookie banners are always hidden while "
                    "capturing; the in-app browser theme is in Appearance and the Web Capture save folder on the Save "
                    "Location card."_t)
              .accent(A::teal)
              .steps({catalogStep("wcs.settings", "Settings", "gearshape"), catalogStep("wcs.appBehavior", "App Behavior", "bell.fill"),
                      catalogStep("wcs.inAppBrowserInternetAccess", "In-App Browser Internet Access", "globe"),
                      catalogStep("wcs.webCaptureSettings", "Web Capture settings…", "slider.horizontal.3")})
              .note("Shown only when Web Capture network access is enabled."_t)
              .diagram(G::featureNavAppBehavior, "inAppBrowserInternetAccess")
              .card(C::webCaptureSettings));
  return catalogSection("appBehavior", "App Behavior", "bell.fill", A::orange,
                        "Quillora Tools, in-app browser network access, and Quit Protection."_t, s.items());
}

QList<FeatureAccessStep> supportCardSteps(const char* prefix, const FeatureAccessStep& card,
                                          const QList<FeatureAccessStep>& rest = {}) {
  const QByteArray p(prefix);
  QList<FeatureAccessStep> steps{catalogStep(p + ".settings", "Settings", "gearshape"),
                                 catalogStep(p + ".support", "Support", "lifepreserver.fill"), card};
  steps << rest;
  return steps;
}

QuilloraFeatureSection supportSection() {
  SectionItems s;
  s.add(ItemDraft("support.application", "Application"_t, "sparkles",
                  "The Application card on Support shows the version, a short product summary, Privacy, credits, and "
                  "notes… and Explore Features. Explore Features opens this guide, and Privacy, credits, and notes… "
                  "opens the privacy summary, credits and related notes."_t)
            .steps(supportCardSteps("app", catalogStep("app.application", "Application", "sparkles"))));
  s.add(ItemDraft("support.getHelp", "Get Help"_t, "questionmark.circle.fill",
                  ("In Quillora "_t + guideBuildVersion() + ", Get Help on Support opens support in its own windows.  The intro line under "
                  "Get Help is \"Only send what you intend.\"  Sign in or Create Account shows every ticket on the "
                  "account without ticket numbers. Account creation stays in the application and follows the site: "
                  "full name, email, a password of at least 10 characters, a six-digit email code, then a required "
                  "authenticator app and backup codes.  Submit ticket uses the Contact Us fields, sends nothing until "
                  "you submit, and shows the ticket number.  Track ticket needs the ticket number and its email; "
                  "without a matching signed-in verified email, a 24-hour link is emailed that lists that email's "
                  "tickets and allows Add a reply with a file unless the ticket is resolved or locked.  Live Chat "
                  "appears only while Quillora Support is online (\"Direct chat with Quillora Support\" with a green "
                  "status dot). When support goes offline, an open chat window shows \"Quillora Support is offline "
                  "right now.\" and a Submit a ticket button, and a chat in progress can finish. New support messages "
                  "play one glass chime when sound is on (also when minimised), except your own, restored and "
                  "closed-chat messages, and Mute is remembered.  Vulnerability disclosure is for security reports "
                  "only, uses the Vulnerability Disclosure fields, shows the VDR reference and cannot be replied to.  "
                  "These windows use the existing pin and are covered only by Silent Settings Quit Protection.  "
                  "Diagnostics, Preferences, Factory defaults and Remove Quillora stay on Support, with Remove "
                  "Quillora last."))
            .steps(supportCardSteps("gh", catalogStep("gh.card", "Get Help", "questionmark.circle.fill"))));
  s.add(ItemDraft("factoryDefaults", "Factory Defaults"_t, "arrow.counterclockwise",
                  "Reset to Defaults… restores the preferences to a fresh-install state (MobilityCore, in-app browser "
                  "network access off, default colours and keyboard shortcuts) and erases the diagnostic history (the "
                  "30-day run log). It does not delete files, the Recent Captures history or bookmarks. A signed-in "
                  "account on this computer is signed out. Stop recordings and close the CameraCore window first."_t)
            .steps({catalogStep("fd.support", "Support", "lifepreserver.fill"),
                    catalogStep("fd.reset", "Reset to Defaults…", "arrow.counterclockwise")}));
  s.add(ItemDraft("support.legal", "Legal & Policies"_t, "doc.text.fill",
                  "Opens the Privacy Policy and Terms of Service in the default browser. The in-app privacy summary and "
                  "credits are under Privacy, credits, and notes… in Support → Application."_t)
            .steps(supportCardSteps("leg", catalogStep("leg.card", "Legal & Policies", "doc.text.fill"))));
  s.add(ItemDraft("support.openSourceLicenses", "Open Source & Licenses"_t, "doc.text.fill",
                  "Lists the attributions of the open-source components Quillora ships with: Qt, FFmpeg, eSpeak NG, "
                  "libheif, libavif, libwebp and 7-Zip. View open source & license details opens the full licence "
                  "text in a guide window."_t)
            .steps(supportCardSteps("lic", catalogStep("lic.licenses", "Open Source & Licenses", "doc.text.fill"),
                                    {catalogStep("lic.view", "View open source & license details", "doc.text")})));
  s.add(ItemDraft("support.updates", "Updates"_t, "arrow.down.circle",
                  "The Updates card on Support chooses the channel (Stable or Beta) and how often Quillora checks "
                  "automatically (Never, Daily, Weekly, Monthly or Automatic); Check for Updates asks now. An offered "
                  "update is only saved to Downloads, after its checksum is verified; it is never opened or "
                  "installed. The tray menu's update item checks as well."_t)
            .steps(supportCardSteps("upd", catalogStep("upd.card", "Updates", "arrow.down.circle"),
                                    {catalogStep("upd.check", "Check for Updates", "arrow.clockwise")})));
  s.add(ItemDraft("support.preferences", "Preferences"_t, "arrow.up.arrow.down",
                  "Export Preferences… saves Quillora's settings (theme, engines, shortcuts, archiver preferences and "
                  "the save folders) to a file; Import Preferences…, or dropping that file on the card, restores "
                  "them after showing what will change. The settings they replace are saved as a backup first. "
                  "Recent Captures, the diagnostics journal and the support account are not included."_t)
            .steps(supportCardSteps("pref", catalogStep("pref.card", "Preferences", "arrow.up.arrow.down"),
                                    {catalogStep("pref.export", "Export Preferences…", "square.and.arrow.up")})));
  return catalogSection("support", "Support", "lifepreserver.fill", A::blue,
                        "Application version and feature guide, help, preferences backup, factory defaults, licenses, "
                        "and legal pages."_t,
                        s.items());
}

QuilloraFeatureSection privacySection() {
  const QList<FeatureAccessStep> creditsSteps{
      catalogStep("priv.menuBar", "System Tray", "menubar.rectangle"), catalogStep("priv.settings", "Settings", "gearshape"),
      catalogStep("priv.support", "Support", "lifepreserver.fill"), catalogStep("priv.application", "Application", "sparkles"),
      catalogStep("priv.credits", "Privacy, credits, and notes…", "lock.shield.fill")};
  SectionItems s;
  s.add(ItemDraft("localStorage", "Local Storage"_t, "internaldrive",
                  "Screenshots, recordings, batch-converted captures and archives are saved to folders on this "
                  "computer, typically the chosen save location. Nothing is uploaded to a cloud service. The privacy "
                  "summary is under Privacy, credits, and notes… in Support → Application."_t)
            .accent(A::teal)
            .steps(creditsSteps));
  s.add(ItemDraft("noTelemetry", "No Telemetry"_t, "eye.slash",
                  "No telemetry is uploaded. Capture-run support metadata stays on this computer for 30 days and is not "
                  "uploaded; Open Diagnostics… on Support shows it for copying into a support request, and diagnostics "
                  "never start or change recording. The credits and the note on Per-App Audio are in Privacy & "
                  "Credits (Support → Application → Privacy, credits, and notes…)."_t)
            .accent(A::green)
            .steps(creditsSteps));
  return catalogSection("privacy", "Privacy", "lock.shield.fill", A::blue,
                        "Your captures stay on this computer — no cloud upload and no session monitoring."_t, s.items());
}

}  // namespace

QList<QuilloraFeatureSection> appearanceAndSupportSections(const CatalogContext& context) {
  return {appearanceSection(context), appBehaviorSection(context), supportSection(), privacySection()};
}
