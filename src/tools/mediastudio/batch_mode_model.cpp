#include "tools/mediastudio/batch_mode_model.h"

#include "capture/screenshot/window_selection_eligibility.h"
#include "platform/foundation/subsystem_diagnostics_buffer.h"
#include "guide_windows/guide_window_contexts.h"
#include "history/log_manager.h"
#include "platform/desktop/file_manager_reveal.h"
#include "platform/foundation/process_runner.h"
#include "platform/foundation/scheduler.h"
#include "settings/store/recording_output_directory_access.h"
#include "tools/conversion/capture_history_image_conversion.h"
#include "tools/mediastudio/media_studio_session.h"
#include "history/web_capture_history_store.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QVector>

#include <algorithm>
#include <array>

namespace {
const QString kBatchThrottleKey = QStringLiteral("batchConverter");
}  // namespace

// One run: what it converts and what has come back. Shared with the pool's jobs, which hold it
// past the model's end only to see that they were cancelled.
struct BatchModeModel::Run {
  std::shared_ptr<ProcessCancelToken> cancelToken = std::make_shared<ProcessCancelToken>();
  QSet<QString> snapshotIDs;
  int total = 0;
  int done = 0;
  int converted = 0;
  QVector<QString> errorLines;  // by queue index; empty for an item without error
  QString resultFolder;
  bool cancelled = false;
};

BatchModeModel::BatchModeModel(Collaborators collaborators, QObject* parent)
    : QObject(parent),
      m_collaborators(std::move(collaborators)),
      m_session(m_collaborators.session ? *m_collaborators.session : MediaStudioSession::shared()),
      m_logManager(m_collaborators.logManager ? *m_collaborators.logManager : LogManager::shared()),
      m_pool(std::make_unique<QThreadPool>()) {
  m_pool->setMaxThreadCount(m_collaborators.workerCount > 0 ? m_collaborators.workerCount
                                                            : std::max(1, QThread::idealThreadCount()));
  connect(&m_session, &MediaStudioSession::pendingHistoryItemsChanged, this,
          &BatchModeModel::consumePendingHistoryItems);
}

BatchModeModel::~BatchModeModel() {
  // Running encoders are ended by their PID; the pool's destructor then waits for its threads.
  if (m_run) m_run->cancelToken->cancel();
  m_pool->clear();
}

WebCaptureHistoryStore* BatchModeModel::webStore() const {
  return m_collaborators.webStore ? m_collaborators.webStore() : WebCaptureHistoryStore::installed();
}

QList<ImageFormat> BatchModeModel::writableFormats() const {
  return m_collaborators.writableFormats ? m_collaborators.writableFormats() : ImageFormat::availableFormats();
}

void BatchModeModel::setOutputFormat(ImageFormat format) {
  if (isWorking() || format == m_outputFormat) return;
  m_outputFormat = format;
  emit stateChanged();
}

QUuid BatchModeModel::queueItemUUID(const QString& id) {
  std::array<uchar, 16> bytes{};
  const QByteArray utf8 = id.toUtf8();
  for (int i = 0; i < utf8.size(); ++i) bytes[size_t(i % 16)] ^= uchar(utf8[i]);
  return QUuid::fromRfc4122(QByteArray(reinterpret_cast<const char*>(bytes.data()), 16));
}

QString BatchModeModel::formatLabel(ImageFormat format) {
  switch (format) {
    case ImageFormat::png: return QStringLiteral("PNG (Lossless)");
    case ImageFormat::jpeg: return QStringLiteral("JPEG (Compressed)");
    case ImageFormat::tiff: return QStringLiteral("TIFF (High Quality)");
    case ImageFormat::heic: return QStringLiteral("HEIC (High Efficiency)");
    case ImageFormat::bmp: return QStringLiteral("BMP (Uncompressed)");
    case ImageFormat::webp: return QStringLiteral("WebP (Efficient)");
    case ImageFormat::avif: return QStringLiteral("AVIF (AV1 Image)");
  }
  return {};
}

QList<BatchQueueDisplayItem> BatchModeModel::queueDisplayItems() const {
  QList<BatchQueueDisplayItem> items;
  WebCaptureHistoryStore* web = webStore();
  for (const CaptureHistoryItem& item : m_queue)
    items << BatchQueueDisplayItem{queueItemUUID(item.id()), item.displayName(m_logManager, web), item.formattedDate(web)};
  return items;
}

