#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class QuilloraToolkitWindowPinSession;
class TextToSpeechView;
class TextToSpeechWindowSession;
class ToolkitScreenReaderPresenter;

// The text-to-speech window: made at once (640 × 520, at least 520 × 420, at the last frame the
// user resized it to when that still shows on a screen, else centred), hosting the reader's view
// over the shared presenter. While pinned it stays above other applications' windows; on every
// workspace either way. While it is on screen its X id is kept out of every capture. Closing it
// ends the controller (and forgets it as the current one); the next opening makes a new one.
// Interface thread only.
class TextToSpeechWindowController : public QObject {
  Q_OBJECT
 public:
  TextToSpeechWindowController();
  ~TextToSpeechWindowController() override;

  QWidget* window() const { return m_window; }
  ToolkitScreenReaderPresenter& presenter() const { return *m_presenter; }
  TextToSpeechWindowSession& session() const { return *m_session; }
  TextToSpeechView* view() const { return m_view; }

  // The one controller the openers share (the recording manager's and the tools hub's).
  static TextToSpeechWindowController* current();
  static void setCurrent(TextToSpeechWindowController* controller);
  // The current controller when it has a window, else a new one, made current.
  static TextToSpeechWindowController* currentOrNew();
  // Brings the window on screen (restored when minimised), in front and active, and records its
  // number for the capture exclusions.
  void present();
  // The session's pinned flag on the window, then the visible number brought up to date.
  void applyPinState();
  // Which text-to-speech window is on screen: the current controller's X id when its window is
  // shown and not minimised, else 0; kept in the capture exclusions while it is not 0.
  static void refreshVisibleWindowNumber();
  static quintptr visibleWindowNumber();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool restoreSavedFrame();
  void saveFrame();
  void windowWillClose();

  TextToSpeechWindowSession* m_session = nullptr;
  QPointer<QWidget> m_window;
  TextToSpeechView* m_view = nullptr;
  QuilloraToolkitWindowPinSession* m_pinSession = nullptr;
  ToolkitScreenReaderPresenter* m_presenter = nullptr;
};
