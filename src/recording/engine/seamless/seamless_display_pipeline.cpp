#include "recording/engine/seamless/seamless_display_pipeline.h"

#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "recording/engine/core/mobility_core_window_exclusion_helper.h"
#include "recording/engine/seamless/multi_stream_sink.h"
#include "recording/engine/seamless/seamless_active_display_sink.h"

#include <QSemaphore>
#include <algorithm>

namespace {

constexpr int kSeamlessStreamAnswerMs = 10000;

QString seamlessScaleText(double value) {
  QString text = QString::number(value, 'g', 15);
  if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) text += QStringLiteral(".0");
  return text;
}

QString seamlessWait(CaptureStream& stream, bool starting, int64_t ticksBeforeNs = 0) {
  auto done = std::make_shared<QSemaphore>();
  auto error = std::make_shared<QString>();
  const auto answer = [done, error](const QString& text) {
    *error = text;
    done->release();
  };
  if (starting)
    stream.startCapture(answer);
  else
    stream.stopCapture(answer, ticksBeforeNs);
  if (!done->tryAcquire(1, kSeamlessStreamAnswerMs)) return QStringLiteral("the capture did not answer in time");
  return *error;
}

}  // namespace

std::optional<ShareableDisplay> SeamlessDisplayPipeline::displayUnderPointer(const QList<ShareableDisplay>& displays,
                                                                            const QList<ScreenDescription>& screens,
                                                                            QPointF pointer) {
  if (displays.isEmpty()) return std::nullopt;
  for (const ScreenDescription& screen : screens) {
    // Right and bottom edges belong to the next screen.
    const QRectF& f = screen.frame;
    if (pointer.x() < f.left() || pointer.x() >= f.left() + f.width() || pointer.y() < f.top() ||
        pointer.y() >= f.top() + f.height())
      continue;
    if (!screen.displayID) return displays.first();
    for (const ShareableDisplay& display : displays)
      if (display.displayID == *screen.displayID) return display;
    return displays.first();
  }
  return displays.first();
}

// Our displays are RandR monitors measured in root pixels, which already are the device's pixels:
// the capture size is that size, and the screen's scale only says how many points it shows.
QSize SeamlessDisplayPipeline::pixelSize(const ShareableDisplay& display, const QList<ScreenDescription>& screens,
                                         const QString& logPrefix) {
  const auto say = [&](const QString& text) {
    if (!logPrefix.isEmpty()) qlog(logPrefix + QStringLiteral(": ") + text);
  };
  const int pixelsW = std::max(0, display.width());
  const int pixelsH = std::max(0, display.height());
  const ScreenDescription* screen = nullptr;
  for (const ScreenDescription& s : screens)
    if (s.displayID.value_or(0) == display.displayID) {
      screen = &s;
      break;
    }
  const QSize even(pixelsW & ~1, pixelsH & ~1);
  if (!screen) {
    say(QStringLiteral("Screen not found for display %1, using its pixel size").arg(display.displayID));
    return even;
  }
  const double scale = screen->scale;
  if (!(scale > 0 && scale <= 4)) {
    say(QStringLiteral("Invalid scale factor %1, using its pixel size").arg(seamlessScaleText(scale)));
    return even;
  }
  say(QStringLiteral("Found display scale factor: %1x").arg(seamlessScaleText(scale)));
  if (scale <= 1) {
    say(QStringLiteral("Non-retina display - %1x%2").arg(even.width()).arg(even.height()));
    return even;
  }
  const QSize logical(int(pixelsW / scale) & ~1, int(pixelsH / scale) & ~1);
  if (pixelsW < 1 || pixelsW > 16384 || pixelsH < 1 || pixelsH > 16384) {
    say(QStringLiteral("Invalid native dimensions (%1x%2), using logical resolution").arg(pixelsW).arg(pixelsH));
    return logical;
  }
  say(QStringLiteral("Using native pixels - %1x%2 (logical: %3x%4, retina %5x)")
          .arg(even.width())
          .arg(even.height())
          .arg(logical.width())
          .arg(logical.height())
          .arg(seamlessScaleText(scale)));
  return even;
}

CaptureContentFilter SeamlessDisplayPipeline::filterFor(const std::optional<ShareableContent>& content) const {
  QList<ShareableApplication> excluded;
  if (content)
    excluded = MobilityCoreWindowExclusionHelper::shared().buildExclusions(
        *content, m_environment.exclusions.excludedBundleIDs, QStringLiteral("MobilityCore"));
  // Our own capture-excluded windows (the toolkit, the kill switch) are painted out by every
  // display stream through the capture exclusion registry: no window is excepted here.
  CaptureContentFilter filter = CaptureContentFilter::forDisplay(display, excluded);
  filter.includeMenuBar = !m_environment.exclusions.excludeMenuBar;
  return filter;
}

