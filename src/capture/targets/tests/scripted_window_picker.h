#pragma once

#include "capture/targets/window_manager_overlay_controller.h"

// A picker presenter for tests: remembers what it was asked to show; the test answers for the user.
class ScriptedWindowPicker final : public WindowPickerPresenter {
 public:
  void present(const QList<PickableWindow>& windows, bool multiple, int maxCount, Done done) override {
    shown = windows;
    lastMultiple = multiple;
    lastMaxCount = maxCount;
    pending = std::move(done);
    ++presentCount;
  }
  void close() override {
    pending = nullptr;
    ++closeCount;
  }
  void answer(std::optional<QList<quint32>> ids) {
    auto done = std::move(pending);
    pending = nullptr;
    if (done) done(std::move(ids));
  }

  QList<PickableWindow> shown;
  bool lastMultiple = false;
  int lastMaxCount = 0;
  int presentCount = 0;
  int closeCount = 0;
  Done pending;
};
