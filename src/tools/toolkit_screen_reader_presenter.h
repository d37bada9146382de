#pragma once

#include <QObject>

class ToolkitHostedMediaLifecycle;

// What the text-to-speech window speaks with. Made, it registers with the hosted-media lifecycle
// so that opening another tool window, or closing or minimising a tracked one, silences it (on a
// later turn, and only while the presenter still exists). The voice itself comes with the
// text-to-speech reader; until then nothing speaks and stopping only clears the flag.
class ToolkitScreenReaderPresenter : public QObject {
  Q_OBJECT
 public:
  explicit ToolkitScreenReaderPresenter(ToolkitHostedMediaLifecycle& lifecycle, QObject* parent = nullptr);
  bool isSpeaking() const { return m_speaking; }
  void setSpeaking(bool speaking);
  void stopSpeaking();

 signals:
  void isSpeakingChanged(bool speaking);

 private:
  bool m_speaking = false;
};
