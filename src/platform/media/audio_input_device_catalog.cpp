#include "platform/media/audio_input_device_catalog.h"

#include "platform/foundation/log.h"
#include "platform/media/pulse_audio_connection.h"

#include <pulse/pulseaudio.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <condition_variable>
#include <mutex>
#include <unistd.h>

namespace {

QString catalogProp(const pa_proplist* props, const char* key) {
  const char* value = props ? pa_proplist_gets(props, key) : nullptr;
  return value ? QString::fromUtf8(value) : QString();
}

}  // namespace

struct AudioInputDeviceCatalog::Private {
  QPointer<AudioInputDeviceCatalog> owner;
  pa_threaded_mainloop* mainloop = nullptr;
  pa_context* context = nullptr;
  bool connected = false;
  QElapsedTimer age;

  mutable std::mutex mutex;
  mutable std::condition_variable loadedCondition;
  bool loaded = false;
  std::vector<AudioInputDevice> devices;

  // Mainloop thread only: the load in progress and whether another was asked for meanwhile.
  bool loading = false;
  bool dirty = false;
  int pendingQueries = 0;
  std::vector<AudioInputDevice> sources;
  std::vector<AudioInputDevice> applications;

  void startLoad();
  void queryDone();
  static void onEvent(pa_context*, pa_subscription_event_type_t type, uint32_t, void* userdata);
};

void AudioInputDeviceCatalog::Private::startLoad() {
  if (loading) {
    dirty = true;
    return;
  }
  loading = true;
  dirty = false;
  sources.clear();
  applications.clear();
  pendingQueries = 2;
  pa_operation* sourceOp = pa_context_get_source_info_list(
      context,
      [](pa_context*, const pa_source_info* info, int eol, void* userdata) {
        auto* d = static_cast<Private*>(userdata);
        if (eol) return d->queryDone();
        if (!info) return;
        AudioInputDevice device;
        device.uniqueID = QString::fromUtf8(info->name);
        device.localizedName = QString::fromUtf8(info->description ? info->description : info->name);
        device.type = info->monitor_of_sink != PA_INVALID_INDEX ? AudioInputDevice::Type::external
                                                                : AudioInputDevice::Type::microphone;
        device.hasAudio = info->sample_spec.channels > 0;
        d->sources.push_back(device);
      },
      this);
  if (sourceOp) pa_operation_unref(sourceOp);
  else queryDone();
  pa_operation* clientOp = pa_context_get_client_info_list(
      context,
      [](pa_context*, const pa_client_info* info, int eol, void* userdata) {
        auto* d = static_cast<Private*>(userdata);
        if (eol) return d->queryDone();
        if (!info) return;
        const qint64 pid = catalogProp(info->proplist, PA_PROP_APPLICATION_PROCESS_ID).toLongLong();
        if (pid == qint64(getpid())) return;  // our own connections are no application to record
        const QString uid = ApplicationAudioIdentity::uniqueID(catalogProp(info->proplist, PA_PROP_APPLICATION_ID), pid,
                                                               catalogProp(info->proplist, PA_PROP_APPLICATION_PROCESS_BINARY));
        if (uid.isEmpty()) return;
        for (const auto& known : d->applications)
          if (known.uniqueID == uid) return;
        AudioInputDevice device;
        device.uniqueID = uid;
        device.localizedName = catalogProp(info->proplist, PA_PROP_APPLICATION_NAME);
        if (device.localizedName.isEmpty()) device.localizedName = uid.mid(ApplicationAudioIdentity::kPrefix.size());
        device.type = AudioInputDevice::Type::external;
        device.isApplication = true;
        d->applications.push_back(device);
      },
      this);
  if (clientOp) pa_operation_unref(clientOp);
  else queryDone();
}

void AudioInputDeviceCatalog::Private::queryDone() {
  if (--pendingQueries > 0) return;
  std::vector<AudioInputDevice> next = sources;
  next.insert(next.end(), applications.begin(), applications.end());
  bool changed;
  {
    std::lock_guard lock(mutex);
    changed = next != devices || !loaded;
    devices = std::move(next);
    loaded = true;
  }
  loadedCondition.notify_all();
  loading = false;
  if (changed && owner) {
    QPointer<AudioInputDeviceCatalog> target = owner;
    QMetaObject::invokeMethod(
        target.data(), [target] { if (target) emit target->devicesChanged(); }, Qt::QueuedConnection);
  }
  if (dirty) startLoad();
}

void AudioInputDeviceCatalog::Private::onEvent(pa_context*, pa_subscription_event_type_t type, uint32_t, void* userdata) {
  const int facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
  const int kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
  // Source and client lists change on new and removed entries (a changed source may have a new
  // description); an application that starts playing is looked for again as well.
  if (facility != PA_SUBSCRIPTION_EVENT_SOURCE && kind == PA_SUBSCRIPTION_EVENT_CHANGE) return;
  static_cast<Private*>(userdata)->startLoad();
}

AudioInputDeviceCatalog::AudioInputDeviceCatalog(QObject* parent) : QObject(parent), d(std::make_unique<Private>()) {
  d->owner = this;
  d->age.start();
  const pa_context_notify_cb_t onState = [](pa_context* c, void* userdata) {
    auto* d = static_cast<Private*>(userdata);
    const pa_context_state_t state = pa_context_get_state(c);
    if (state == PA_CONTEXT_READY) {
      d->connected = true;
      pa_context_set_subscribe_callback(c, &Private::onEvent, d);
      if (pa_operation* op = pa_context_subscribe(
              c,
              pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_CLIENT |
                                     PA_SUBSCRIPTION_MASK_SINK_INPUT),
              nullptr, nullptr))
        pa_operation_unref(op);
      d->startLoad();
    } else if (!PA_CONTEXT_IS_GOOD(state)) {
      d->connected = false;
      {
        std::lock_guard lock(d->mutex);
        d->devices.clear();
        d->loaded = true;
      }
      d->loadedCondition.notify_all();
    }
  };
  if (!PulseAudioConnection::open("Quillora devices", &d->mainloop, &d->context, nullptr, onState, d.get())) {
    qlog(QStringLiteral("⚠️ AudioInputDeviceCatalog: no sound server for the audio inputs"));
    std::lock_guard lock(d->mutex);
    d->loaded = true;
  }
}

AudioInputDeviceCatalog::~AudioInputDeviceCatalog() { PulseAudioConnection::close(d->mainloop, d->context); }

AudioInputDeviceCatalog& AudioInputDeviceCatalog::shared() {
  static AudioInputDeviceCatalog* catalog = [] {
    auto* created = new AudioInputDeviceCatalog();
    if (QCoreApplication::instance() && created->thread() != QCoreApplication::instance()->thread())
      created->moveToThread(QCoreApplication::instance()->thread());
    return created;
  }();
  return *catalog;
}

std::vector<AudioInputDevice> AudioInputDeviceCatalog::devices() const {
  std::unique_lock lock(d->mutex);
  const qint64 left = 2000 - d->age.elapsed();
  if (!d->loaded && left > 0)
    d->loadedCondition.wait_for(lock, std::chrono::milliseconds(left), [this] { return d->loaded; });
  return d->devices;
}

std::optional<AudioInputDevice> AudioInputDeviceCatalog::device(const QString& uniqueID) const {
  if (uniqueID.isEmpty()) return std::nullopt;
  for (const AudioInputDevice& device : devices())
    if (device.uniqueID == uniqueID) return device;
  return std::nullopt;
}

bool AudioInputDeviceCatalog::isConnected() const { return d->connected; }
