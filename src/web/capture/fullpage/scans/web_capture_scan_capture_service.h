#pragma once

#include "web/capture/fullpage/web_capture_step.h"
#include "web/capture/web_capture_snapshot_service.h"

#include <QObject>
#include <QUuid>
#include <functional>
#include <optional>

class WebCaptureEngine;

// What the page scan coordinator asks of a capture browser: full-page captures of a tab, its
// scroll position and the progress of a capture. The engine's service answers through its
// snapshot service; tests put a scripted one in its place.
class WebCaptureScanCaptureService : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  virtual WebCaptureTask<WebCaptureFullPageCaptureProduct> captureFullPage(
      QUuid tabID, std::optional<double> pageWidthOverride, std::optional<double> pageHeightOverride,
      std::optional<double> restoreScrollY, bool marksTabCapturing, WebCaptureCancellationToken cancel) = 0;
  virtual WebCaptureTask<WebCaptureDone> scrollTab(QUuid tabID, double y, WebCaptureCancellationToken cancel) = 0;
  virtual WebCaptureTask<double> currentScrollY(QUuid tabID) = 0;
  // Called with the section about to be captured (from 1) and the number planned; empty clears it.
  virtual void setCaptureProgress(std::function<void(int section, int sections)> progress) = 0;

  // The engine's one service, made on first use as the engine's child: it goes with the engine,
  // so whoever holds it weakly holds the engine weakly.
  static WebCaptureScanCaptureService& of(WebCaptureEngine& engine);
};
