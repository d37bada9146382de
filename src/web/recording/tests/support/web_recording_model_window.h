#pragma once

#include "web/recording/web_recording_view_model.h"

#include <QObject>

// A recording window around a real model, as the recording manager reaches it; closing it is
// counted.
struct WebRecordingModelWindow final : QObject, WebRecordingBrowserHost {
  QUuid id = QUuid::createUuid();
  WebRecordingViewModel* model = nullptr;
  int closes = 0;

  WebRecordingModelWindow() = default;
  // Hosts the model as its tabbed window, or as another kind of window (the browser host).
  explicit WebRecordingModelWindow(WebRecordingViewModel& hosted, bool asBrowserHost = false) : model(&hosted) {
    if (asBrowserHost) hosted.setBrowserHost(this);
    else hosted.setWindowController(this);
  }
  QObject* hostObject() override { return this; }
  QUuid windowID() const override { return id; }
  WebRecordingViewModelState& viewModel() override { return *model; }
  WebRecordingEngine& engine() override { return model->engine(); }
  bool isWindowOpen() const override { return true; }
  bool isWindowKey() const override { return true; }
  void closeWindow() override { ++closes; }
};
