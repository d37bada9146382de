#pragma once

#include <QWidget>

class AppCoreAudioOnlyWindowSession;
class QuilloraImmersiveWindowChrome;

// The audio-only window's title bar ("Audio Capture", the window buttons and the pin toggle)
// around its content, never smaller than the given size. The pin shows the session's state and
// asks the session's controller for the opposite.
class AppCoreAudioOnlyWindowChrome : public QWidget {
  Q_OBJECT
 public:
  AppCoreAudioOnlyWindowChrome(AppCoreAudioOnlyWindowSession& session, QWidget* content, int minWidth, int minHeight,
                               QWidget* parent = nullptr);
  QuilloraImmersiveWindowChrome* chrome() const { return m_chrome; }

 private:
  QuilloraImmersiveWindowChrome* m_chrome;
};
