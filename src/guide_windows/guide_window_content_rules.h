#pragma once

#include "guide_windows/model/guide_window_id.h"
#include "guide_windows/guide_window_payload.h"

#include <QString>
#include <optional>

// What a guide window's chrome shows for its identifier and payload: the title, whether the
// screenshot edit control is offered, how the content is placed, and the short text a window
// that needs a payload shows while it has none (or one of another case).
namespace GuideWindowContentRules {

// The content builders, chosen by runs of neighbouring identifiers in declaration order.
enum class ContentGroup {
  guides,                       // screenshotFormat … quilloraFeatures
  audioQuickSetupLaunchers,     // quickSetup … runningLaunchers
  appearanceBrowserExclusions,  // floatingToolkitLook … windowCaptureExclusionRemove
  payloadWindows,               // diagnosticsExport … webCaptureConvert
  pickerUninstallMagnifier,     // batchCaptureHistoryPicker … magnifierControls
  navigationDiagrams,           // featureNavAppBehavior … featureNavRecordingDepth
};
ContentGroup contentGroup(GuideWindowID id);

enum class ContentPlacement {
  scrolled,         // in a vertical scroll view that scrolls to the focused anchor
  filling,          // fills the window, top-leading, no scroll view
  leadingUnscrolled,  // full width, leading, its own height, no scroll view
};
ContentPlacement contentPlacement(GuideWindowID id);

QString chromeTitle(GuideWindowID id, const std::optional<GuideWindowPayload>& payload);
bool showsScreenshotEditControl(GuideWindowID id, const std::optional<GuideWindowPayload>& payload);

// The payload case the window's content needs; none for windows that need none.
std::optional<GuideWindowPayload::Case> requiredPayloadCase(GuideWindowID id);
// Whether the window can show its content: it needs no payload, or has one of the needed case.
bool hasContentPayload(GuideWindowID id, const std::optional<GuideWindowPayload>& payload);
// The text shown in place of the content while the needed payload is missing.
QString missingPayloadText(GuideWindowID id);

// The screenshot edit control's symbol and its tooltip (also its accessibility label).
QString editControlSymbol(bool editing);
QString editControlText(GuideWindowID id, bool editing);

}  // namespace GuideWindowContentRules
