#pragma once

#include <QRect>
#include <QSize>

// The one rule for fitting a camera picture into a frame of another shape, used by the on-screen
// bubble and by the picture-in-picture a recording carries: the picture fills the frame and its
// overflow is cropped evenly from both sides (a 4:3 camera in a 16:9 frame loses a strip at the
// top and the bottom); it is never stretched.
namespace CameraPictureAspect {

// Width over height of the recorded picture-in-picture: every size preset is 16:9.
constexpr double kPictureInPicture = 16.0 / 9.0;

// The centred part of a `frame` picture that has `targetAspect` (width over height); the whole
// picture when either is unusable. Whole pixels, never empty for a non-empty picture.
QRect fillSource(QSize frame, double targetAspect);

}  // namespace CameraPictureAspect
