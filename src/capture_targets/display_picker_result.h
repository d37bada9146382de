#pragma once

#include <QString>
#include <memory>
#include <optional>

class PickerDesktopStill;

// Why the display picker opens: the wording of its view follows it.
enum class DisplayRecordingPickerIntent { recordStart, screenshotStart };

// The display picker's answer to its caller.
struct DisplayPickerResult {
  quint32 displayID = 0;
  std::optional<QString> outputFileNameSegment;  // the picker always leaves it absent
};

// The X window of the open display picker panel, which display thumbnails leave out; none while
// no picker is shown. Written by the picker controller, read by the thumbnail capture, both on
// the main thread.
namespace DisplayPickerPanelSlot {
std::optional<quint32> pickerPanelWindowNumber();
void setPickerPanelWindowNumber(std::optional<quint32> windowNumber);
// The desktop still the open picker's thumbnails are cut from, where they are (none on X11).
std::shared_ptr<PickerDesktopStill> openingStill();
void setOpeningStill(std::shared_ptr<PickerDesktopStill> still);
}  // namespace DisplayPickerPanelSlot
