#include "tools/toolkit_screen_reader_presenter.h"

#include "tools/toolkit_hosted_media_lifecycle.h"

#include <QMetaObject>
#include <QPointer>

ToolkitScreenReaderPresenter::ToolkitScreenReaderPresenter(ToolkitHostedMediaLifecycle& lifecycle, QObject* parent)
    : QObject(parent) {
  // The lifecycle keeps its handlers for the life of the process: it holds the presenter weakly.
  QPointer<ToolkitScreenReaderPresenter> weak(this);
  lifecycle.addStopHandler([weak] {
    if (!weak) return;
    QMetaObject::invokeMethod(
        weak.data(),
        [weak] {
          if (weak) weak->stopSpeaking();
        },
        Qt::QueuedConnection);
  });
}

void ToolkitScreenReaderPresenter::setSpeaking(bool speaking) {
  if (speaking == m_speaking) return;
  m_speaking = speaking;
  emit isSpeakingChanged(speaking);
}

void ToolkitScreenReaderPresenter::stopSpeaking() { setSpeaking(false); }
