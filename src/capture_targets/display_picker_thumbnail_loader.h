#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class PickerDesktopStill;
class Scheduler;

// One small picture of a display as a recording of it would show it: the excluded applications,
// our own tool windows and the picker panel painted over, at most 192 pixels on its longest side.
namespace DisplayPickerSCKThumbnailCapture {

static constexpr int kMaxPixels = 192;

// What the capture reads on the main thread before it leaves it.
struct Inputs {
  std::optional<quint32> pickerPanelWindowNumber;
  QString recordingEngine;
  QStringList excludedBundleIDs;
  bool excludeDock = false;
  bool excludeWallpaper = false;
  bool excludeMenuBar = false;
  static Inputs current();  // main thread
};

using Completion = std::function<void(std::optional<QImage>)>;
// Runs on the still-capture worker; the completion runs once, on the main thread.
void capture(quint32 displayID, const Inputs& inputs, Completion completion);
// The display's part of the picker's desktop still (waited for on a worker); the completion
// runs once, on the main thread.
void cutFromStill(const std::shared_ptr<PickerDesktopStill>& still, quint32 displayID, Completion completion);

}  // namespace DisplayPickerSCKThumbnailCapture

// The display picker's pictures: one display at a time in the background, one retry 0.3 s after
// a failure (a capture not back within 5 s counts as failed, so the queue never stalls), the
// previous picture shown while a newer one is captured. Main thread only.
class DisplayPickerThumbnailLoader : public QObject {
  Q_OBJECT
 public:
  struct PendingRequest {
    quint32 displayID = 0;
    bool isRetry = false;
  };
  // Takes the picture of one display; calls its completion once, on the main thread.
  using Capturer = std::function<void(quint32 displayID, DisplayPickerSCKThumbnailCapture::Completion)>;

  static constexpr int kRetryDelayMs = 300;
  static constexpr int kCaptureTimeoutMs = 5000;

  // The session's: from the X server, or cut from the open picker's desktop still where there is
  // one (DisplayPickerPanelSlot::openingStill), which may wait as long as the desktop's answer.
  explicit DisplayPickerThumbnailLoader(QObject* parent = nullptr);
  DisplayPickerThumbnailLoader(Capturer capturer, Scheduler& scheduler, QObject* parent = nullptr);

  std::optional<QImage> thumbnail(quint32 displayID) const;
  bool isLoading(quint32 displayID) const;
  void request(quint32 displayID, bool isRetry = false);
  // `askDesktopAgain`: the user's Refresh, which asks the desktop still once more after an answer
  // that was no picture (and no refusal); a refresh the catalogue asks for does not.
  void refresh(const QList<quint32>& displayIDs, bool askDesktopAgain = false);

  const QSet<quint32>& failedDisplayIDs() const { return m_failedDisplayIDs; }
  // The desktop still the thumbnails are cut from: Refresh asks it again after an answer that was
  // no picture (and no refusal), and a failed card says why it has none.
  void setDesktopStill(std::shared_ptr<PickerDesktopStill> still) { m_still = std::move(still); }
  // Why a failed display has no picture; empty when it did not fail or nothing says why.
  QString failureNotice(quint32 displayID) const;
  const QList<PendingRequest>& pendingQueue() const { return m_pendingQueue; }
  std::optional<quint32> inFlight() const { return m_inFlight; }
  bool isProcessing() const { return m_isProcessing; }
  int captureTimeoutMs() const { return m_captureTimeoutMs; }

 signals:
  void changed();

 private:
  void serve();
  void finish(quint64 attempt, quint32 displayID, std::optional<QImage> image, qint64 generation, bool isRetry);

  Capturer m_capturer;
  std::shared_ptr<PickerDesktopStill> m_still;
  Scheduler& m_scheduler;
  QHash<quint32, QImage> m_thumbnails;
  QSet<quint32> m_failedDisplayIDs;
  QHash<quint32, QImage> m_staleDisplayThumbnails;
  QList<PendingRequest> m_pendingQueue;
  std::optional<quint32> m_inFlight;
  qint64 m_generation = 0;
  bool m_isProcessing = false;
  int m_captureTimeoutMs = kCaptureTimeoutMs;
  quint64 m_attempt = 0;  // the capture under way; a late answer to an older one is dropped
};
