#include "platform/media/microphone_source_watcher.h"

#include "platform/foundation/log.h"
#include "platform/media/pulse_audio_capture.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

MicrophoneSourceWatcher::MicrophoneSourceWatcher(QObject* parent) : QObject(parent) {
  // The server's events arrive on its own thread: hop to ours before asking again.
  QPointer<MicrophoneSourceWatcher> self(this);
  auto changed = [self] {
    QMetaObject::invokeMethod(
        self.data(), [self] { if (self) self->refresh(); }, Qt::QueuedConnection);
  };
  PulseAudioCapture::Callbacks callbacks;
  // Every source that comes or goes, not only one a stream of ours reads.
  callbacks.onSourcesChanged = changed;
  m_pulse = std::make_unique<PulseAudioCapture>(48000.0, callbacks);
  QString error;
  m_connected = m_pulse->connect(&error, 2000);
  if (!m_connected) qlog(QStringLiteral("⚠️ CameraDevice: no sound server for the microphone list: %1").arg(error));
  refresh();
}

MicrophoneSourceWatcher::~MicrophoneSourceWatcher() = default;

MicrophoneSourceWatcher& MicrophoneSourceWatcher::shared() {
  static MicrophoneSourceWatcher* watcher = [] {
    auto* created = new MicrophoneSourceWatcher();
    if (QCoreApplication::instance() && created->thread() != QCoreApplication::instance()->thread())
      created->moveToThread(QCoreApplication::instance()->thread());
    return created;
  }();
  return *watcher;
}

std::vector<MicrophoneSourceWatcher::Source> MicrophoneSourceWatcher::sources() const {
  QMutexLocker lock(&m_mutex);
  return m_sources;
}

void MicrophoneSourceWatcher::refresh() {
  std::vector<Source> list;
  if (m_connected)
    for (const PulseAudioCapture::SourceInfo& info : m_pulse->sources())
      if (!info.isMonitor) list.push_back(Source{info.name, info.description});
  bool changed;
  {
    QMutexLocker lock(&m_mutex);
    changed = list != m_sources;
    m_sources = std::move(list);
  }
  if (changed) emit sourcesChanged();
}
