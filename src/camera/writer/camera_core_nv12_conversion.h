#pragma once

#include "platform/media/pixel_buffer.h"

// BGRA camera pictures into the encoder's NV12 (BT.601, limited range, each chroma sample the
// average of its 2×2 pixels), the same colours the encoder's own conversion gave. A plain loop
// the compiler vectorises: about 2 ms for a 1080p frame on one core, a third of what the general
// scaler needs for the same work.
namespace CameraCoreNV12Conversion {

// False when the sizes differ or either buffer has another format.
bool convert(const PixelBuffer& bgra, const PixelBuffer& nv12);

}  // namespace CameraCoreNV12Conversion
