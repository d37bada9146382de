#pragma once

#include "platform/media/pixel_buffer.h"

struct AVFrame;

// Converts a BGRA picture straight into the 4:2:0 planes of a frame of the same size: the path a
// screen frame of the movie's size takes, 30 to 60 times a second. The result matches what the
// general scaler gives (BT.601 limited-range matrix, chroma averaged over each 2 × 2 block) at a
// fraction of its cost. False, with nothing written, for any other format or size.
bool convertBgraToI420(const PixelBuffer& pixels, AVFrame* frame);
