#pragma once

#include <pulse/pulseaudio.h>

#include <QElapsedTimer>
#include <QThread>
#include <vector>

// Ends every record stream of the sound server the way the server itself ends a failed one
// (pactl has no such command). Returns how many it ended; bounded to a few seconds.
inline int killAllSourceOutputs() {
  pa_mainloop* loop = pa_mainloop_new();
  pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "quillora-test-killer");
  int killed = 0;
  QElapsedTimer timer;
  timer.start();
  const auto iterateUntil = [&](auto done) {
    while (!done() && timer.elapsed() < 5000) {
      pa_mainloop_iterate(loop, 0, nullptr);
      QThread::usleep(1000);
    }
    return done();
  };
  if (context && pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0 &&
      iterateUntil([&] { return !PA_CONTEXT_IS_GOOD(pa_context_get_state(context)) || pa_context_get_state(context) == PA_CONTEXT_READY; }) &&
      pa_context_get_state(context) == PA_CONTEXT_READY) {
    std::vector<uint32_t> outputs;
    bool listed = false;
    struct ListState {
      std::vector<uint32_t>* outputs;
      bool* listed;
    } state{&outputs, &listed};
    pa_operation* op = pa_context_get_source_output_info_list(
        context,
        [](pa_context*, const pa_source_output_info* info, int eol, void* userdata) {
          auto* s = static_cast<ListState*>(userdata);
          if (eol) *s->listed = true;
          else if (info) s->outputs->push_back(info->index);
        },
        &state);
    if (op) {
      iterateUntil([&] { return listed; });
      pa_operation_unref(op);
    }
    for (uint32_t index : outputs) {
      int result = -1;
      pa_operation* kill = pa_context_kill_source_output(
          context, index, [](pa_context*, int success, void* userdata) { *static_cast<int*>(userdata) = success; }, &result);
      if (!kill) continue;
      iterateUntil([&] { return result >= 0; });
      pa_operation_unref(kill);
      if (result > 0) ++killed;
    }
  }
  if (context) {
    pa_context_disconnect(context);
    pa_context_unref(context);
  }
  pa_mainloop_free(loop);
  return killed;
}
