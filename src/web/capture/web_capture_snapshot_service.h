#pragma once

#include "platform/foundation/scheduler.h"
#include "web/capture/fullpage/stitch/web_capture_section_ledger.h"
#include "web/capture/web_capture_capture_options.h"
#include "web/capture/fullpage/web_capture_page_measurement.h"
#include "web/capture/fullpage/web_capture_step.h"

#include <QImage>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <functional>
#include <optional>

class AppSettings;
class QWebEngineView;
class WebCaptureEngine;

// One sample of a page coming to rest: two metric readings 34 ms apart, then what still loads
// or moves in the viewport.
struct WebCaptureRenderSettleSample {
  WebCaptureViewportMetrics metrics;  // the second reading
  int visiblePendingMediaCount = 0;
  int runningAnimationCount = 0;
  double beforeScrollHeight = 0;
  double afterScrollHeight = 0;
  double beforeInnerHeight = 0;
  double afterInnerHeight = 0;
};

// Runs the full-page captures of one engine's tabs. The engine makes exactly one, on first use.
// Every operation runs on the interface thread as a coroutine that suspends at each page script,
// pause and snapshot; operations that pause take the capture's cancellation token and test it
// after every pause. Parameters are taken by value: a suspended step outlives its caller's
// temporaries.
class WebCaptureSnapshotService {
 public:
  WebCaptureSnapshotService(WebCaptureEngine* engine, AppSettings& settings, Scheduler& scheduler = Scheduler::main());

  QPointer<WebCaptureEngine> engine;
  QSet<QUuid> capturingTabIDs;
  // Section being captured (from 1) and the number of sections; set for one final capture.
  std::function<void(int section, int sections)> onCaptureProgress;

  // The reader's scroll position of a tab, and putting it back (tabNotFound without the engine
  // or the tab's view).
  WebCaptureTask<WebCaptureDone> scrollTab(QUuid tabID, double y, WebCaptureCancellationToken cancel);
  WebCaptureTask<double> currentScrollY(QUuid tabID);

  // Page measurement and the one way of moving the page: to y on the device pixel grid.
  WebCaptureTask<WebCaptureViewportMetrics> evaluateViewportMetrics(QWebEngineView* view);
  WebCaptureTask<WebCapturePageInventory> evaluatePageInventory(QWebEngineView* view);
  // What the page says of its prominent blocks in view, for the tile `tileIndex`.
  WebCaptureTask<WebCaptureTileSectionLedger> scanSectionLedger(qint64 tileIndex, QWebEngineView* view);
  WebCaptureTask<WebCaptureDone> scrollTo(double y, double scale, QWebEngineView* view,
                                          WebCaptureCancellationToken cancel);

  // Render settling. Not settling in time is no error: the wait logs its fallback and returns.
  WebCaptureTask<int> evaluateVisiblePendingMediaCount(QWebEngineView* view);
  WebCaptureTask<int> evaluateRunningAnimationCount(QWebEngineView* view);
  WebCaptureTask<WebCaptureRenderSettleSample> takeRenderSettleSample(QWebEngineView* view,
                                                                      WebCaptureCancellationToken cancel);
  WebCaptureTask<WebCaptureDone> waitForRenderSettle(QWebEngineView* view, WebCaptureCaptureOptions options,
                                                     QString label, int maxAttempts, bool waitsForVisibleMedia,
                                                     double targetY, double scale,
                                                     WebCaptureCancellationToken cancel);
  WebCaptureTask<WebCaptureDone> waitForVisibleMedia(QWebEngineView* view, WebCaptureCancellationToken cancel);
  // Walks once down and up the page so that lazy content loads before tiling.
  WebCaptureTask<WebCaptureDone> primePage(QWebEngineView* view, WebCaptureCaptureOptions options,
                                           WebCaptureCancellationToken cancel);

  // Snapshots: the visible area after the screen has updated; several of one viewport keeping
  // the last; and the whole document in one image when it is small enough (no image: use tiles).
  WebCaptureTask<QImage> takeViewportSnapshot(QWebEngineView* view);
  WebCaptureTask<QImage> takeRepeatedViewportSnapshot(QWebEngineView* view, bool diagnostics, int sampleCount,
                                                      int tileIndex, WebCaptureCancellationToken cancel);
  WebCaptureTask<std::optional<QImage>> takeFullDocumentSnapshot(QWebEngineView* view,
                                                                 WebCaptureCaptureOptions options, double width,
                                                                 double height, WebCaptureCancellationToken cancel);

  // The settle tolerance in points for a device scale.
  static double settleTolerance(double scale);

 private:
  // A snapshot taken after the view was resized waits longer, for a frame of the new size.
  WebCaptureTask<QImage> snapshotView(QWebEngineView* view, bool afterResize);

  AppSettings& m_settings;
  Scheduler& m_scheduler;
};
