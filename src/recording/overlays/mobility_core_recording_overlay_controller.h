#pragma once

#include <QtGlobal>

// The recording control bar as the rest of the application reaches it: the recording manager
// shows and hides it, the region selection and the capture integration hide it. Areas below the
// overlays include only this header; the bar's window side installs itself as the presenter at
// start-up (MobilityCoreRecordingOverlayPresenter). Until then showing does nothing and nothing
// is ever shown. Main thread.
class MobilityCoreRecordingOverlayController {
 public:
  class Presenter {
   public:
    virtual ~Presenter() = default;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool isSuppressedForTarget() = 0;
    virtual void showForWindowRecording() = 0;
    virtual bool hasOverlayWindow() const = 0;
  };

  static MobilityCoreRecordingOverlayController& shared() {
    static MobilityCoreRecordingOverlayController instance;
    return instance;
  }

  // Raised by a caller that wants a presentation in progress (or about to start) dropped, before
  // it calls hide(); a show() compares it before its bar goes on screen.
  quint64 overlayPresentationGeneration = 0;

  void show() {
    if (m_presenter) m_presenter->show();
  }
  void hide() {
    if (m_presenter) m_presenter->hide();
  }
  // Hides the bar and answers true for region targets and AppCore audio-only captures.
  bool isSuppressedForTarget() { return m_presenter && m_presenter->isSuppressedForTarget(); }
  void showForWindowRecording() {
    if (m_presenter) m_presenter->showForWindowRecording();
  }
  bool hasOverlayWindow() const { return m_presenter && m_presenter->hasOverlayWindow(); }

  // The pending target changed (a region or a set of regions became the next target): the bar
  // of a former target goes.
  void applyPosition() { hide(); }

  void setPresenter(Presenter* presenter) { m_presenter = presenter; }
  Presenter* presenter() const { return m_presenter; }

 private:
  Presenter* m_presenter = nullptr;
};
