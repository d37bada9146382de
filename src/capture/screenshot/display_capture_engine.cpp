#include "capture/screenshot/display_capture_engine.h"

#include "platform/capture/still_source.h"
#include "platform/foundation/iso8601.h"
#include "platform/foundation/log.h"
#include "platform/foundation/pending_saves.h"
#include "platform/foundation/scheduler.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <utility>

namespace {
bool isNonEmptyFile(const QString& path) {
  const QFileInfo info(path);
  return info.isFile() && info.size() > 0;
}
}  // namespace

DisplayCaptureEngine::DisplayCaptureEngine(CaptureFunction capture, SaveFunction save, DisplayList availableDisplays,
                                           std::function<QString()> outputDirectory, Scheduler& scheduler,
                                           int captureTimeoutMs, QObject* parent)
    : QObject(parent),
      m_capture(std::move(capture)),
      m_save(std::move(save)),
      m_availableDisplays(std::move(availableDisplays)),
      m_outputDirectory(std::move(outputDirectory)),
      m_scheduler(scheduler),
      m_captureTimeoutMs(captureTimeoutMs) {}

QList<DisplayInfo> DisplayCaptureEngine::sortedInCaptureOrder(QList<DisplayInfo> displays) {
  std::stable_sort(displays.begin(), displays.end(), [](const DisplayInfo& a, const DisplayInfo& b) {
    if (a.isMain != b.isMain) return a.isMain;
    if (a.bounds.y() != b.bounds.y()) return a.bounds.y() < b.bounds.y();
    return a.bounds.x() < b.bounds.x();
  });
  return displays;
}

int DisplayCaptureEngine::displayNumber(const DisplayInfo& display, const QList<DisplayInfo>& availableDisplays) {
  const QList<DisplayInfo> ordered = sortedInCaptureOrder(availableDisplays);
  for (int i = 0; i < ordered.size(); ++i)
    if (ordered[i].displayID == display.displayID) return i + 1;
  return display.isMain ? 1 : 2;
}

QString DisplayCaptureEngine::displayScreenshotFileName(const DisplayInfo& display, const QString& timestampText,
                                                        const QString& extension,
                                                        const QList<DisplayInfo>& availableDisplays) {
  const QDateTime date = Iso8601::parse(timestampText).value_or(QDateTime::currentDateTime());
  const QString dateText = date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd 'at' HH.mm.ss"));
  return QStringLiteral("Screenshot Display") + QString::number(displayNumber(display, availableDisplays)) +
         QLatin1Char(' ') + dateText + QLatin1Char('.') + extension;
}

void DisplayCaptureEngine::captureDisplays(const QList<DisplayInfo>& displays, Completion completion) {
  if (m_isCapturing) {
    completion({{}, {}, DisplayCaptureError::alreadyCapturing()});
    return;
  }
  if (displays.isEmpty()) {
    completion({{}, {}, DisplayCaptureError::noDisplaysSelected()});
    return;
  }
  beginCapture();
  captureDisplaysConcurrently(displays, std::move(completion));
}

void DisplayCaptureEngine::beginCapture() {
  m_isCapturing = true;
  m_captureProgress = 0;
  emit stateChanged();
}

namespace {
struct CaptureGather {
  DisplayCaptureEngine::Completion completion;  // let go once called: the late-answer timer outlives it
  DisplayCaptureResult result;
  QStringList errors;
  QSet<quint32> pending;
  int finished = 0;
  int total = 0;
  bool done = false;
};
}  // namespace

void DisplayCaptureEngine::captureDisplaysConcurrently(const QList<DisplayInfo>& displays, Completion completion) {
  auto gather = std::make_shared<CaptureGather>();
  gather->total = int(displays.size());
  for (const DisplayInfo& d : displays) gather->pending.insert(d.displayID);
  const quint64 generation = ++m_generation;

  gather->completion = std::move(completion);
  auto complete = [this, gather] {
    gather->done = true;
    m_isCapturing = false;
    m_captureProgress = 1.0;
    emit stateChanged();
    if (!gather->errors.isEmpty()) gather->result.error = DisplayCaptureError::multipleCaptureFailed(gather->errors);
    std::exchange(gather->completion, {})(gather->result);
  };
  auto record = [this, gather, complete](const DisplayInfo& display, const DisplayStill& still) {
    if (gather->done || !gather->pending.remove(display.displayID)) return;
    m_captureProgress = double(gather->finished + 1) / gather->total;
    emit stateChanged();
    if (still.ok()) {
      auto it = std::find_if(gather->result.images.begin(), gather->result.images.end(),
                             [&](const auto& p) { return p.first == display; });
      if (it != gather->result.images.end()) it->second = still.image;
      else gather->result.images.append({display, still.image});
    } else {
      if (still.withdrawn) gather->result.withdrawn = true;
      if (still.withdrawn && still.whileAsking) gather->result.whileAsking = true;
      // The reason as the user reads it in the failure notification.
      const QString reason = !still.reason.isEmpty() ? still.reason : still.error;
      gather->errors.append(reason.isEmpty() ? QStringLiteral("No image was captured") : reason);
      gather->result.failedDisplays.append(display);
    }
    ++gather->finished;
    if (gather->pending.isEmpty()) complete();
  };

  QPointer<DisplayCaptureEngine> self(this);
  for (const DisplayInfo& display : displays) {
    auto capture = m_capture;
    Scheduler* scheduler = &m_scheduler;
    QThreadPool::globalInstance()->start([self, capture, scheduler, display, record, generation] {
      const DisplayStill still = capture(display.displayID);
      scheduler->async([self, record, display, still, generation] {
        if (self && self->m_generation == generation) record(display, still);
      });
    });
  }
  // A display that never answers must not keep the engine busy for ever. The bound runs again while
  // the desktop asks the user something first: the user may take as long as they like.
  auto expire = std::make_shared<std::function<void()>>();
  *expire = [self, gather, record, generation, weakExpire = std::weak_ptr<std::function<void()>>(expire)] {
    if (!self || gather->done || self->m_generation != generation) return;
    if (StillSource::forSession().isAskingUser()) {
      if (const auto again = weakExpire.lock())
        self->m_scheduler.after(self->m_captureTimeoutMs, [again] { (*again)(); }, self);
      return;
    }
    const QSet<quint32> late = gather->pending;
    qlog(QStringLiteral("⚠️ DisplayCaptureEngine: ") + QString::number(late.size()) +
         QStringLiteral(" display(s) did not answer in time"));
    for (quint32 id : late) {
      DisplayInfo display;
      display.displayID = id;
      record(display, DisplayStill{{}, QStringLiteral("Display capture timed out")});
    }
  };
  m_scheduler.after(m_captureTimeoutMs, [expire] { (*expire)(); }, this);
}