std::optional<CaptureHistoryItem> BatchModeModel::queuedItem(const QUuid& rowID) const {
  for (const CaptureHistoryItem& item : m_queue)
    if (queueItemUUID(item.id()) == rowID) return item;
  return std::nullopt;
}

void BatchModeModel::removeQueuedItem(const QUuid& rowID) {
  const qsizetype removed =
      m_queue.removeIf([&](const CaptureHistoryItem& item) { return queueItemUUID(item.id()) == rowID; });
  if (removed > 0) emit queueChanged();
}

void BatchModeModel::openHistoryPicker() {
  BatchCaptureHistoryPickerContext context;
  context.kind = BatchCaptureHistoryPickerContext::Kind::images;
  for (const CaptureHistoryItem& item : m_queue) context.alreadyQueuedIDs.insert(item.id());
  QPointer<BatchModeModel> self(this);
  context.onAdd = [self](const QList<CaptureHistoryItem>& items) {
    if (self) self->appendPickedItems(items);
  };
  if (m_collaborators.openPicker) m_collaborators.openPicker(context);
}

void BatchModeModel::appendPickedItems(const QList<CaptureHistoryItem>& items) {
  QSet<QString> ids;
  for (const CaptureHistoryItem& item : m_queue) ids.insert(item.id());
  bool changed = false;
  for (const CaptureHistoryItem& item : items) {
    if (ids.contains(item.id())) continue;
    ids.insert(item.id());
    m_queue << item;
    changed = true;
  }
  if (changed) emit queueChanged();
}

void BatchModeModel::consumePendingHistoryItems() {
  const QList<CaptureHistoryItem> taken = m_session.takePendingHistoryItems();
  if (taken.isEmpty()) return;
  QList<CaptureHistoryItem> images;
  for (const CaptureHistoryItem& item : taken)
    if (item.kind() != CaptureHistoryItem::Kind::recording) images << item;
  appendPickedItems(images);
}

void BatchModeModel::ensureWritableFormat() {
  const QList<ImageFormat> writable = writableFormats();
  if (!writable.contains(m_outputFormat)) {
    m_outputFormat = writable.isEmpty() ? ImageFormat(ImageFormat::png) : writable.first();
    emit stateChanged();
  }
  consumePendingHistoryItems();
}

void BatchModeModel::runBatch() {
  if (isWorking() || m_queue.isEmpty()) return;
  const QString saveLocation = m_collaborators.outputFolder ? m_collaborators.outputFolder()
                                                            : RecordingOutputDirectoryAccess::resolvedOutputDirectoryURL();
  const QList<CaptureHistoryItem> snapshot = m_queue;
  const ImageFormat format = m_outputFormat;
  auto run = std::make_shared<Run>();
  run->total = int(snapshot.size());
  run->errorLines.resize(run->total);
  run->resultFolder = CaptureHistoryImageConversion::convertedFolder(saveLocation);
  for (const CaptureHistoryItem& item : snapshot) run->snapshotIDs.insert(item.id());
  m_run = run;
  m_banner.reset();
  WindowSelectionEligibility::throttleClear(kBatchThrottleKey);
  m_progress = 0;
  m_statusText.clear();
  emit stateChanged();

  SubsystemDiagnosticsBuffer::beginMediaStudioBatchSession(
      QStringLiteral("batch images count=%1 format=%2").arg(run->total).arg(formatLabel(format)));

  WebCaptureHistoryStore* web = webStore();
  const QSet<QString> allowed = allowedImageConversionSources(m_logManager, web);
  QList<std::pair<int, QString>> refused;
  QPointer<BatchModeModel> self(this);
  for (int index = 0; index < run->total; ++index) {
    const CaptureHistoryItem& item = snapshot[index];
    const QString name = item.displayName(m_logManager, web);
    const std::optional<QString> path = item.resolvedFilePath(m_logManager, web);
    if (!path) {
      refused << std::pair{index, name + QStringLiteral(": file not found")};
      continue;
    }
    if (!isImageConversionSourceAllowed(*path, allowed)) {
      refused << std::pair{index, name + QStringLiteral(": not in capture history")};
      continue;
    }
    CaptureHistoryImageConversionRequest request{*path, format, std::nullopt, saveLocation,
                                                 HostCaptureHistoryImageDiagnosticsRoute::batchWindow, allowed,
                                                 run->cancelToken};
    m_pool->start([self, run, index, name, request] {
      // Cancel stops the hand-out: items not yet started are skipped.
      CaptureHistoryImageConversionResult result;
      if (run->cancelToken->isCancelled()) result.cancelled = true;
      else result = CaptureHistoryImageConversion::convert(request);
      const QString line = result.ok() || result.cancelled ? QString() : name + QStringLiteral(": ") + result.errorDescription;
      const bool converted = result.ok();
      Scheduler::main().async([self, run, index, line, converted] {
        if (self && self->m_run == run) self->itemFinished(index, line, converted);
      });
    });
  }
  for (const auto& [index, line] : refused) itemFinished(index, line, false);
}

