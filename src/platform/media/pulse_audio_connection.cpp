#include "platform/media/pulse_audio_connection.h"

#include <QElapsedTimer>
#include <QThread>

namespace PulseAudioConnection {

bool open(const char* name, pa_threaded_mainloop** mainloop, pa_context** context, QString* error,
          pa_context_notify_cb_t stateCallback, void* userdata) {
  *mainloop = pa_threaded_mainloop_new();
  if (!*mainloop) {
    if (error) *error = QStringLiteral("cannot create the PulseAudio main loop");
    return false;
  }
  pa_proplist* props = pa_proplist_new();
  pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Quillora");
  pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "com.quillora.Quillora");
  *context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(*mainloop), name, props);
  pa_proplist_free(props);
  if (*context && stateCallback) pa_context_set_state_callback(*context, stateCallback, userdata);
  if (!*context || pa_context_connect(*context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
      pa_threaded_mainloop_start(*mainloop) < 0) {
    if (error) *error = QStringLiteral("cannot reach the sound server");
    return false;
  }
  return true;
}

bool waitUntilReady(pa_threaded_mainloop* mainloop, pa_context* context, int timeoutMs, QString* error) {
  QElapsedTimer timer;
  timer.start();
  for (;;) {
    const pa_context_state_t state = pa_context_get_state(context);
    if (state == PA_CONTEXT_READY) return true;
    if (!PA_CONTEXT_IS_GOOD(state) || timer.elapsed() > timeoutMs) {
      if (error)
        *error = QStringLiteral("cannot reach the sound server (") +
                 QString::fromUtf8(pa_strerror(pa_context_errno(context))) + QStringLiteral(")");
      return false;
    }
    pa_threaded_mainloop_unlock(mainloop);
    QThread::usleep(2000);
    pa_threaded_mainloop_lock(mainloop);
  }
}

void close(pa_threaded_mainloop*& mainloop, pa_context*& context) {
  if (!mainloop) return;
  pa_threaded_mainloop_lock(mainloop);
  if (context) {
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_set_subscribe_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
    context = nullptr;
  }
  pa_threaded_mainloop_unlock(mainloop);
  pa_threaded_mainloop_stop(mainloop);
  pa_threaded_mainloop_free(mainloop);
  mainloop = nullptr;
}

}  // namespace PulseAudioConnection
