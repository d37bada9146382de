#pragma once

#include "guide/panels/options/screenshot_capture_guide_option.h"
#include "ui/controls/informational_card_contents.h"

#include <QColor>
#include <QList>
#include <optional>

// What the screenshot-availability page shows: one card per capture type, in the catalogue's
// order, each saying which display mode supports it, and the Web Capture card last while the
// in-app browser may use the network.
namespace ScreenshotAvailabilityGuideContent {

inline constexpr int kColumnMinimum = 320;
inline constexpr int kSpacing = 24;

// The accent's colour, adjusted for the colour-vision setting.
QColor accentColor(ScreenshotGuideAccent accent);
QString availabilityNote(QuilloraScreenshotMode mode);
RecordingMethodCardContent card(const ScreenshotCaptureGuideOption& option, const QString& windowShortcutNote);
RecordingMethodCardContent webCaptureCard();
// `windowShortcutNote`: the multi-window shortcut line the window card opens with.
QList<RecordingMethodCardContent> cards(bool webCaptureNetworkEnabled, const QString& windowShortcutNote);

}  // namespace ScreenshotAvailabilityGuideContent
