#pragma once

#include "platform/foundation/scheduler.h"
#include "web/capture/fullpage/stitch/web_capture_section_ledger.h"
#include "web/capture/fullpage/stitch/web_capture_tile_records.h"
#include "web/capture/fullpage/web_capture_media_manifest.h"
#include "web/capture/web_capture_capture_options.h"
#include "web/capture/fullpage/web_capture_page_measurement.h"
#include "web/capture/fullpage/web_capture_step.h"

#include <QHash>
#include <QImage>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <optional>

class AppSettings;
class QWebEngineView;
class WebCaptureEngine;
class WebViewFrameWatch;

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

// One full-page capture: the image, the page's size in points, what the page inventory counted
// (zero and an empty signature when it could not be read) and what went wrong on the way.
struct WebCaptureFullPageCaptureProduct {
  QImage image;
  double pageWidth = 1;
  double pageHeight = 1;
  int buttonCount = 0;
  int imageCount = 0;
  QString layoutSignature;
  QStringList renderingProblems;
  bool inventoryFailed = false;
};

// The tiles the tile loop holds while it runs; the blank-tile patch passes update them in place.
struct WebCaptureTileSet {
  QList<WebCaptureRawTile> rawTiles;
  QMap<qint64, QSet<QString>> pendingMediaByTile;
  QList<WebCaptureTileSectionLedger> sectionLedgers;

  // Replaces the ledger with the same tile index, else appends.
  void upsertLedger(const WebCaptureTileSectionLedger& ledger);
};

struct WebCaptureTileLoopResult {
  QImage image;
  QStringList renderingProblems;
};

// Runs the full-page captures of one engine's tabs. The engine makes exactly one, on first use.
// Every operation runs on the interface thread as a coroutine that suspends at each page script,
// pause and snapshot; operations that pause take the capture's cancellation token and test it
// after every pause. Parameters are taken by value: a suspended step outlives its caller's
// temporaries.
class WebCaptureSnapshotService {
 public:
  // The most device pixels one snapshot frame holds. The interface thread draws each frame of
  // the web view in full, so a page beyond this is taken in tiles of a view as tall as a frame
  // allows rather than in one. Every tile costs a scroll, a settle and two animation frames, and
  // the lazy walk a step per view height, so the taller the frame the sooner a long page is done:
  // at 3 Mpx the interface thread still answers within 40 ms (bench/web-capture-stalls), at
  // 4 Mpx it already took 60 ms.
  static constexpr qint64 kSnapshotFramePixels = 3 * 1024 * 1024;

  WebCaptureSnapshotService(WebCaptureEngine* engine, AppSettings& settings, Scheduler& scheduler = Scheduler::main());
  ~WebCaptureSnapshotService();

  // The whole page of a tab as one image. Fails with tabNotFound, captureAlreadyInProgress,
  // documentNotReady, snapshotFailed, javascriptEvaluationFailed or snapshotStitchFailed, or is
  // cancelled; once the page was prepared, every way out puts the page back.
  WebCaptureTask<WebCaptureFullPageCaptureProduct> captureFullPage(QUuid tabID, std::optional<double> pageWidthOverride,
                                                                   std::optional<double> pageHeightOverride,
                                                                   std::optional<double> restoreScrollY,
                                                                   bool marksTabCapturing,
                                                                   WebCaptureCancellationToken cancel);
  // A page too tall for one image, captured as a column of overlapping viewports and stitched.
  WebCaptureTask<WebCaptureTileLoopResult> captureTiles(QWebEngineView* view, QUuid tabID,
                                                       std::optional<double> restoreScrollY, bool hasPageHeightOverride,
                                                       double pageWidth, double pageHeight, double viewportHeight,
                                                       WebCaptureCancellationToken cancel);
  // Retakes blank tiles and tiles whose media were still loading, keeping the lighter image.
  WebCaptureTask<WebCaptureDone> patchBlankTiles(QList<WebCaptureMediaEntry> manifest, WebCaptureTileSet* tiles,
                                                 QWebEngineView* view, WebCaptureCaptureOptions options,
                                                 double viewportHeight, double scale,
                                                 WebCaptureCancellationToken cancel);
  // An engine destroyed while a capture runs hands the service over to it: the service then
  // deletes itself once no capture is left.
  void deleteWhenIdle();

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
  // `leadingScript` (an expression: a scroll) runs in the evaluation that starts the wait, just before it.
  WebCaptureTask<WebCaptureDone> waitForVisibleMedia(QWebEngineView* view, WebCaptureCancellationToken cancel,
                                                     QString leadingScript = QString());
  // Two animation frames of the page (at most 150 ms when it draws none).
  WebCaptureTask<WebCaptureDone> waitForAnimationFrames(QWebEngineView* view, WebCaptureCancellationToken cancel,
                                                        QString leadingScript = QString());
  // Walks once down and up the page so that lazy content loads before tiling.
  WebCaptureTask<WebCaptureDone> primePage(QWebEngineView* view, WebCaptureCaptureOptions options,
                                           WebCaptureCancellationToken cancel);

