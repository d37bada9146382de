#include "guide/panels/guide_panel_contents.h"

#include "settings_window/guides/display_quality_guide_content.h"
#include "settings_window/guides/informational_guide_content.h"

#include <QGuiApplication>
#include <QScreen>

namespace guide_panel_contents_detail {

// The most windows and regions one multiple-target recording takes.
constexpr int kMultiWindowLimit = 10;
constexpr int kMultiRegionLimit = 5;

QString n(int value) { return QString::number(value); }

GuideExplanation e(const char* id, const QString& title, const char* systemImage, const QString& detail) {
  return {QString::fromLatin1(id), title, detail, QString::fromLatin1(systemImage)};
}

const QString kMobilityCoreOnly = QStringLiteral("MobilityCore only \u2014 not available in AppCore or CameraCore.");

QString windowDetail(DisplayQualityGuideMode mode, const GuidePanelContents::DisplayQualityInputs& in) {
  QStringList parts{QStringLiteral("Best for a single window in one file: app tutorials and focused recordings."),
                    QStringLiteral("Pick the window when the recording starts: in Quillora's window picker, or on Wayland in "
                                   "the desktop's own chooser."),
                    QStringLiteral("Stays on that window for the session, does not follow the cursor, and the window "
                                   "must stay open.")};
  if (in.recordingEngine == QLatin1String("sc"))
    parts << QStringLiteral("Need several windows? Multiple Windows records up to ") + n(kMultiWindowLimit) +
                 QStringLiteral(" windows at once \u2014 one file per window.");
  if (in.recordingEngine == QLatin1String("appcore") && in.appCoreOptionActive)
    parts << (mode == DisplayQualityGuideMode::single
                  ? QStringLiteral("Single display mode: record the main display or one application window with "
                                   "Per-App Audio. Route that app's audio through a virtual output such as a null sink.")
                  : QStringLiteral("With Per-App Audio, route the app's audio through a virtual output such as a null "
                                   "sink, then pick that app's window for one synced file."));
  return parts.join(QLatin1Char(' '));
}

QString multipleWindowsDetail(const GuidePanelContents::DisplayQualityInputs& in) {
  QStringList parts;
  if (in.recordingEngine != QLatin1String("sc")) parts << kMobilityCoreOnly;
  parts << QStringLiteral("Best for several windows at once, one file per window (up to ") + n(kMultiWindowLimit) +
               QStringLiteral(").")
        << QStringLiteral("Pick them in Window Manager before recording.")
        << QStringLiteral("The microphone, if enabled, goes to one chosen file.")
        << QStringLiteral("Targets stay fixed and do not follow the cursor.");
  if (in.recordingEngine == QLatin1String("appcore"))
    parts << QStringLiteral("AppCore uses a single Window with Per-App Audio instead.");
  return parts.join(QLatin1Char(' '));
}

QString multipleRegionsDetail(const GuidePanelContents::DisplayQualityInputs& in) {
  QStringList parts;
  if (in.recordingEngine != QLatin1String("sc")) parts << kMobilityCoreOnly;
  parts << QStringLiteral("Best for several screen areas at once, one file per region (up to ") + n(kMultiRegionLimit) +
               QStringLiteral(", at least 100\u00d7100 points each).")
        << QStringLiteral("Drag each region before recording.")
        << QStringLiteral("The microphone, if enabled, goes to one chosen file.")
        << QStringLiteral("Regions stay fixed and do not follow the cursor.");
  return parts.join(QLatin1Char(' '));
}

QString regionDetail(const GuidePanelContents::DisplayQualityInputs& in) {
  QStringList parts{QStringLiteral("Best for a custom area, partial screen, or focused selection."),
                    QStringLiteral("You select the region before recording."),
                    QStringLiteral("Only that area is captured, and it stays fixed.")};
  if (in.recordingEngine == QLatin1String("sc"))
    parts << QStringLiteral("Need several areas? Multiple Regions records up to ") + n(kMultiRegionLimit) +
                 QStringLiteral(" regions at once \u2014 one file per region.");
  return parts.join(QLatin1Char(' '));
}

GuideExplanation methodCard(const QString& target, DisplayQualityGuideMode mode,
                            const GuidePanelContents::DisplayQualityInputs& in) {
  if (target == QLatin1String("main"))
    return e("main", QStringLiteral("Main Display"), "display",
             QStringLiteral("Best for a consistent primary-screen setup: tutorials, demos, and presentations. Records "
                            "the main display only."));
  if (target == QLatin1String("current"))
    return e("current", QStringLiteral("Focus Display"), "cursorarrow.click",
             QStringLiteral("Best for multi-monitor work when you want an explicit screen. Choose the display when "
                            "capture starts, then stay on that display."));
  if (target == QLatin1String("active"))
    return e("active", QStringLiteral("Active Display"), "arrow.triangle.2.circlepath",
             QStringLiteral("Best for live presentations, interactive demos, and cursor tracking. Follows the cursor "
                            "to the display you are using. Uses more resources and needs an active cursor."));
  if (target == QLatin1String("all"))
    return e("all", QStringLiteral("All Displays"), "rectangle.3.group",
             QStringLiteral("Best for a complete multi-screen capture. Writes a separate file per display. Uses more "
                            "resources and storage."));
  if (target == QLatin1String("window"))
    return e("window", QStringLiteral("Window"), "macwindow", windowDetail(mode, in));
  if (target == QLatin1String("multiWindow"))
    return e("multiWindow", QStringLiteral("Multiple Windows"), "macwindow.on.rectangle", multipleWindowsDetail(in));
  if (target == QLatin1String("multiRegion"))
    return e("multiRegion", QStringLiteral("Multiple Regions"), "rectangle.dashed.badge.record",
             multipleRegionsDetail(in));
  if (target == QLatin1String("region")) return e("region", QStringLiteral("Region"), "rectangle.dashed", regionDetail(in));
  return e("webRecording", QStringLiteral("Web Recording"), "play.rectangle.on.rectangle",
           QStringLiteral("Best for web demos, SaaS walkthroughs, and browser-only content. MobilityCore only. "
                          "Requires Web Recording network access in App Behavior \u2192 General \u2192 In-App Browser "
                          "Internet Access. Record from the Recording Browser tab bar. Locks to one tab, with no "
                          "camera picture-in-picture."));
}

}  // namespace guide_panel_contents_detail

