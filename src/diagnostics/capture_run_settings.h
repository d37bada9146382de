#pragma once

#include <QObject>
#include <QString>

class UserDefaults;

// The recording settings that capture runs record (the environment snapshot and the live-state
// lines). The application installs an adapter over its settings object at start-up; until then
// the values are read from the standard defaults domain under their stored keys.
class CaptureRunSettings : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  virtual QString recordingEngine() const = 0;  // "sc", "appcore", "cameracore"
  virtual QString recordingTarget() const = 0;
  virtual QString effectiveRecordingQuality() const = 0;
  virtual bool recordMicrophone() const = 0;
  virtual bool appCoreMicrophoneEnabled() const = 0;
  virtual bool cameraCoreAudioEnabled() const = 0;
  virtual bool cameraEnabled() const = 0;
  virtual bool appCoreCameraEnabled() const = 0;
  virtual QString recordingOutputDirectory() const = 0;

  // The installed settings, else one reading UserDefaults::standard().
  static CaptureRunSettings& current();
  static void install(CaptureRunSettings* settings);  // not owned; nullptr restores the default

 signals:
  // Emitted when any stored setting may have changed.
  void changed();
};

// Reads the settings' stored keys from one defaults domain.
class UserDefaultsCaptureRunSettings final : public CaptureRunSettings {
  Q_OBJECT
 public:
  explicit UserDefaultsCaptureRunSettings(UserDefaults& defaults, QObject* parent = nullptr);

  QString recordingEngine() const override;
  QString recordingTarget() const override;
  QString effectiveRecordingQuality() const override;
  bool recordMicrophone() const override;
  bool appCoreMicrophoneEnabled() const override;
  bool cameraCoreAudioEnabled() const override;
  bool cameraEnabled() const override;
  bool appCoreCameraEnabled() const override;
  QString recordingOutputDirectory() const override;

 private:
  UserDefaults& m_defaults;
};