  // Snapshots: the visible area after the screen has updated; several of one viewport keeping
  // the last; and the whole document in one frame when it fits one (kSnapshotFramePixels; no
  // image: use tiles). The user's window never changes meanwhile: its host shows a still.
  WebCaptureTask<QImage> takeViewportSnapshot(QWebEngineView* view);
  WebCaptureTask<QImage> takeRepeatedViewportSnapshot(QWebEngineView* view, bool diagnostics, int sampleCount,
                                                      int tileIndex, WebCaptureCancellationToken cancel);
  WebCaptureTask<std::optional<QImage>> takeFullDocumentSnapshot(QWebEngineView* view,
                                                                 WebCaptureCaptureOptions options, double width,
                                                                 double height, WebCaptureCancellationToken cancel);

  // The media manifest: every image, video, canvas and background picture of the page with a
  // stable id, where it lies and whether it loaded; which of some ids are still loading; and a
  // single play-and-pause of muted videos that have no frame yet.
  WebCaptureTask<QList<WebCaptureMediaEntry>> scanMediaManifest(QWebEngineView* view);
  WebCaptureTask<QSet<QString>> pendingMediaIDs(QStringList ids, QWebEngineView* view);
  WebCaptureTask<WebCaptureDone> nudgeMutedVideos(QStringList ids, QWebEngineView* view);
  static int unloadedMediaCount(const QList<WebCaptureMediaEntry>& entries);
  static QList<WebCaptureMediaEntry> mediaEntries(const QList<WebCaptureMediaEntry>& entries, double from, double to);

  // The page's network monitor (window.__quilloraNet; the restore script takes it out), the wait
  // for a quiet network (at most 2 s), the capture pins put back after a scroll, and the wait for
  // the media of a viewport (at most 3 s; answers the ids still pending). A busy page is no error.
  static QString networkMonitorScript();
  WebCaptureTask<WebCaptureDone> waitForNetworkQuiet(QWebEngineView* view, bool diagnostics,
                                                     WebCaptureCancellationToken cancel);
  WebCaptureTask<WebCaptureDone> reassertCapturePins(QWebEngineView* view);
  WebCaptureTask<QSet<QString>> waitForPendingMedia(QList<WebCaptureMediaEntry> entries, QWebEngineView* view,
                                                    bool diagnostics, QString label,
                                                    WebCaptureCancellationToken cancel);

  // The settle tolerance in points for a device scale.
  static double settleTolerance(double scale);

 private:
  // Before the view grows to `size` behind its host's still: the interface thread's heap then
  // holds written memory for the view's new frames (a turn of the event loop at least).
  WebCaptureTask<WebCaptureDone> prepareViewToGrow(QWebEngineView* view, QSize size);
  // A snapshot taken after the view was resized waits longer, for a frame of the new size.
  WebCaptureTask<QImage> snapshotView(QWebEngineView* view, bool afterResize);

  // A dark tile taken again (after 500 ms, a settle with media) up to twice; the last is kept.
  WebCaptureTask<QImage> takeTileImage(QWebEngineView* view, const WebCaptureCaptureOptions& options, QString label,
                                       double targetY, double scale, int tileIndex, WebCaptureCancellationToken cancel);
  // When the scrolling has hidden boxes the page showed (see the preparation), the page is
  // looked at once more at its top, after a pause for its own handlers: what it still shows
  // there is drawn. Then back to `y`, settled as `label`.
  WebCaptureTask<WebCaptureDone> showWhatTheTopShows(QWebEngineView* view, const WebCaptureCaptureOptions& options,
                                                     QString label, double y, double scale,
                                                     WebCaptureCancellationToken cancel);
  // How far the content in view lies above where it lay at rest (rest_layout_shift.js), or
  // nothing when that cannot be told.
  WebCaptureTask<std::optional<double>> restLayoutShift(QWebEngineView* view);
  // The capture after its guards; the caller clears the tab's capturing marks whatever it returns.
  WebCaptureTask<WebCaptureFullPageCaptureProduct> runFullPageCapture(QUuid tabID, QWebEngineView* view,
                                                                      std::optional<double> pageWidthOverride,
                                                                      std::optional<double> pageHeightOverride,
                                                                      std::optional<double> restoreScrollY,
                                                                      WebCaptureCancellationToken cancel);
  // The idempotent restore script, then the reader's scroll position when one is given; both
  // failures are ignored. For captures that fail once the page was changed.
  WebCaptureTask<WebCaptureDone> restoreAfterFailure(QUuid tabID, QWebEngineView* view,
                                                     std::optional<double> restoreScrollY);
  void finishCapture(const QUuid& tabID, bool marksTabCapturing);
  // The frames each view draws from its latest scroll on: one of them shows the page where it
  // rests, and a snapshot of a page that stopped changing need not wait for another.
  void watchFramesFromNow(QWebEngineView* view);
  void dropFrameWatches();

  AppSettings& m_settings;
  Scheduler& m_scheduler;
  QHash<const QObject*, QPointer<WebViewFrameWatch>> m_framesSinceScroll;
  bool m_deletesWhenIdle = false;
};
