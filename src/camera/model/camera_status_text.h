#pragma once

#include <QString>
#include <optional>

// The text that may be shown as the camera status message for an error text: trimmed; none for
// no text, blank text, or a text that only says no camera is chosen or present (the device
// availability reports that).
std::optional<QString> cameraStatusText(const std::optional<QString>& errorText);
