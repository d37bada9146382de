#pragma once

#include <QPointer>
#include <QSet>
#include <QUuid>
#include <functional>

class WebCaptureEngine;

// Runs the full-page captures of one engine's tabs. The engine makes exactly one, on first use;
// the capture pipeline fills in how a capture runs.
class WebCaptureSnapshotService {
 public:
  explicit WebCaptureSnapshotService(WebCaptureEngine* engine) : engine(engine) {}

  QPointer<WebCaptureEngine> engine;
  QSet<QUuid> capturingTabIDs;
  // Section being captured (from 1) and the number of sections; set for one final capture.
  std::function<void(int section, int sections)> onCaptureProgress;
};
