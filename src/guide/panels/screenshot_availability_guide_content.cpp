#include "guide/panels/screenshot_availability_guide_content.h"

#include "colour_vision/colour_vision_mapping.h"
#include "settings/store/system_colors.h"

namespace ScreenshotAvailabilityGuideContent {

QColor accentColor(ScreenshotGuideAccent accent) {
  switch (accent) {
    case ScreenshotGuideAccent::blue: return colorblindAdjustedColor(SystemColors::blue());
    case ScreenshotGuideAccent::green: return colorblindAdjustedColor(SystemColors::green());
    case ScreenshotGuideAccent::purple: return colorblindAdjustedColor(SystemColors::purple());
    case ScreenshotGuideAccent::orange: return colorblindAdjustedColor(SystemColors::orange());
  }
  return colorblindAdjustedColor(SystemColors::blue());
}

QString availabilityNote(QuilloraScreenshotMode mode) {
  if (mode == QuilloraScreenshotMode::currentDisplay || mode == QuilloraScreenshotMode::allDisplays)
    return QStringLiteral("Available in multi-display mode only.");
  return QStringLiteral("Available in single-display and multi-display mode.");
}

RecordingMethodCardContent card(const ScreenshotCaptureGuideOption& option, const QString& windowShortcutNote) {
  QStringList considerations = option.staticConsiderations;
  if (option.id == QuilloraScreenshotMode::window) considerations.prepend(windowShortcutNote);
  return {option.method,      option.subtitle,   option.icon,    accentColor(option.accent),
          option.performance, option.complexity, option.bestFor, option.useCases,
          considerations,     availabilityNote(option.id)};
}

RecordingMethodCardContent webCaptureCard() {
  return {QStringLiteral("Web Capture"),
          QStringLiteral("Full-Page PNG • In-App Browser"),
          QStringLiteral("globe"),
          accentColor(ScreenshotGuideAccent::orange),
          QStringLiteral("Variable (page-dependent)"),
          QStringLiteral("Medium"),
          {QStringLiteral("Full-page website shots"), QStringLiteral("Documentation of web UIs"),
           QStringLiteral("URLs without local apps")},
          {QStringLiteral("Site archives"), QStringLiteral("Long-page captures"), QStringLiteral("Bookmark/template workflows")},
          {QStringLiteral("Independent of Single/Multi-Display Mode"),
           QStringLiteral("Requires Web Capture network access in App Behavior → General → In-App Browser Internet Access"),
           QStringLiteral("Opens from the tray menu, hotkey, or toolkit"), QStringLiteral("Saves PNG to Web Capture folder"),
           QStringLiteral("Does not use the file format selected in Settings."),
           QStringLiteral("Chat widgets and cookie banners are always hidden while capturing"),
           QStringLiteral("Automatic capture and session restore: App Behavior → In-App Browser Internet Access → Web "
                          "Capture settings…")},
          QStringLiteral("Available in single-display and multi-display mode.")};
}

QList<RecordingMethodCardContent> cards(bool webCaptureNetworkEnabled, const QString& windowShortcutNote) {
  QList<RecordingMethodCardContent> result;
  for (const ScreenshotCaptureGuideOption& option : ScreenshotCaptureGuideOptions::allOptions())
    result << card(option, windowShortcutNote);
  if (webCaptureNetworkEnabled) result << webCaptureCard();
  return result;
}

}  // namespace ScreenshotAvailabilityGuideContent