EngineResult<std::shared_ptr<SeamlessDisplayPipeline>> SeamlessDisplayPipeline::make(
    const ShareableDisplay& display, std::shared_ptr<MultiStreamSink> sink, MediaTime t0Host, SerialQueue* videoQ,
    const MobilityCoreOptions& options, const std::optional<ShareableContent>& content,
    MobilityCoreExclusionMonitor* exclusionMonitor, const SeamlessDisplayEnvironment& environment) {
  std::shared_ptr<SeamlessDisplayPipeline> p(new SeamlessDisplayPipeline());
  p->display = display;
  p->displayID = display.displayID;
  p->sink = std::move(sink);
  p->videoQ = videoQ;
  p->options = options;
  p->exclusionMonitor = exclusionMonitor;
  p->m_environment = environment;
  const QString prefix = QStringLiteral("SeamlessDisplayPipeline[%1]").arg(p->displayID);
  const CaptureContentFilter filter = p->filterFor(content);
  p->captureSize = pixelSize(display, environment.screens, prefix);
  const int w = p->captureSize.width();
  const int h = p->captureSize.height();
  if (w < 2 || h < 2)
    return MobilityCoreError::streamStartFailed(MobilityCoreError::engineError(
        QStringLiteral("Invalid capture dimensions for display %1: %2x%3").arg(p->displayID).arg(w).arg(h)));

  CaptureStreamConfiguration configuration;
  configuration.fps = int(std::clamp<qint64>(options.fps, 1, 120));
  configuration.queueDepth = 5;
  configuration.showsCursor = environment.showCursor;
  p->stream = std::make_shared<CaptureStream>(filter, configuration);
  p->display.sharedStream.reset();  // the stream holds what the desktop shares while it runs

  p->streamSink = std::make_shared<SeamlessActiveDisplaySink>(p->displayID, p->sink, t0Host, w, h, videoQ, options);
  p->streamSink->exclusionMasking = RecordingExclusionMaskingController::makeForStream(
      exclusionMonitor, w, h, p->displayID, environment.exclusions, environment.exclusionSettings, p->stream, filter);
  qlog(QStringLiteral("SeamlessActiveDisplaySink[%1]: Initialized - %2x%3, cameraPiP=%4")
           .arg(p->displayID)
           .arg(w)
           .arg(h)
           .arg(options.allowHeadlessCameraInjection ? QStringLiteral("true") : QStringLiteral("false")));
  std::weak_ptr<SeamlessActiveDisplaySink> weakSink = p->streamSink;
  p->stream->addStreamOutput(videoQ, [weakSink](const CaptureFrame& frame) {
    if (auto sink = weakSink.lock()) sink->handleFrame(frame);
  });
  const QSize logical = display.frame.size();
  qlog(prefix + QStringLiteral(": Created pipeline - %1x%2 (logical: %3x%4)")
                    .arg(w)
                    .arg(h)
                    .arg(logical.width())
                    .arg(logical.height()));
  return p;
}

SeamlessDisplayPipeline::~SeamlessDisplayPipeline() {
  if (streamSink && streamSink->exclusionMasking) streamSink->exclusionMasking->stopWindowScanning();
}

QString SeamlessDisplayPipeline::start() {
  streamSink->exclusionMasking->startWindowScanning();
  const QString error = seamlessWait(*stream, true);
  if (error.isEmpty()) qlog(QStringLiteral("SeamlessDisplayPipeline[%1]: Stream started").arg(displayID));
  return error;
}

QString SeamlessDisplayPipeline::stop(int64_t ticksBeforeNs) {
  streamSink->exclusionMasking->stopWindowScanning();
  QString error;
  if (stream->isRunning()) error = seamlessWait(*stream, false, ticksBeforeNs);
  // Frames already handed on reach their holder before the counts are read.
  videoQ->sync([] {});
  if (error.isEmpty())
    qlog(QStringLiteral("SeamlessDisplayPipeline[%1]: Stream stopped, frames captured: %2")
             .arg(displayID)
             .arg(streamSink->frameCount.load()));
  return error;
}

QString SeamlessDisplayPipeline::refreshExclusions(const ShareableContent& content) {
  stream->updateContentFilter(filterFor(content));
  qlog(QStringLiteral("SeamlessDisplayPipeline[%1]: Refreshed exclusion filter (0 excepting windows)").arg(displayID));
  return {};
}
