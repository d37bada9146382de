#pragma once

// The camera settings cards in the card windows: the camera of the screen and application-audio
// engines under "cameraCapture", the CameraCore camera selection (with the mode card under it)
// under "cameraCoreCameraSelection"; a power toggle refreshes the status menu.
void installCameraCards();
