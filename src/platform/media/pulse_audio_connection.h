#pragma once

#include <QString>

#include <pulse/pulseaudio.h>

// One connection to the sound server on its own threaded main loop, as every PulseAudio client
// of ours opens and closes it.
namespace PulseAudioConnection {

// Holds the main loop's lock for a scope.
struct MainloopLock {
  pa_threaded_mainloop* m;
  explicit MainloopLock(pa_threaded_mainloop* m) : m(m) { pa_threaded_mainloop_lock(m); }
  ~MainloopLock() { pa_threaded_mainloop_unlock(m); }
  MainloopLock(const MainloopLock&) = delete;
  MainloopLock& operator=(const MainloopLock&) = delete;
};

// Makes the main loop and a context called `name` with our application's properties, installs
// `stateCallback` (when given) before connecting, connects without spawning a server and starts
// the loop. False with `error` set when any step fails; what was made is left in `mainloop` and
// `context` for `close`.
bool open(const char* name, pa_threaded_mainloop** mainloop, pa_context** context, QString* error,
          pa_context_notify_cb_t stateCallback = nullptr, void* userdata = nullptr);
// Waits at most `timeoutMs` for the context to be ready; the caller holds the main loop's lock.
bool waitUntilReady(pa_threaded_mainloop* mainloop, pa_context* context, int timeoutMs, QString* error);
// Drops the callbacks, disconnects and frees both; either may be null.
void close(pa_threaded_mainloop*& mainloop, pa_context*& context);

}  // namespace PulseAudioConnection