using namespace guide_panel_contents_detail;

namespace GuidePanelContents {

QList<GuideExplanation> colorVisionModeExplanations() {
  return {
      e("off", QStringLiteral("Off"), "circle",
        QStringLiteral("Standard colors. Red\u2013Green and Blue\u2013Yellow are both off, so accent and status colors "
                       "stay as they are. The preview strip is hidden. Change Red to Blue, Use Orange Instead of "
                       "Purple, and Keep Green As Green are hidden. Off, Red\u2013Green, and Blue\u2013Yellow are one "
                       "at a time.")),
      e("redGreen", QStringLiteral("Red\u2013Green"), "circle.lefthalf.filled",
        QStringLiteral("Turning this on turns Blue\u2013Yellow off. Red maps to orange. Green and mint map to teal. "
                       "Pink, teal, and cyan map to blue. Orange, blue, yellow, purple, and indigo stay as they are.")),
      e("changeRedToBlue", QStringLiteral("Change Red to Blue"), "arrow.left.arrow.right",
        QStringLiteral("Shown only while Red\u2013Green is on. Maps red to blue instead of orange. The choice stays "
                       "saved when Red\u2013Green is off, and it applies again the next time Red\u2013Green is on.")),
      e("blueYellow", QStringLiteral("Blue\u2013Yellow"), "circle.righthalf.filled",
        QStringLiteral("Turning this on turns Red\u2013Green off. Blue maps to purple. Yellow maps to green. Green and "
                       "mint map to red. Purple stays purple. Orange, red, pink, teal, cyan, and indigo stay as they "
                       "are.")),
      e("useOrange", QStringLiteral("Use Orange Instead of Purple"), "paintpalette",
        QStringLiteral("Shown only while Blue\u2013Yellow is on. Maps blue to orange instead of purple, and maps purple "
                       "to orange. While it is off, blue maps to purple and purple stays purple. The choice stays "
                       "saved when Blue\u2013Yellow is off, and it applies again the next time Blue\u2013Yellow is "
                       "on.")),
      e("keepGreen", QStringLiteral("Keep Green As Green"), "leaf",
        QStringLiteral("Shown only while Blue\u2013Yellow is on. Maps green and mint to green instead of red. While it "
                       "is off, green and mint map to red. The choice stays saved when Blue\u2013Yellow is off, and it "
                       "applies again the next time Blue\u2013Yellow is on.")),
  };
}

QList<GuideExplanation> colorVisionThemeExplanations() {
  return {
      e("shown", QStringLiteral("Default, Classic, Folio, Terrace, and Performance"), "macwindow",
        QStringLiteral("These themes show the Color Vision card, so a mode can be on. Default and Performance use a "
                       "blue accent, and Performance a blue switch, which change in Blue\u2013Yellow. Classic and "
                       "Folio keep their orange accent and switch in both modes. Terrace's violet selection changes "
                       "only with Use Orange Instead of Purple; its green switch turns teal in Red\u2013Green and red "
                       "in Blue\u2013Yellow unless Keep Green As Green is on. The orange switches of Default and "
                       "Classic stay orange.")),
      e("hidden", QStringLiteral("Essential and High Contrast"), "eye.slash",
        QStringLiteral("These themes hide the Color Vision card. Choosing Essential or High Contrast turns "
                       "Red\u2013Green and Blue\u2013Yellow off if one was on. They stay off until you turn one on again "
                       "in a theme that shows this card. Change Red to Blue, Use Orange Instead of Purple, and Keep "
                       "Green As Green stay saved.")),
  };
}

QList<GuideExplanation> colorVisionChangeExplanations() {
  return {
      e("preview", QStringLiteral("Preview strip"), "rectangle.split.2x1",
        QStringLiteral("While Red\u2013Green or Blue\u2013Yellow is on, a strip shows that mode\u2019s pair: Red beside "
                       "Green, or Blue beside Yellow. Those swatches are the colors the mode adjusts, drawn inside the "
                       "current theme\u2019s border. The strip is hidden when Color Vision is Off.")),
      e("scope", QStringLiteral("Accent, status, and surfaces"), "paintbrush.pointed",
        QStringLiteral("Accent and status colors that use the colorblind-safe palette follow the maps above. Success "
                       "follows green: teal in Red\u2013Green, red in Blue\u2013Yellow unless Keep Green As Green is "
                       "on. Error follows red: orange in Red\u2013Green, blue with Change Red to Blue, unchanged in "
                       "Blue\u2013Yellow. Warning stays orange. Fixed theme surfaces (window, card, border, and ink) "
                       "are not remapped. The On state of on\u2013off circles takes the same green mapping.")),
  };
}

QList<GuideExplanation> interfaceThemeAppearanceOptions() {
  return {
      e("everyTheme", QStringLiteral("Every theme"), "macwindow",
        QStringLiteral("The theme applies immediately across Quillora windows and does not change capture or "
                       "recording settings. The settings window and menu stay available in every theme: window frame, "
                       "title bar and tabs, Boolean controls as a switch or on\u2013off circles, settings in the system "
                       "tray menu, how the settings window opens, the on-screen toolkit, the multi-region session "
                       "panel, what appears in recordings, the quit-protection overlay, parked card pop-in, and tips "
                       "and guidance. Those choices do not depend on the theme. A switch draws with the theme's own "
                       "switch, and on\u2013off circles stay available in every theme. Color Vision has its own "
                       "guide.")),
      e("accentColors", QStringLiteral("Tray Icon and Window Highlight"), "paintpalette",
        QStringLiteral("Available in Default, Classic, Folio, Terrace, Performance, and High Contrast. Hidden in "
                       "Essential. While Essential is selected, both colors are held at Snow (#FFFAFA) and your saved "
                       "colors are not replaced. Leaving Essential restores the saved tray icon and window "
                       "highlight colors.")),
  };
}

QList<GuideExplanation> interfaceThemeExplanations() {
  return {
      e("modern", QStringLiteral("Default"), "sparkles",
        QStringLiteral("Standard Quillora chrome. Cards use gradient decoration, accent-tinted shadows, and decorative "
                       "icons. The accent is blue, and the pill switch turns orange. Surfaces follow the system light "
                       "and dark appearance with system window colors. Color Vision is available. It has its own "
                       "guide. Tray Icon and Window Highlight are available.")),
      e("classic", QStringLiteral("Classic"), "paintbrush.pointed",
        QStringLiteral("The original Quillora chrome. Cards use gradients, a rounded icon badge, and decorative "
                       "icons. The accent is orange, and the classic pill switch turns orange. Surfaces follow the "
                       "system light and dark appearance. Color Vision is available. It has its own guide. Tray Icon "
                       "and Window Highlight are available.")),
      e("folio", QStringLiteral("Folio"), "newspaper",
        QStringLiteral("Editorial newsprint: warm paper tones, a left accent rail, ruled dividers, and bold flat type. "
                       "No gradients, glow, blur, or transparency. The accent and the pill switch's on state are "
                       "terracotta orange. Light and dark use separate newsprint palettes. Color Vision is available. "
                       "It has its own guide. Tray Icon and Window Highlight are available.")),
      e("terrace", QStringLiteral("Terrace"), "square.stack.3d.up",
        QStringLiteral("Warm stone surfaces with a header band, inset wells, and layered elevation. No gradients, "
                       "blur, or transparency. Selection fills are violet. Switches are rectangular and turn green. "
                       "Light and dark use separate stone palettes. Color Vision is available. It has its own guide. "
                       "Tray Icon and Window Highlight are available.")),
      e("performance", QStringLiteral("Performance"), "gauge.with.dots.needle.67percent",
        QStringLiteral("Filled gray panels and a low-effect layout: no blur, transparency, gradients, animations, "
                       "shadows, or decorative icons. Settings icons stay colored. The Appearance tab and the flat pill "
                       "switch use blue, slightly muted in dark. Light and dark use fixed gray surfaces. Color Vision "
                       "is available. It has its own guide. Tray Icon and Window Highlight are available.")),
      e("essential", QStringLiteral("Essential"), "circle.dashed",
        QStringLiteral("System colors, hairline outlines instead of filled panels, and monochrome Settings icons. No "
                       "shadows, gradients, blur, transparency, or decorative icons. The accent and the flat pill "
                       "switch's on state are neutral secondary, and status colors are neutral. It still follows light "
                       "and dark. Color Vision is hidden. It has its own guide. Tray Icon and Window Highlight are "
                       "unavailable: their cards are hidden and both colors are held at Snow until you leave "
                       "Essential. On\u2013off circles fill the on state with neutral primary instead of green.")),
      e("highContrast", QStringLiteral("High Contrast"), "circle.lefthalf.filled",
        QStringLiteral("Bold double-frame panels, bold section headers, and a bordered switch with a square thumb, for "
                       "maximum text contrast on a fixed dark canvas. Quillora keeps a dark appearance so text stays "
                       "light in both system appearances, without animating that change. No blur, transparency, or "
                       "gradients. Settings icons stay colored rather than monochrome. Color Vision is hidden. It has "
                       "its own guide. Tray Icon and Window Highlight stay available.")),
  };
}

QList<GuideExplanation> recordingFormatContainers() {
  return {e("mov", QStringLiteral("MOV"), "film", QStringLiteral("Default file type, always H.264")),
          e("mp4", QStringLiteral("MP4"), "square.and.arrow.up", QStringLiteral("Sharing file type"))};
}

QList<GuideExplanation> recordingFormatCodecs() {
  return {e("h264", QStringLiteral("H.264"), "video", QStringLiteral("Default video codec")),
          e("h265", QStringLiteral("H.265"), "video.badge.plus",
            QStringLiteral("Optional only when MP4 is selected, and only for a MobilityCore or AppCore screen "
                           "recording. Web Recording stays H.264, and CameraCore does not use this control and still "
                           "saves MOV"))};
}

QString startBehaviorSubtitle(const QString& recordingEngine) {
  if (recordingEngine == QLatin1String("sc")) return QStringLiteral("Applies to MobilityCore.");
  if (recordingEngine == QLatin1String("appcore")) return QStringLiteral("Applies to AppCore.");
  if (recordingEngine == QLatin1String("cameracore")) return QStringLiteral("Applies to CameraCore.");
  return QStringLiteral("This engine has no start-behavior switches.");
}

QList<GuideExplanation> startBehaviorExplanations(const QString& recordingEngine) {
  if (recordingEngine == QLatin1String("sc") || recordingEngine == QLatin1String("appcore"))
    return {e("quick-setup", QStringLiteral("Quick Setup: open chooser after Apply"), "wand.and.stars",
              QStringLiteral("On opens the window or region chooser right after Apply. Off, you choose when recording "
                             "starts.")),
            e("focus-display", QStringLiteral("Focus Display: start when you click a display"), "display",
              QStringLiteral("On, one click starts the screenshot or recording. Off, you confirm in the picker."))};
  if (recordingEngine == QLatin1String("cameracore"))
    return {e("toolkit-record", QStringLiteral("Toolkit Record starts CameraCore immediately"), "web.camera.fill",
              QStringLiteral("On opens CameraCore and starts recording. Off only opens the window."))};
  return {};
}

QList<EngineComparisonSection> engineComparisonSections() {
  // The same engines and lists as the settings' engine comparison, in this panel's order.
  struct Header {
    const char* id;
    const char* name;
  };
  const QList<EngineComparisonCardContent> engines = InformationalGuideContent::engineCards();
  QList<EngineComparisonSection> sections;
  for (const Header& header : {Header{"mobilitycore", "MobilityCore"}, Header{"appcore", "AppCore"},
                               Header{"cameracore", "CameraCore"}}) {
    const QString id = QString::fromLatin1(header.id);
    for (const EngineComparisonCardContent& engine : engines) {
      if (engine.engine != QLatin1String(header.name)) continue;
      sections.append({id, engine.engine, engine.subtitle, engine.icon, engine.performance, engine.complexity,
                       {{id + QStringLiteral("-features"), QStringLiteral("Features"), QStringLiteral("list.bullet"),
                         engine.features},
                        {id + QStringLiteral("-benefits"), QStringLiteral("Benefits"), QStringLiteral("checkmark.circle"),
                         engine.benefits},
                        {id + QStringLiteral("-downsides"), QStringLiteral("Downsides"),
                         QStringLiteral("exclamationmark.triangle"), engine.downsides}}});
    }
  }
  return sections;
}

QString engineComparisonDetail(const EngineComparisonGroup& group) {
  QStringList lines;
  for (const QString& item : group.items) lines << QStringLiteral("\u2022 ") + item;
  return lines.join(QLatin1Char('\n'));
}

QString displayModeName(DisplayQualityGuideMode mode) {
  return mode == DisplayQualityGuideMode::multi ? QStringLiteral("Multi-Display Mode")
                                                 : QStringLiteral("Single Display Mode");
}

QString recordingMethodsCaption(DisplayQualityGuideMode mode) {
  return QStringLiteral("Recording methods available in ") + displayModeName(mode) +
         QStringLiteral(". Change display mode under Recording \u2192 Display Setup.");
}

QString qualitySettingsCaption() {
  return QStringLiteral("Bitrates scale with capture resolution (minimum ~6 Mbps). Frame rates may be capped by "
                        "hardware or performance tuning\u2014actual FPS can be lower than the preset target.");
}

QList<GuideExplanation> recordingMethodCards(DisplayQualityGuideMode mode, const DisplayQualityInputs& inputs) {
  DisplayQualityGuideContent::Inputs union_;
  union_.recordingEngine = inputs.recordingEngine;
  union_.webRecordingNetworkEnabled = inputs.webRecordingNetworkEnabled;
  union_.appCoreOptionActive = inputs.appCoreOptionActive;
  // Every method either screen engine offers in this mode, whichever engine is chosen.
  const QSet<QString> offered = DisplayQualityGuideContent::availableTargetValues(mode, union_);
  static const QStringList order{QStringLiteral("main"),        QStringLiteral("current"),     QStringLiteral("active"),
                                 QStringLiteral("all"),         QStringLiteral("window"),      QStringLiteral("multiWindow"),
                                 QStringLiteral("multiRegion"), QStringLiteral("region"),      QStringLiteral("webRecording")};
  QList<GuideExplanation> cards;
  for (const QString& target : order)
    if (offered.contains(target)) cards << methodCard(target, mode, inputs);
  return cards;
}

QList<GuideExplanation> qualityCards(bool fourKDisplay) {
  QString ultra = QStringLiteral("Best for 4K displays, maximum quality, professional content, and high-end recording. "
                                 "3840 \u00d7 2160, ~40 Mbps, up to 30 FPS, ~225 MB/min. High CPU and maximum storage.");
  if (!fourKDisplay) ultra += QStringLiteral(" Ultra quality (4K) is available when a 4K monitor is connected.");
  return {
      e("ultra", QStringLiteral("Ultra"), "star.fill", ultra),
      e("high", QStringLiteral("High"), "crown.fill",
        QStringLiteral("Best for professional work, high-quality recordings, smooth motion, and content creation. "
                       "1920 \u00d7 1080, ~8 Mbps, up to 60 FPS, ~150 MB/min. Medium CPU and high storage.")),
      e("medium", QStringLiteral("Medium"), "slider.horizontal.3",
        QStringLiteral("Best for general use, web sharing, presentations, and mixed content. 1920 \u00d7 1080, ~6 "
                       "Mbps, up to 30 FPS, ~112 MB/min. Medium CPU and balanced storage.")),
      e("low", QStringLiteral("Low"), "speedometer",
        QStringLiteral("Best for quick sharing, limited bandwidth, limited storage, and real-time streaming. 1280 "
                       "\u00d7 720, ~6 Mbps minimum, up to 24 FPS, ~37 MB/min. Low CPU and minimal storage.")),
  };
}

bool hasFourKDisplay(const QList<QSize>& physicalScreenSizes) {
  for (const QSize& size : physicalScreenSizes)
    if (size.width() >= 3840 && size.height() >= 2160) return true;
  return false;
}

bool connectedFourKDisplay() {
  QList<QSize> sizes;
  for (const QScreen* screen : QGuiApplication::screens())
    sizes << (QSizeF(screen->geometry().size()) * screen->devicePixelRatio()).toSize();
  return hasFourKDisplay(sizes);
}

}  // namespace GuidePanelContents
