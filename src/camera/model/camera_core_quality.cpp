#include "camera/model/camera_core_quality.h"

QSize nominalFrameSize(CameraCoreResolution resolution) {
  return resolution == CameraCoreResolution::p1080 ? QSize(1920, 1080) : QSize(1280, 720);
}

double requestedFrameRate(CameraCoreFrameRate rate) { return rate == CameraCoreFrameRate::fps60 ? 60.0 : 30.0; }
