#pragma once

#include "platform/media/video_codec.h"
#include "recording/engine/core/mobility_core_options.h"

#include <QString>
#include <QUrl>
#include <optional>

// The settings taken when a start plan is made. Only the engine fields steer the start (the
// AppCore session audio); the adapters build the engine options from the settings themselves.
struct RecordingOptionsSnapshot {
  int fps = 30;
  int bitRatePerPixel = 3;
  VideoCodec codec = VideoCodec::h264;
  QUrl outputDirectory;
  QString recordingEngine;
  bool useAppCoreEngine = false;
  bool captureMicrophone = true;
  bool enableCamera = false;
  std::optional<QString> preferredCameraUniqueID;
  bool mirrorCamera = true;
  int cameraFPS = 30;
  bool enableSystemAudioCapture = false;
  AudioCaptureMode audioCaptureMode = AudioCaptureMode::all;
  bool appCoreMicrophoneEnabled = false;
  bool appCoreCameraEnabled = false;
  QString appCoreAudioCaptureModeRawValue;
  QString recordingTarget;
  QString displayMode;
  std::optional<quint32> allDisplaysPrimaryDisplayID;
  std::optional<quint32> multiWindowMicWindowID;

  bool operator==(const RecordingOptionsSnapshot&) const = default;
};

// What one start records: the target value, the quality word and cursor flag handed in, and the
// one-time file-name segment of a display pick.
struct RecordingStartPlan {
  QString mode;
  RecordingOptionsSnapshot optionsSnapshot;
  QString quality;
  bool showCursor = true;
  std::optional<QString> filenameOverride;

  bool operator==(const RecordingStartPlan&) const = default;
};
