#include "guide/panels/options/screenshot_capture_guide_option.h"

namespace screenshot_capture_guide_option_detail {

QString limitText() { return QString::number(ScreenshotCaptureGuideOptions::kMultiWindowLimit); }

ScreenshotCaptureGuideOption fullscreenOption() {
  return {QuilloraScreenshotMode::fullscreen,
          QStringLiteral("Full Screen"),
          QStringLiteral("Main Display • Primary"),
          QStringLiteral("rectangle.inset.filled"),
          ScreenshotGuideAccent::blue,
          QStringLiteral("Instant"),
          QStringLiteral("Simple"),
          {QStringLiteral("Single-monitor setups"), QStringLiteral("Primary display content"),
           QStringLiteral("Quick full-screen grabs"), QStringLiteral("Tutorials on main screen")},
          {QStringLiteral("Documentation"), QStringLiteral("Main display demos"), QStringLiteral("Presentations"),
           QStringLiteral("Default full-screen capture")},
          {QStringLiteral("Captures the main display only"),
           QStringLiteral("In multi-display mode, use Focus Display Screenshot to pick a display at capture time"),
           QStringLiteral("Does not include other monitors"),
           QStringLiteral("Uses your selected screenshot format from Settings")}};
}

ScreenshotCaptureGuideOption selectionOption() {
  return {QuilloraScreenshotMode::selection,
          QStringLiteral("Selection"),
          QStringLiteral("Drag • Custom Area"),
          QStringLiteral("rectangle.dashed"),
          ScreenshotGuideAccent::green,
          QStringLiteral("Interactive"),
          QStringLiteral("Medium"),
          {QStringLiteral("Partial screen capture"), QStringLiteral("Precise regions"), QStringLiteral("UI snippets"),
           QStringLiteral("Focused content")},
          {QStringLiteral("Crop-style captures"), QStringLiteral("Highlighting a region"),
           QStringLiteral("Mixed-monitor layouts"), QStringLiteral("Selective documentation")},
          {QStringLiteral("Drag to define the capture rectangle"), QStringLiteral("Works across any visible screen area"),
           QStringLiteral("Interactive step before capture"), QStringLiteral("Single image for the selected region")}};
}

ScreenshotCaptureGuideOption windowOption() {
  return {QuilloraScreenshotMode::window,
          QStringLiteral("Window"),
          QStringLiteral("One Window • Window Manager"),
          QStringLiteral("macwindow"),
          ScreenshotGuideAccent::purple,
          QStringLiteral("Quick"),
          QStringLiteral("Medium"),
          {QStringLiteral("Single app capture"), QStringLiteral("Privacy-sensitive shots"),
           QStringLiteral("Window-only content"), QStringLiteral("App-specific demos")},
          {QStringLiteral("App tutorials"), QStringLiteral("Window walkthroughs"), QStringLiteral("Isolating one application"),
           QStringLiteral("Clean window framing")},
          {QStringLiteral("Pick the window in Window Manager, then click Capture"), QStringLiteral("One screenshot file"),
           QStringLiteral("Window must remain available during capture")}};
}

ScreenshotCaptureGuideOption multiWindowOption() {
  return {QuilloraScreenshotMode::multiWindow,
          QStringLiteral("Multiple Windows"),
          QStringLiteral("Up to ") + limitText() + QStringLiteral(" Files • Window Manager"),
          QStringLiteral("macwindow.on.rectangle"),
          ScreenshotGuideAccent::blue,
          QStringLiteral("Good"),
          QStringLiteral("Advanced"),
          {QStringLiteral("Several apps at once"), QStringLiteral("Separate files per window"),
           QStringLiteral("Side-by-side tools"), QStringLiteral("Multi-app workflows")},
          {QStringLiteral("Multi-app demos"), QStringLiteral("Comparing tools"), QStringLiteral("Batch window capture"),
           QStringLiteral("Deliverables per application")},
          {QStringLiteral("Select up to ") + limitText() + QStringLiteral(" windows in Window Manager, then click Capture"),
           QStringLiteral("One image file per window"), QStringLiteral("Available in single- and multi-display modes"),
           QStringLiteral("Does not capture full displays—windows only")}};
}

ScreenshotCaptureGuideOption currentDisplayOption() {
  return {QuilloraScreenshotMode::currentDisplay,
          QStringLiteral("Focus Display"),
          QStringLiteral("Picker • Multi-Monitor"),
          QStringLiteral("display"),
          ScreenshotGuideAccent::green,
          QStringLiteral("Instant"),
          QStringLiteral("Simple"),
          {QStringLiteral("Multi-monitor users"), QStringLiteral("Explicit display choice"),
           QStringLiteral("Active screen focus"), QStringLiteral("Flexible workflows")},
          {QStringLiteral("Software demos across monitors"), QStringLiteral("Capturing a specific monitor"),
           QStringLiteral("Secondary display content"), QStringLiteral("Deliberate display selection")},
          {QStringLiteral("Multi-Display Mode only"), QStringLiteral("Opens the Focus Display picker to choose a display"),
           QStringLiteral("One image for the selected display"),
           QStringLiteral("Requires Display Setup → Multi-Display Mode")}};
}

ScreenshotCaptureGuideOption allDisplaysOption() {
  return {QuilloraScreenshotMode::allDisplays,
          QStringLiteral("Capture All Displays"),
          QStringLiteral("One File Per Display"),
          QStringLiteral("display.2"),
          ScreenshotGuideAccent::green,
          QStringLiteral("Good"),
          QStringLiteral("Advanced"),
          {QStringLiteral("Complete desktop capture"), QStringLiteral("All monitors at once"),
           QStringLiteral("System-wide documentation"), QStringLiteral("Multi-screen setups")},
          {QStringLiteral("System monitoring shots"), QStringLiteral("Full desk documentation"),
           QStringLiteral("Per-display archives"), QStringLiteral("Multi-screen reviews")},
          {QStringLiteral("Multi-Display Mode only"),
           QStringLiteral("Custom implementation: separate image per connected display"),
           QStringLiteral("Intelligent per-display naming"),
           QStringLiteral("Not a single stitched panorama—one file per screen")}};
}

bool listOffers(const QList<ScreenshotCaptureGuideOption>& options, QuilloraScreenshotMode mode) {
  for (const ScreenshotCaptureGuideOption& option : options)
    if (option.id == mode) return true;
  return false;
}

}  // namespace screenshot_capture_guide_option_detail

