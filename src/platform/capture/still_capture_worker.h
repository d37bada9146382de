#pragma once

#include <functional>

class QObject;
class QThread;
class XcbStillCapture;

// The thread every still capture runs on, with its own X connection, so that a slow or grabbed
// X server never stalls the interface thread. Jobs run one at a time, in order. Results go back
// to whoever asked through Scheduler::main() or a semaphore with a time limit; the worker never
// waits for the interface thread.
class StillCaptureWorker {
 public:
  using Job = std::function<void(XcbStillCapture&)>;

  static StillCaptureWorker& shared();
  void post(Job job);

 private:
  StillCaptureWorker();
  XcbStillCapture& capture();  // on the worker thread; reconnects after a broken connection

  QThread* m_thread = nullptr;
  QObject* m_context = nullptr;  // lives on m_thread
  XcbStillCapture* m_capture = nullptr;
};
