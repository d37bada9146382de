#pragma once

// The open dialog through which the camera controller adds overlay documents: several files, no
// folders, only the overlay file types, shown without blocking.
void installCameraCoreOverlayOpenPanel();
