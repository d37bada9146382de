#pragma once

#include <QObject>
#include <QString>

class AppSettings;
class UserDefaults;

// The recording settings that capture runs record (the environment snapshot and the live-state
// lines): the shared settings object unless another source is installed.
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

  // The installed settings, else the shared settings object.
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

// The application's settings object and resolved recording folder.
class AppSettingsCaptureRunSettings final : public CaptureRunSettings {
  Q_OBJECT
 public:
  explicit AppSettingsCaptureRunSettings(AppSettings& settings, QObject* parent = nullptr);

  QString recordingEngine() const override;
  QString recordingTarget() const override;
  QString effectiveRecordingQuality() const override;
  bool recordMicrophone() const override;
  bool appCoreMicrophoneEnabled() const override;
  bool cameraCoreAudioEnabled() const override { return true; }  // the camera engine always records sound
  bool cameraEnabled() const override;
  bool appCoreCameraEnabled() const override;
  QString recordingOutputDirectory() const override;

 private:
  AppSettings& m_settings;
};
