#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class ToolkitScreenReaderPresenter;

// Owns the text-to-speech window (built at once, never shown by itself) and the presenter that
// speaks for it. The window is a plain themed tool window until the reader fills it. One
// controller is remembered process-wide for the openers; interface thread only.
class TextToSpeechWindowController : public QObject {
  Q_OBJECT
 public:
  TextToSpeechWindowController();
  ~TextToSpeechWindowController() override;

  QWidget* window() const { return m_window; }
  ToolkitScreenReaderPresenter& presenter() const { return *m_presenter; }

  // The remembered controller (empty until an opener stores one).
  static TextToSpeechWindowController* current();
  static void setCurrent(TextToSpeechWindowController* controller);
  // Refreshes which text-to-speech window is on screen: the remembered controller's window id
  // when it is visible, else 0.
  static void refreshVisibleWindowNumber();
  static quintptr visibleWindowNumber();

 private:
  QPointer<QWidget> m_window;
  ToolkitScreenReaderPresenter* m_presenter;
};
