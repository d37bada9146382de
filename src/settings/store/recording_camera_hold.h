#pragma once

// What a recording films is fixed when it starts: the camera its inset shows is the one the bubble
// shows, and no other camera streams beside it. While a recording runs or is on its way, no camera
// is chosen (the camera cards, the camera picker, a preferences import) or switched on (the cards,
// the tray, the hot key, the bus): every door refuses it in the same words. Switching a camera off
// always goes through. Main thread.
namespace RecordingCameraHold {

// A recording runs, one asked for has not settled yet, or one stopped is still being saved (its
// camera streams until its last pictures are in).
bool isHeld();
// Logs the refusal and tells the user why, once for the request.
void sayRefused();

}  // namespace RecordingCameraHold
