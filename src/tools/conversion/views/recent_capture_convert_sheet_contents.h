#pragma once

#include "tools/conversion/views/recent_capture_recording_convert_sheet.h"

// Registers the contents of the guide windows `captureConvertRecording` (accent red) and
// `captureConvertScreenshot` (accent blue), which the capture-history rows open. Called once at
// start-up; tests pass their own services.
namespace RecentCaptureConvertSheetContents {

void registerContents(RecentCaptureConvertSheetServices services = RecentCaptureConvertSheetServices::standard());

}  // namespace RecentCaptureConvertSheetContents
