#pragma once

#include "platform/media/audio_input_device.h"

#include <QObject>
#include <memory>
#include <optional>
#include <vector>

// The audio inputs of the sound server, kept current by its events: every source (a monitor as
// an external device, any other as a microphone) and one entry for each application that has a
// client of its own. Reads never wait on the server: they return the last list, except that the
// very first read waits for the first load, at most 2 s after creation. Without a sound server
// the list is empty. Thread-safe; devicesChanged is emitted on the catalogue's thread.
class AudioInputDeviceCatalog : public QObject {
  Q_OBJECT
 public:
  explicit AudioInputDeviceCatalog(QObject* parent = nullptr);
  ~AudioInputDeviceCatalog() override;
  static AudioInputDeviceCatalog& shared();

  std::vector<AudioInputDevice> devices() const;
  std::optional<AudioInputDevice> device(const QString& uniqueID) const;
  bool isConnected() const;

 signals:
  void devicesChanged();

 public:
  struct Private;

 private:
  std::unique_ptr<Private> d;
};
