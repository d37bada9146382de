#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class PulseAudioCapture;

// The microphones of the sound server: PulseAudio sources that are not a sink's monitor, kept
// current through the server's source events. Without a sound server the list is empty.
// Lives on the main thread; sources() may be read anywhere.
class MicrophoneSourceWatcher : public QObject {
  Q_OBJECT
 public:
  struct Source {
    QString name;         // the source name, the microphone's id
    QString description;  // what the sound server shows
    bool operator==(const Source&) const = default;
  };

  explicit MicrophoneSourceWatcher(QObject* parent = nullptr);
  ~MicrophoneSourceWatcher() override;
  static MicrophoneSourceWatcher& shared();

  std::vector<Source> sources() const;
  // Asks the server again (bounded); emits sourcesChanged when the list changed.
  void refresh();

 signals:
  void sourcesChanged();

 private:
  std::unique_ptr<PulseAudioCapture> m_pulse;
  bool m_connected = false;
  mutable QMutex m_mutex;
  std::vector<Source> m_sources;
};
