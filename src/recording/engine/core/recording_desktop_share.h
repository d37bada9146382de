#pragma once

#include "platform/capture/shareable_content.h"
#include "recording/engine/core/engine_failure.h"

#include <QList>
#include <QSize>
#include <vector>

// The desktop's leave for what a recording is about to capture (platform/capture/capture_share.h),
// asked once per start by the screen engines, before their streams are built: on X11 it is given
// at once and changes nothing; on a Wayland desktop each display comes back with the desktop's
// stream of it, and the windows to record are the ones the user picks in the desktop's chooser.
// Blocking: the engines' own queues only.
namespace RecordingDesktopShare {

// The displays to record (each once, whatever its regions) with the desktop's streams; those the
// desktop did not share are left out. A refusal or a cancel is the start's failure, with its reason.
// `followsPointer`: the recording switches to the display the pointer is on, which the streams
// then tell (platform/capture/stream_pointer.h).
EngineResult<QList<ShareableDisplay>> shareDisplays(const QList<ShareableDisplay>& displays, bool showsCursor, int fps,
                                                    bool followsPointer = false);

// The window the desktop's chooser gives (or the windows, when several may be picked), each sized
// as the desktop shows it.
EngineResult<std::vector<ShareableWindow>> chooseWindows(bool several, bool showsCursor, int fps);

// The recorded size of a window: a desktop-chosen window's as the desktop shows it, an X window's
// client area (without the window manager's frame), else its frame's.
QSize windowCaptureSize(const ShareableWindow& window);

// The same displays without their streams, for what outlives the recording's start (a stream kept
// by a record of the start would keep the desktop sharing, and its indicator on, after the stop).
void forgetStream(std::optional<ShareableDisplay>& display);
void forgetStream(std::optional<ShareableWindow>& window);

}  // namespace RecordingDesktopShare
