#pragma once

class AppSettings;
class RecordingManager;

// A camera chosen while a recording starts (handed to its engine, or waiting for the last save)
// would change what that start films behind its back: the choice is refused, for the same reason
// an engine change is, until the start has settled.
namespace CameraChangeGate {
// True, with the refusal shown, when no camera may be chosen now.
bool refuses(const RecordingManager& manager, AppSettings& settings);
}  // namespace CameraChangeGate
