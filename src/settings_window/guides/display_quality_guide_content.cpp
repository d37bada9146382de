#include "settings_window/guides/display_quality_guide_content.h"

#include "colour_vision/colour_vision_mapping.h"
#include "recording/manager/recording_target_catalog.h"
#include "settings/store/app_settings.h"
#include "settings/store/system_colors.h"

namespace display_quality_content_detail {

// The most windows and regions one multiple-target recording takes, as the guide states them.
constexpr int kMultiWindowLimit = 10;
constexpr int kMultiRegionLimit = 5;

QString n(int value) { return QString::number(value); }
QColor tint(QColor (*named)()) { return colorblindAdjustedColor(named()); }

const QString kMobilityCoreOnly = QStringLiteral("MobilityCore only \u2014 not available in AppCore or CameraCore");

QStringList windowConsiderations(DisplayQualityGuideMode mode, const DisplayQualityGuideContent::Inputs& in) {
  QStringList list{QStringLiteral("Select the window in the window picker before recording"),
                   QStringLiteral("Captures that window only for the entire session"),
                   QStringLiteral("Does not follow the cursor to change targets"),
                   QStringLiteral("Window must remain open during recording")};
  if (in.recordingEngine == QLatin1String("sc"))
    list.insert(1, QStringLiteral("Need several windows? Multiple Windows records up to ") + n(kMultiWindowLimit) +
                       QStringLiteral(" windows at once \u2014 one file per window"));
  if (in.recordingEngine == QLatin1String("appcore") && in.appCoreOptionActive) {
    if (mode == DisplayQualityGuideMode::single)
      list.append(QStringLiteral("Single display mode: Record the main display or one application window (Per-App "
                                 "Audio). Set up launcher games under Recognized Game Apps (below Application Audio "
                                 "Capture)."));
    list.append(QStringLiteral("Window capture (Per-App Audio): route the app\u2019s audio through a PulseAudio virtual "
                               "sink into your Per-App input, then pick that app\u2019s window. One synced recording "
                               "file."));
  }
  return list;
}

QStringList multiWindowConsiderations(const DisplayQualityGuideContent::Inputs& in) {
  QStringList list;
  if (in.recordingEngine != QLatin1String("sc")) list.append(kMobilityCoreOnly);
  list << QStringLiteral("Pick windows in the window picker before recording (up to ") + n(kMultiWindowLimit) + QStringLiteral(")")
       << QStringLiteral("One output file per window; order set in the picker")
       << QStringLiteral("Microphone (if enabled) goes to one chosen slot before start")
       << QStringLiteral("Fixed targets for the session \u2014 does not follow the cursor");
  if (in.recordingEngine == QLatin1String("appcore"))
    list.append(QStringLiteral("Use single Window in AppCore (Per-App Audio) for one application window instead"));
  return list;
}

QStringList multiRegionConsiderations(const DisplayQualityGuideContent::Inputs& in) {
  QStringList list;
  if (in.recordingEngine != QLatin1String("sc")) list.append(kMobilityCoreOnly);
  list << QStringLiteral("Drag each region sequentially before recording")
       << QStringLiteral("Up to ") + n(kMultiRegionLimit) + QStringLiteral(" regions; minimum 100\u00d7100 points each")
       << QStringLiteral("One output file per region with disambiguated filenames when count > 1")
       << QStringLiteral("Microphone (if enabled) goes to one chosen region slot before start")
       << QStringLiteral("Fixed regions for the session \u2014 does not follow the cursor");
  return list;
}

QStringList regionConsiderations(const DisplayQualityGuideContent::Inputs& in) {
  QStringList list{QStringLiteral("Requires region selection"), QStringLiteral("Only captures selected area"),
                   QStringLiteral("Interactive selection step"), QStringLiteral("Fixed area during recording")};
  if (in.recordingEngine == QLatin1String("sc"))
    list.insert(1, QStringLiteral("Need several areas? Multiple Regions records up to ") + n(kMultiRegionLimit) +
                       QStringLiteral(" regions at once \u2014 one file per region"));
  return list;
}

// Every method card for the settings, keyed by target value, in catalogue order.
QList<QPair<QString, RecordingMethodCardContent>> allMethodCards(DisplayQualityGuideMode mode,
                                                                  const DisplayQualityGuideContent::Inputs& in) {
  using C = RecordingMethodCardContent;
  return {
      {QStringLiteral("main"),
       C{QStringLiteral("Main Display"), QStringLiteral("Primary \u2022 Consistent"), QStringLiteral("display"),
         tint(SystemColors::blue), QStringLiteral("Optimal"), QStringLiteral("Simple"),
         {QStringLiteral("Single monitor users"), QStringLiteral("Consistent recording setup"),
          QStringLiteral("Primary display focus"), QStringLiteral("Predictable results")},
         {QStringLiteral("Tutorial creation"), QStringLiteral("Main screen demos"), QStringLiteral("Presentations"),
          QStringLiteral("Single-app workflows")},
         {QStringLiteral("Limited to primary display"), QStringLiteral("No multi-monitor support"),
          QStringLiteral("Fixed display selection"), QStringLiteral("Basic recording options")},
         std::nullopt}},
      {QStringLiteral("current"),
       C{QStringLiteral("Focus Display"), QStringLiteral("Picker \u2022 Multi-Monitor"), QStringLiteral("cursorarrow.click"),
         tint(SystemColors::green), QStringLiteral("Good"), QStringLiteral("Medium"),
         {QStringLiteral("Multi-monitor users"), QStringLiteral("Explicit display choice"),
          QStringLiteral("Flexible workflows"), QStringLiteral("Dynamic content")},
         {QStringLiteral("Software demos"), QStringLiteral("Multi-app workflows"), QStringLiteral("Interactive tutorials"),
          QStringLiteral("Per-display capture")},
         {QStringLiteral("Choose display at capture time"), QStringLiteral("Picker before record or screenshot"),
          QStringLiteral("Fixed to chosen display"), QStringLiteral("Multi-Display Mode required")},
         std::nullopt}},
      {QStringLiteral("active"),
       C{QStringLiteral("Active Display"), QStringLiteral("Dynamic \u2022 Following"),
         QStringLiteral("arrow.triangle.2.circlepath"), tint(SystemColors::orange), QStringLiteral("Variable"),
         QStringLiteral("Advanced"),
         {QStringLiteral("Dynamic workflows"), QStringLiteral("Live presentations"), QStringLiteral("Interactive demos"),
          QStringLiteral("Cursor tracking")},
         {QStringLiteral("Live streaming"), QStringLiteral("Interactive presentations"), QStringLiteral("Dynamic content"),
          QStringLiteral("Real-time demos")},
         {QStringLiteral("Higher resource usage"), QStringLiteral("Complex tracking"), QStringLiteral("Variable performance"),
          QStringLiteral("Requires active cursor")},
         std::nullopt}},
      {QStringLiteral("all"),
       C{QStringLiteral("All Displays"), QStringLiteral("Complete \u2022 Comprehensive"), QStringLiteral("rectangle.3.group"),
         tint(SystemColors::green), QStringLiteral("High Resource"), QStringLiteral("Advanced"),
         {QStringLiteral("Complete system capture"), QStringLiteral("Multi-screen analysis"),
          QStringLiteral("Comprehensive demos"), QStringLiteral("System monitoring")},
         {QStringLiteral("System monitoring"), QStringLiteral("Multi-screen content"), QStringLiteral("Complete demos"),
          QStringLiteral("Professional recording")},
         {QStringLiteral("High resource usage"), QStringLiteral("Multiple files created"), QStringLiteral("Large storage needs"),
          QStringLiteral("Complex setup")},
         std::nullopt}},
      {QStringLiteral("window"),
       C{QStringLiteral("Window"), QStringLiteral("Window picker \u2022 One file"), QStringLiteral("macwindow"),
         tint(SystemColors::purple), QStringLiteral("Optimal"), QStringLiteral("Medium"),
         {QStringLiteral("Single window capture"), QStringLiteral("One recording file"), QStringLiteral("App-specific demos"),
          QStringLiteral("Fixed target for the full session")},
         {QStringLiteral("App tutorials"), QStringLiteral("Window-only walkthroughs"), QStringLiteral("Privacy-sensitive capture"),
          QStringLiteral("Focused recordings")},
         windowConsiderations(mode, in), std::nullopt}},
      {QStringLiteral("multiWindow"),
       C{QStringLiteral("Multiple Windows"), QStringLiteral("Window picker \u2022 Up to ") + n(kMultiWindowLimit) + QStringLiteral(" files"),
         QStringLiteral("macwindow.on.rectangle"), tint(SystemColors::purple), QStringLiteral("Good"), QStringLiteral("Advanced"),
         {QStringLiteral("Several windows at once"), QStringLiteral("One file per window"), QStringLiteral("Parallel app workflows"),
          QStringLiteral("Single mic track on one window")},
         {QStringLiteral("Multi-app demos"), QStringLiteral("Separate deliverables per app"),
          QStringLiteral("Comparing tools side by side"), QStringLiteral("Side-by-side tool capture")},
         multiWindowConsiderations(in), std::nullopt}},
      {QStringLiteral("multiRegion"),
       C{QStringLiteral("Multiple Regions"), QStringLiteral("Custom \u2022 Up to ") + n(kMultiRegionLimit) + QStringLiteral(" files"),
         QStringLiteral("rectangle.dashed.badge.record"), tint(SystemColors::teal), QStringLiteral("Good"), QStringLiteral("Advanced"),
         {QStringLiteral("Several screen areas at once"), QStringLiteral("One file per region"),
          QStringLiteral("Partial-display workflows"), QStringLiteral("Single mic track on one region")},
         {QStringLiteral("Multi-panel demos"), QStringLiteral("Separate crops from one display"), QStringLiteral("Dashboard tiles"),
          QStringLiteral("Side-by-side UI areas")},
         multiRegionConsiderations(in), std::nullopt}},
      {QStringLiteral("region"),
       C{QStringLiteral("Region"), QStringLiteral("Custom \u2022 Flexible"), QStringLiteral("rectangle.dashed"),
         tint(SystemColors::pink), QStringLiteral("Good"), QStringLiteral("Medium"),
         {QStringLiteral("Custom area capture"), QStringLiteral("Partial screen recording"), QStringLiteral("Focused content"),
          QStringLiteral("Precise selection")},
         {QStringLiteral("Partial screen demos"), QStringLiteral("Custom area tutorials"), QStringLiteral("Focused content capture"),
          QStringLiteral("Selective recording")},
         regionConsiderations(in), std::nullopt}},
      {QStringLiteral("webRecording"),
       C{QStringLiteral("Web Recording"), QStringLiteral("Recording Browser \u2022 Viewport video"),
         QStringLiteral("play.rectangle.on.rectangle"), tint(SystemColors::teal), QStringLiteral("Good"), QStringLiteral("Medium"),
         {QStringLiteral("Web demos"), QStringLiteral("SaaS walkthroughs"), QStringLiteral("Browser-only content"),
          QStringLiteral("Viewport-locked capture")},
         {QStringLiteral("Tutorial sites"), QStringLiteral("Web app demos"), QStringLiteral("Documentation of online tools")},
         {QStringLiteral("MobilityCore only"),
          QStringLiteral("Requires Web Recording network access in App Behavior \u2192 General \u2192 In-App Browser Internet Access"),
          QStringLiteral("Open Recording Browser and use Record in the tab bar"), QStringLiteral("Capture locks to one tab"),
          QStringLiteral("No camera PiP"), QStringLiteral("See Using the Recording Browser guide for controls")},
         std::nullopt}},
  };
}

}  // namespace display_quality_content_detail