using namespace screenshot_capture_guide_option_detail;

namespace ScreenshotCaptureGuideOptions {

// Function-local statics: initialised once under the compiler's thread-safe guard.
const QList<ScreenshotCaptureGuideOption>& singleDisplayOptions() {
  static const QList<ScreenshotCaptureGuideOption> options{fullscreenOption(), selectionOption(), windowOption(),
                                                           multiWindowOption()};
  return options;
}

const QList<ScreenshotCaptureGuideOption>& multiDisplayOnlyOptions() {
  static const QList<ScreenshotCaptureGuideOption> options{currentDisplayOption(), allDisplaysOption()};
  return options;
}

const QList<ScreenshotCaptureGuideOption>& allOptions() {
  static const QList<ScreenshotCaptureGuideOption> options = singleDisplayOptions() + multiDisplayOnlyOptions();
  return options;
}

bool isAvailable(QuilloraScreenshotMode mode, const QString& displayMode) {
  if (displayMode == QLatin1String("single")) return listOffers(singleDisplayOptions(), mode);
  return listOffers(allOptions(), mode);
}

QString multiWindowShortcutNote(const std::optional<QString>& companionShortcut) {
  const QString shortcut =
      companionShortcut && !companionShortcut->isEmpty() ? *companionShortcut : QStringLiteral("not assigned");
  return QStringLiteral("Optional multi-window shortcut (") + shortcut + QStringLiteral(") captures up to ") +
         limitText() + QStringLiteral(" on the same hotkey");
}

}  // namespace ScreenshotCaptureGuideOptions
