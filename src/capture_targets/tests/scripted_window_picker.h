#pragma once

#include "capture_targets/window_manager_overlay_controller.h"

#include <QPointer>

// A picker presenter for tests: remembers the model it was asked to show; the test confirms or
// dismisses for the user.
class ScriptedWindowPicker final : public WindowPickerPresenter {
 public:
  void show(WindowManagerOverlayModel& model, Callback onConfirm, Callback onDismissWithoutSelection) override {
    shown = &model;
    confirmCallback = std::move(onConfirm);
    dismissCallback = std::move(onDismissWithoutSelection);
    visible = true;
    ++showCount;
  }
  void hide() override {
    visible = false;
    ++hideCount;
  }
  std::optional<quint32> windowID() const override { return visible ? std::optional<quint32>(999) : std::nullopt; }

  void confirm() {
    if (auto c = confirmCallback) c();
  }
  void dismiss() {
    visible = false;
    if (auto d = dismissCallback) d();
  }

  QPointer<WindowManagerOverlayModel> shown;
  Callback confirmCallback;
  Callback dismissCallback;
  bool visible = false;
  int showCount = 0;
  int hideCount = 0;
};
