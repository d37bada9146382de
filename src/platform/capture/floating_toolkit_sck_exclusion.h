#pragma once

#include "platform/capture/capture_exclusion_registry.h"
#include "platform/capture/shareable_content.h"

#include <QList>
#include <optional>

// Which windows of a capture's shareable content are the application's own floating windows and
// must be left out: the toolkit panel, the text-to-speech window, the magnifier overlays, the
// region kill switches, then every other registered window, each group in registration order and
// each window in the content's order. A panel, speech window, magnifier overlay or kill switch
// that is registered (so on screen) but missing from the content is reported once per call, as a
// capture may show it; other registered windows that are gone are skipped silently. Reads a
// snapshot of the registry: callable from any thread.
namespace FloatingToolkitSCKExclusion {

QList<ShareableWindow> excludedWindows(const std::optional<ShareableContent>& content,
                                       const CaptureExclusionRegistry& registry = CaptureExclusionRegistry::shared());
// The same as window ids.
QList<quint32> excludedWindowIds(const std::optional<ShareableContent>& content,
                                 const CaptureExclusionRegistry& registry = CaptureExclusionRegistry::shared());

// Windows that ask to be left out without being one of the named kinds. Numbers below 1 are
// ignored; a number is held once.
void registerWindowNumber(qint64 number, CaptureExclusionRegistry& registry = CaptureExclusionRegistry::shared());
void unregisterWindowNumber(qint64 number, CaptureExclusionRegistry& registry = CaptureExclusionRegistry::shared());

}  // namespace FloatingToolkitSCKExclusion
