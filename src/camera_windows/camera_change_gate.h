#pragma once

class RecordingManager;

// A camera chosen while a recording runs, starts (handed to its engine, or waiting for the last
// save) or is being saved (its camera streams until its last pictures are in) would change what
// the bubble or the camera window shows while the recording goes on filming what it started with:
// the choice is refused, in the words every camera door uses, until the recording is saved.
namespace CameraChangeGate {
// True, with the refusal shown, when no camera may be chosen now.
bool refuses(const RecordingManager& manager);
}  // namespace CameraChangeGate