void BatchModeModel::itemFinished(int index, const QString& errorLine, bool converted) {
  Run& run = *m_run;
  run.errorLines[index] = errorLine;
  ++run.done;
  if (converted) ++run.converted;
  updateProgress(run.done, run.total, false);
  if (run.done == run.total) finishRun();
}

void BatchModeModel::updateProgress(int done, int total, bool forced) {
  if (!forced && !WindowSelectionEligibility::throttleAllows(kBatchThrottleKey, 0.1)) return;
  m_progress = total < 1 ? 0.0 : double(done) / double(total);
  m_statusText = QStringLiteral("Processed %1 of %2").arg(done).arg(total);
  emit stateChanged();
}

void BatchModeModel::cancelRun() {
  if (!m_run || m_run->cancelled) return;
  m_run->cancelled = true;
  m_run->cancelToken->cancel();
}

void BatchModeModel::finishRun() {
  const std::shared_ptr<Run> run = std::move(m_run);
  m_run.reset();
  updateProgress(run->done, run->total, true);
  QStringList lines;
  for (const QString& line : run->errorLines)
    if (!line.isEmpty()) lines << line;
  if (SubsystemDiagnosticsBuffer::mediaStudioBatch().isSessionActive()) {
    const QString detail = run->cancelled       ? QStringLiteral("batch images cancelled")
                           : lines.isEmpty()   ? QStringLiteral("batch images success")
                                               : QStringLiteral("batch images with errors");
    SubsystemDiagnosticsBuffer::endMediaStudioBatchSession(detail);
  }
  BatchCompletionBanner banner;
  if (run->cancelled) {
    banner.kind = BatchCompletionBanner::Kind::warning;
    banner.title = QStringLiteral("Conversion cancelled");
    banner.message = QStringLiteral("Converted %1 of %2.").arg(run->converted).arg(run->total);
  } else if (!lines.isEmpty()) {
    banner.kind = BatchCompletionBanner::Kind::warning;
    banner.title = QStringLiteral("Conversion finished with errors");
    banner.message = lines.join(QLatin1Char('\n'));
  } else {
    banner.kind = BatchCompletionBanner::Kind::success;
    banner.title = QStringLiteral("Conversion complete");
    banner.message = QStringLiteral("Saved %1 file(s) into \u201C%2\u201D.")
                         .arg(run->total)
                         .arg(QString::fromLatin1(CaptureHistoryImageConversion::kConvertedFolderName));
    banner.actionTitle = QStringLiteral("Show in File Manager");
    QPointer<BatchModeModel> self(this);
    const QString folder = run->resultFolder;
    banner.action = [self, folder] {
      if (self) self->revealOutputFolder(folder);
    };
    // Only what this run converted leaves the queue: captures handed over meanwhile stay.
    const qsizetype removed =
        m_queue.removeIf([&](const CaptureHistoryItem& item) { return run->snapshotIDs.contains(item.id()); });
    if (removed > 0) emit queueChanged();
  }
  m_banner = banner;
  emit stateChanged();
}

void BatchModeModel::revealOutputFolder(const QString& folder) {
  QPointer<BatchModeModel> self(this);
  const auto done = [self, folder](bool shown) {
    // Nothing on screen would otherwise answer the press: the banner says where the files are.
    if (shown || !self || !self->m_banner) return;
    self->m_banner->message = QStringLiteral("No file manager could show \u201C%1\u201D. It is in %2.")
                                  .arg(QFileInfo(folder).fileName(), QDir::toNativeSeparators(QFileInfo(folder).absolutePath()));
    emit self->stateChanged();
  };
  if (m_collaborators.reveal) m_collaborators.reveal(folder, done);
  else
    FileManagerReveal::showItems({folder}, [done](FileManagerReveal::Outcome outcome) {
      done(outcome != FileManagerReveal::Outcome::failed);
    });
}
