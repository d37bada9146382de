#pragma once

#include "platform/capture/capture_stream.h"
#include "platform/capture/screen_descriptions.h"
#include "platform/capture/shareable_content.h"
#include "platform/media/media_time.h"
#include "recording/engine/core/engine_failure.h"
#include "recording/engine/core/mobility_core_options.h"
#include "recording/manager/recording_exclusion_masking_controller.h"

#include <QList>
#include <QPointF>
#include <QSize>
#include <memory>
#include <optional>

class MobilityCoreExclusionMonitor;
class MultiStreamSink;
class SeamlessActiveDisplaySink;
class SerialQueue;

// What a seamless pipeline reads of the desktop, taken on the interface thread at the start.
struct SeamlessDisplayEnvironment {
  QList<ScreenDescription> screens;
  RecordingExclusionMaskingController::Settings exclusions;
  RecordingExclusionMaskingController::SettingsSource exclusionSettings;  // live; none: `exclusions`
  bool showCursor = true;
};

// One recorded display of an Active Display recording: its own capture stream at the display's
// pixel size with the filter that keeps excluded applications out, and the stream's output that
// feeds the display's latest-frame holder. Display streams carry no audio.
class SeamlessDisplayPipeline {
 public:
  static EngineResult<std::shared_ptr<SeamlessDisplayPipeline>> make(
      const ShareableDisplay& display, std::shared_ptr<MultiStreamSink> sink, MediaTime t0Host, SerialQueue* videoQ,
      const MobilityCoreOptions& options, const std::optional<ShareableContent>& content,
      MobilityCoreExclusionMonitor* exclusionMonitor, const SeamlessDisplayEnvironment& environment);
  ~SeamlessDisplayPipeline();

  // Each waits (bounded) for the stream's answer: empty on success, else the reason.
  QString start();
  // With `ticksBeforeNs` (host clock), the ticks due before that instant are taken first.
  QString stop(int64_t ticksBeforeNs = 0);
  QString refreshExclusions(const ShareableContent& content);

  // The display under `pointer` (global, device-independent pixels) among `displays`: the one
  // whose screen holds the pointer, else the first listed, else none.
  static std::optional<ShareableDisplay> displayUnderPointer(const QList<ShareableDisplay>& displays,
                                                             const QList<ScreenDescription>& screens, QPointF pointer);
  // The size in pixels at which a display is captured (even numbers). `logPrefix` set: every
  // branch of the rule is logged with it.
  static QSize pixelSize(const ShareableDisplay& display, const QList<ScreenDescription>& screens,
                         const QString& logPrefix = {});

  ShareableDisplay display;
  quint32 displayID = 0;
  QSize captureSize;
  std::shared_ptr<CaptureStream> stream;
  std::shared_ptr<MultiStreamSink> sink;
  std::shared_ptr<SeamlessActiveDisplaySink> streamSink;
  SerialQueue* videoQ = nullptr;
  MobilityCoreOptions options;
  MobilityCoreExclusionMonitor* exclusionMonitor = nullptr;

 private:
  SeamlessDisplayPipeline() = default;
  CaptureContentFilter filterFor(const std::optional<ShareableContent>& content) const;
  SeamlessDisplayEnvironment m_environment;
};