using namespace display_quality_content_detail;

namespace DisplayQualityGuideContent {

QString rawValue(DisplayQualityGuideMode mode) {
  return mode == DisplayQualityGuideMode::single ? QStringLiteral("single") : QStringLiteral("multi");
}

Inputs inputsFrom(const AppSettings& settings) {
  return {settings.recordingEngine(), settings.webRecordingNetworkEnabled(), settings.isAppCoreOptionActive()};
}

bool isWebRecordingCardAvailable(const Inputs& inputs) {
  return inputs.recordingEngine == QLatin1String("sc") && inputs.webRecordingNetworkEnabled;
}

QSet<QString> availableTargetValues(DisplayQualityGuideMode mode, const Inputs& inputs) {
  const bool web = isWebRecordingCardAvailable(inputs);
  QSet<QString> values;
  for (const QString& engine : {QStringLiteral("sc"), QStringLiteral("appcore")})
    for (const QString& target :
         RecordingTargetCatalog::allowedTargets(engine, rawValue(mode), QStringLiteral("perAppAudio"), web))
      values.insert(target);
  return values;
}

int methodCardCount(DisplayQualityGuideMode mode, const Inputs& inputs) {
  const QSet<QString> values = availableTargetValues(mode, inputs);
  int count = 0;
  for (const auto& entry : RecordingTargetCatalog::catalogue())
    if (values.contains(entry.first)) ++count;
  return count;
}

QList<RecordingMethodCardContent> methodCards(DisplayQualityGuideMode mode, const Inputs& inputs) {
  const QSet<QString> values = availableTargetValues(mode, inputs);
  QList<RecordingMethodCardContent> cards;
  for (const auto& [value, card] : allMethodCards(mode, inputs)) {
    if (!values.contains(value)) continue;
    if (value == QLatin1String("webRecording") && !isWebRecordingCardAvailable(inputs)) continue;
    cards.append(card);
  }
  return cards;
}

QString methodsSubtitle(DisplayQualityGuideMode mode) {
  return QStringLiteral("Recording methods available in ") +
         (mode == DisplayQualityGuideMode::multi ? QStringLiteral("Multi-Display Mode") : QStringLiteral("Single Display Mode")) +
         QStringLiteral(". Change display mode under Recording \u2192 Display Setup.");
}

QString qualityNote() {
  return QStringLiteral("Bitrates scale with capture resolution (minimum ~6 Mbps). Frame rates may be capped by hardware "
                        "or performance tuning\u2014actual FPS can be lower than the preset target.");
}

QList<AdvancedQualityCardContent> qualityCards() {
  using Q = AdvancedQualityCardContent;
  const QString depth = QStringLiteral("8-bit color depth");
  const QString scaling = QStringLiteral("H.264 average bitrate (scales with resolution)");
  return {
      Q{QStringLiteral("Ultra"), QStringLiteral("4K \u2022 Maximum"), QStringLiteral("star.fill"), tint(SystemColors::purple),
        QStringLiteral("3840 \u00d7 2160"), QStringLiteral("~40 Mbps"), QStringLiteral("Up to 30 FPS"),
        QStringLiteral("~225 MB/min"), QStringLiteral("2:1"), QStringLiteral("High"), QStringLiteral("Maximum"), 100,
        {QStringLiteral("4K displays"), QStringLiteral("Maximum quality"), QStringLiteral("Professional content"),
         QStringLiteral("High-end recording")},
        {depth, scaling, QStringLiteral("H.264 High Profile"), QStringLiteral("4K resolution")},
        {QStringLiteral("High CPU usage"), QStringLiteral("Large storage"), QStringLiteral("Fast processing"),
         QStringLiteral("High bandwidth")}},
      Q{QStringLiteral("High"), QStringLiteral("1080p \u2022 60fps"), QStringLiteral("crown.fill"), tint(SystemColors::green),
        QStringLiteral("1920 \u00d7 1080"), QStringLiteral("~8 Mbps"), QStringLiteral("Up to 60 FPS"),
        QStringLiteral("~150 MB/min"), QStringLiteral("2:1"), QStringLiteral("Medium"), QStringLiteral("High"), 95,
        {QStringLiteral("Professional work"), QStringLiteral("High-quality recordings"), QStringLiteral("Smooth motion"),
         QStringLiteral("Content creation")},
        {depth, scaling, QStringLiteral("H.264 High Profile"), QStringLiteral("Up to 60fps smooth motion")},
        {QStringLiteral("Moderate CPU usage"), QStringLiteral("Higher storage"), QStringLiteral("Fast processing"),
         QStringLiteral("Standard bandwidth")}},
      Q{QStringLiteral("Medium"), QStringLiteral("1080p \u2022 Balanced"), QStringLiteral("slider.horizontal.3"),
        tint(SystemColors::orange), QStringLiteral("1920 \u00d7 1080"), QStringLiteral("~6 Mbps"),
        QStringLiteral("Up to 30 FPS"), QStringLiteral("~112 MB/min"), QStringLiteral("3:1"), QStringLiteral("Medium"),
        QStringLiteral("Balanced"), 85,
        {QStringLiteral("General use"), QStringLiteral("Web sharing"), QStringLiteral("Presentations"),
         QStringLiteral("Mixed content")},
        {depth, QStringLiteral("H.264 average bitrate (~6 Mbps minimum)"), QStringLiteral("Web optimized"),
         QStringLiteral("Cross-platform")},
        {QStringLiteral("Moderate CPU"), QStringLiteral("Reasonable storage"), QStringLiteral("Fast processing"),
         QStringLiteral("Standard bandwidth")}},
      Q{QStringLiteral("Low"), QStringLiteral("720p \u2022 Compressed"), QStringLiteral("speedometer"), tint(SystemColors::red),
        QStringLiteral("1280 \u00d7 720"), QStringLiteral("~6 Mbps min"), QStringLiteral("Up to 24 FPS"),
        QStringLiteral("~37 MB/min"), QStringLiteral("8:1"), QStringLiteral("Low"), QStringLiteral("Minimal"), 72,
        {QStringLiteral("Quick sharing"), QStringLiteral("Bandwidth limited"), QStringLiteral("Storage constrained"),
         QStringLiteral("Real-time streaming")},
        {depth, QStringLiteral("H.264 average bitrate (~6 Mbps floor)"), QStringLiteral("Stream optimized"),
         QStringLiteral("Mobile friendly")},
        {QStringLiteral("Low CPU usage"), QStringLiteral("Minimal storage"), QStringLiteral("Fast processing"),
         QStringLiteral("Low bandwidth")}},
  };
}

}  // namespace DisplayQualityGuideContent
