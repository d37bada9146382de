#pragma once

#include "recording/overlays/microphone_status_presentation.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class AppSettings;
class CaptureExclusionRegistry;
class Scheduler;

// The banner of the hot key "show_microphone_status": for two seconds, a dark rounded banner in
// the middle of the screen says whether the current engine records the microphone. It fades in
// and out, lets every click through to the window beneath, floats on every workspace and is left
// out of captures while shown. At most one is on screen: a new one replaces the old at once.
// Main thread.
class MicrophoneStatusOverlay : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kDisplayMs = 2000;
  static constexpr int kFadeMs = 200;

  // Shows the banner for the current settings (shared services unless given).
  static void show();
  static void show(AppSettings& settings, Scheduler& scheduler, CaptureExclusionRegistry& exclusions);
  static MicrophoneStatusOverlay* current();

  MicrophoneStatusOverlay(MicrophoneStatusPresentation presentation, Scheduler& scheduler,
                          CaptureExclusionRegistry& exclusions);
  ~MicrophoneStatusOverlay() override;

  MicrophoneStatusPresentation presentation() const { return m_presentation; }
  QString text() const;
  bool isDismissed() const { return m_didDismiss; }

  void present();
  void dismissAnimated();
  void dismissImmediately();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void finishDismissal();

  MicrophoneStatusPresentation m_presentation;
  Scheduler& m_scheduler;
  std::function<void()> m_onDismissed;
  bool m_didDismiss = false;
};
