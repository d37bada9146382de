#pragma once

#include "capture/screenshot/image_format.h"
#include "history/capture_history_item.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

class LogManager;
class MediaStudioSession;
class QThreadPool;
class WebCaptureHistoryStore;
struct BatchCaptureHistoryPickerContext;

// The result of the last run, shown under the controls.
struct BatchCompletionBanner {
  enum class Kind { success, warning, error };
  Kind kind = Kind::success;
  QString title;
  std::optional<QString> message;
  std::optional<QString> actionTitle;
  std::function<void()> action;
};

// One row of the queue as the queue panel shows it.
struct BatchQueueDisplayItem {
  QUuid id;  // queueItemUUID of the item's id
  QString title;
  QString subtitle;
};

// The batch converter behind BatchModeView, without widgets: the queue of captured images, the
// output format and a run that converts the queue into "Quillora Converted" on a pool of worker
// threads (results keep queue order), with progress, per-item errors, cancel and the banner.
// Interface thread only; conversions run on the pool.
class BatchModeModel : public QObject {
  Q_OBJECT
 public:
  struct Collaborators {
    MediaStudioSession* session = nullptr;  // null: MediaStudioSession::shared()
    LogManager* logManager = nullptr;       // null: LogManager::shared()
    std::function<WebCaptureHistoryStore*()> webStore;  // empty: the installed store
    std::function<QString()> outputFolder;              // empty: the save location
    std::function<QList<ImageFormat>()> writableFormats;  // empty: ImageFormat::availableFormats
    // Opens the history picker with its context (the view installs the guide window's).
    std::function<void(const BatchCaptureHistoryPickerContext&)> openPicker;
    // Shows the folder, then says how it went; empty: the file manager (FileManagerReveal).
    std::function<void(const QString& folder, std::function<void(bool shown)> done)> reveal;
    int workerCount = 0;                               // 0: QThread::idealThreadCount()
  };

  explicit BatchModeModel(Collaborators collaborators, QObject* parent = nullptr);
  ~BatchModeModel() override;

  const QList<CaptureHistoryItem>& imageQueue() const { return m_queue; }
  ImageFormat outputFormat() const { return m_outputFormat; }
  void setOutputFormat(ImageFormat format);
  bool isWorking() const { return m_run != nullptr; }
  double progress() const { return m_progress; }
  QString statusText() const { return m_statusText; }
  const std::optional<BatchCompletionBanner>& completionBanner() const { return m_banner; }
  QList<ImageFormat> writableFormats() const;

  QList<BatchQueueDisplayItem> queueDisplayItems() const;
  // The item behind a row, when it is still queued.
  std::optional<CaptureHistoryItem> queuedItem(const QUuid& rowID) const;
  void removeQueuedItem(const QUuid& rowID);
  void openHistoryPicker();
  void appendPickedItems(const QList<CaptureHistoryItem>& items);
  void consumePendingHistoryItems();
  void ensureWritableFormat();
  void runBatch();
  // Stops handing out items and ends the encoders that are running; the queue stays.
  void cancelRun();
  void revealOutputFolder(const QString& folder);

  // A UUID made from the id's UTF-8 bytes, each exclusive-ored into byte (index mod 16).
  static QUuid queueItemUUID(const QString& id);
  static QString formatLabel(ImageFormat format);

 signals:
  void queueChanged();
  void stateChanged();  // format, working, progress, status or banner

 private:
  struct Run;
  void itemFinished(int index, const QString& errorLine, bool converted);
  void updateProgress(int done, int total, bool forced);
  void finishRun();
  WebCaptureHistoryStore* webStore() const;

  Collaborators m_collaborators;
  MediaStudioSession& m_session;
  LogManager& m_logManager;
  std::unique_ptr<QThreadPool> m_pool;
  QList<CaptureHistoryItem> m_queue;
  ImageFormat m_outputFormat = ImageFormat::png;
  double m_progress = 0;
  QString m_statusText;
  std::optional<BatchCompletionBanner> m_banner;
  std::shared_ptr<Run> m_run;
};
