#include "platform/capture/still_capture_worker.h"

#include "platform/capture/capture_exclusion_registry.h"
#include "platform/capture/xcb_still_capture.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

StillCaptureWorker& StillCaptureWorker::shared() {
  // Lives for the rest of the process; the thread ends with it.
  static StillCaptureWorker* worker = new StillCaptureWorker;
  return *worker;
}

StillCaptureWorker::StillCaptureWorker() : m_thread(new QThread), m_context(new QObject) {
  m_thread->setObjectName(QStringLiteral("quillora-still-capture"));
  m_context->moveToThread(m_thread);
  m_thread->start();
  // Redirect as soon as something is excluded, so its pixmaps are filled before the first grab.
  CaptureExclusionRegistry::shared().addObserver([this] {
    if (CaptureExclusionRegistry::shared().isEmpty()) return;
    post([](XcbStillCapture& capture) { capture.prepareForExclusions(); });
  });
}

XcbStillCapture& StillCaptureWorker::capture() {
  if (!m_capture || !m_capture->isConnected()) {
    delete m_capture;
    m_capture = new XcbStillCapture;
    if (!CaptureExclusionRegistry::shared().isEmpty()) m_capture->prepareForExclusions();
  }
  return *m_capture;
}

void StillCaptureWorker::post(Job job) {
  QMetaObject::invokeMethod(m_context, [this, job = std::move(job)] { job(capture()); }, Qt::QueuedConnection);
}
