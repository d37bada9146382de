#pragma once

#include "platform/media/video_codec.h"
#include "recording/engine/mobility_core_state.h"

#include <QRectF>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

// The movie container of a recording.
enum class MobilityCoreContainer { mov, mp4 };

// Which audio a recording captures; one choice today.
enum class AudioCaptureMode { all };

// One region of a multi-region recording, in its display's coordinates.
struct RegionTarget {
  QUuid id;
  quint32 displayID = 0;
  QRectF rect;

  RegionTarget() = default;
  RegionTarget(const QUuid& id, quint32 displayID, const QRectF& rect) : id(id), displayID(displayID), rect(rect) {}
  // Rectangles compare geometrically: normalised, so a negative size equals its mirror.
  bool operator==(const RegionTarget& other) const {
    return id == other.id && displayID == other.displayID && rect.normalized() == other.rect.normalized();
  }
  bool operator!=(const RegionTarget& other) const { return !(*this == other); }
};

// Everything one recording is asked to do; callers start from the defaults and overwrite.
struct MobilityCoreOptions {
  qint64 fps = 60;
  VideoCodec codec = VideoCodec::h264;
  qint64 bitRatePerPixel = 3;
  MobilityCoreContainer container = MobilityCoreContainer::mov;
  QUrl outputDirectory = defaultOutputDirectory();
  bool captureMicrophone = true;
  double audioSampleRate = 48000.0;
  qint64 audioBitrate = 256000;
  std::optional<QString> preferredMicUniqueID;
  bool enableCamera = false;
  std::optional<QString> preferredCameraUniqueID;
  QRectF cameraRect;
  bool mirrorCamera = true;
  double cornerRadius = 0;
  float opacity = 1.0f;
  qint64 cameraFPS = 30;
  bool allowHeadlessCameraInjection = false;
  // The camera feed's count of switch-offs when the camera switch was read for these options
  // (PipCameraFeed::switchOffs): a camera switched off since is not taken, however late the
  // recording gets to it. Empty: options not made from the switch, taken as they say.
  std::optional<quint64> cameraSwitchOffsSeen;
  qint64 activePollMs = 500;
  qint64 preflightRequiredFreeBytes = 536870912;
  QString exclusiveLockName = QStringLiteral("com.quillora.capture.lock");
  qint64 probeTimeoutMs = 900;
  bool preferSCK = true;
  bool useAppCoreEngine = false;
  bool enableSystemAudioCapture = false;
  AudioCaptureMode audioCaptureMode = AudioCaptureMode::all;
  bool audioOnly = false;
  std::optional<quint32> allDisplaysPrimaryDisplayID;
  std::optional<quint32> multiWindowMicWindowID;
  std::optional<QUuid> multiRegionMicTargetID;
  std::optional<QString> recordingOutputFileNameSegmentOverride;

  // The user's Movies folder, read when the record is made.
  static QUrl defaultOutputDirectory();
};

// What an engine records. No equality on purpose: callers switch on the case.
struct MobilityCoreCaptureMode {
  struct MainDisplay { quint32 displayID = 0; };
  struct WebRecording { QUuid tabID; };
  struct Window { quint32 windowID = 0; };
  struct Windows { std::vector<quint32> windowIDs; };
  struct Region { QRectF rect; quint32 displayID = 0; };
  struct Regions { std::vector<RegionTarget> targets; };
  struct CurrentDisplay {};
  struct ActiveDisplay {};
  struct AllDisplays {};
  using Case = std::variant<MainDisplay, WebRecording, Window, Windows, Region, Regions, CurrentDisplay,
                            ActiveDisplay, AllDisplays>;

  Case value;

  static MobilityCoreCaptureMode mainDisplay(quint32 displayID) { return {MainDisplay{displayID}}; }
  static MobilityCoreCaptureMode webRecording(const QUuid& tabID) { return {WebRecording{tabID}}; }
  static MobilityCoreCaptureMode window(quint32 windowID) { return {Window{windowID}}; }
  static MobilityCoreCaptureMode windows(std::vector<quint32> ids) { return {Windows{std::move(ids)}}; }
  static MobilityCoreCaptureMode region(const QRectF& rect, quint32 displayID) { return {Region{rect, displayID}}; }
  static MobilityCoreCaptureMode regions(std::vector<RegionTarget> targets) { return {Regions{std::move(targets)}}; }
  static MobilityCoreCaptureMode currentDisplay() { return {CurrentDisplay{}}; }
  static MobilityCoreCaptureMode activeDisplay() { return {ActiveDisplay{}}; }
  static MobilityCoreCaptureMode allDisplays() { return {AllDisplays{}}; }
};
