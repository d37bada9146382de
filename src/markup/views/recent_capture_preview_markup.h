#pragma once

// Hands the recent-captures preview its markup editor and image writing (the preview's area sits
// below this one). Called once at start-up.
namespace RecentCapturePreviewMarkup {

void install();

}  // namespace RecentCapturePreviewMarkup