void DisplayCaptureEngine::saveImages(const QList<QPair<DisplayInfo, QImage>>& images, const QString& directory,
                                      ImageFormat format, double quality,
                                      std::function<void(const MultiDisplayImageSaveOutcome&)> completion) {
  m_isSaving = true;
  emit stateChanged();
  const QString stamp = Iso8601::format(QDateTime::currentDateTimeUtc());
  QList<DisplayInfo> displays;
  for (const auto& p : images) displays.append(p.first);
  displays = sortedInCaptureOrder(displays);
  const QList<DisplayInfo> available = m_availableDisplays();  // read once, on the main thread
  QHash<quint32, QImage> byID;
  for (const auto& p : images) byID.insert(p.first.displayID, p.second);

  auto save = m_save;
  QPointer<DisplayCaptureEngine> self(this);
  Scheduler* scheduler = &m_scheduler;
  // Not on the shared pool: a picture's conversion hands its slices to that pool, and on a single
  // processor its one thread would be this one, waiting for the writers below for ever.
  PendingSaves::start([=] {
    // One writer per display, concurrently; the results are checked in capture order.
    QList<QString> written(displays.size());
    QList<int> errorNumbers(displays.size(), 0);
    // Each file is listed only once the whole set is written: a quit that lets go of the set
    // meanwhile removes those already in place, as it says the screenshot was not saved.
    QList<PendingSaves::Token> awaitingListing(displays.size());
    QThreadPool pool;
    for (int i = 0; i < displays.size(); ++i) {
      pool.start([&, i] {
        // Its encoding counts as a save's work: a quit waits for it while it advances.
        const PendingSaves::WorkingHere working;
        const DisplayInfo& display = displays[i];
        const QString name = displayScreenshotFileName(display, stamp, format.fileExtension(), available);
        QString error;
        const QString path =
            save(byID.value(display.displayID), QDir(directory).filePath(name), format, 100, quality, &error,
                 &errorNumbers[i]);
        if (!path.isEmpty() && !(awaitingListing[i] = PendingSaves::removedIfLetGo(path)))
          error = QStringLiteral("Quillora quit before the file was saved.");
        if (path.isEmpty() || !awaitingListing[i]) {
          qlog(QStringLiteral("❌ Failed to save ") + display.intelligentName + QStringLiteral(": ") + error);
        } else {
          qlog(QStringLiteral("✅ Saved ") + display.intelligentName + QStringLiteral(" to ") + QFileInfo(path).fileName());
          written[i] = path;
        }
      });
    }
    pool.waitForDone();
    MultiDisplayImageSaveOutcome outcome;
    for (int i = 0; i < displays.size(); ++i) {
      // Only the file this save wrote counts: a file already at the expected name belongs to an
      // earlier capture and is never claimed as this one.
      if (!written[i].isEmpty() && isNonEmptyFile((written[i]))) {
        outcome.savedURLs.append({displays[i], written[i]});
      } else {
        outcome.hasMissingFilesOnDisk = true;
        outcome.missingDisplays.append(displays[i]);
        if (outcome.errorNumber == 0) outcome.errorNumber = errorNumbers[i];
      }
    }
    scheduler->async([self, outcome, completion, awaitingListing] {
      if (self) {
        self->m_isSaving = false;
        emit self->stateChanged();
      }
      // Let go of by the quit, which said it was not saved (and removed what was in place).
      if (PendingSaves::leavingUnfinished()) {
        qlog(QStringLiteral("🛑 DisplayCaptureEngine: the quit let go of this set of screenshots; nothing of it is listed"));
        return;
      }
      completion(outcome);
    });
  });
}
