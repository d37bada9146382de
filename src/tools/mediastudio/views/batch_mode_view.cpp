#include "tools/mediastudio/views/batch_mode_view.h"

#include "colour_vision/colour_vision_mapping.h"
#include "guide_windows/guide_window_session.h"
#include "guide_windows/views/guide_window_controller.h"
#include "history/log_manager.h"
#include "history/recent_capture_thumbnails.h"
#include "settings/store/system_colors.h"
#include "ui/kit/views/tools_action_bar.h"
#include "ui/kit/views/tools_completion_banner.h"
#include "ui/kit/views/tools_progress_block.h"
#include "ui/kit/views/tools_queue_panel.h"
#include "history/web_capture_history_store.h"

#include <QComboBox>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

namespace batchview_detail {

QColor teal() { return colorblindAdjustedColor(SystemColors::teal()); }

ToolsCompletionKind kitKind(BatchCompletionBanner::Kind kind) {
  switch (kind) {
    case BatchCompletionBanner::Kind::success: return ToolsCompletionKind::success;
    case BatchCompletionBanner::Kind::warning: return ToolsCompletionKind::warning;
    case BatchCompletionBanner::Kind::error: return ToolsCompletionKind::error;
  }
  return ToolsCompletionKind::warning;
}

}  // namespace batchview_detail

BatchModeModel::Collaborators BatchModeView::defaultCollaborators() {
  BatchModeModel::Collaborators collaborators;
  collaborators.openPicker = [](const BatchCaptureHistoryPickerContext& context) {
    GuideWindowController::show(GuideWindowID::batchCaptureHistoryPicker, std::nullopt, std::nullopt,
                                [context](GuideWindowSession& session) {
                                  session.setBatchCaptureHistoryPickerContext(context);
                                });
  };
  return collaborators;
}

BatchModeView::BatchModeView(BatchModeModel::Collaborators collaborators, QWidget* parent)
    : QWidget(parent), m_model(new BatchModeModel(std::move(collaborators), this)) {
  using namespace batchview_detail;
  setObjectName(QStringLiteral("batchModeView"));
  m_layout = new QVBoxLayout(this);
  m_layout->setSpacing(16);

  m_queue = new ToolsQueuePanel(
      QStringLiteral("No images queued"), QStringLiteral("Use Add images\u2026 to queue screenshots and web captures."),
      [this](const ToolsQueueItem& item) { m_model->removeQueuedItem(item.id); },
      [this](const ToolsQueueItem& row) -> QPixmap {
        const std::optional<CaptureHistoryItem> item = m_model->queuedItem(row.id);
        if (!item) return {};
        RecentCaptureThumbnailLoader& thumbnails = RecentCaptureThumbnailLoader::shared();
        const QImage image = thumbnails.image(item->id());
        if (!image.isNull()) return QPixmap::fromImage(image);
        LogManager& log = LogManager::shared();
        if (const auto path = item->resolvedFilePath(log, WebCaptureHistoryStore::installed()))
          thumbnails.request(item->id(), *path, true);
        return {};
      },
      this);
  m_layout->addWidget(m_queue);

  auto* formatRow = new QHBoxLayout();
  auto* formatLabel = new QLabel(QStringLiteral("Output format"), this);
  m_format = new QComboBox(this);
  m_format->setAccessibleName(QStringLiteral("Output format"));
  formatLabel->setBuddy(m_format);
  formatRow->addWidget(formatLabel);
  formatRow->addWidget(m_format, 1);
  m_layout->addLayout(formatRow);
  auto* caption = new QLabel(QStringLiteral("Output: Quillora Converted in your Save Location"), this);
  caption->setForegroundRole(QPalette::PlaceholderText);
  m_layout->addWidget(caption);

  ToolsProgressBlock::Fields progress;
  progress.statusTitle = QStringLiteral("Converting\u2026");
  progress.accent = teal();
  progress.onCancel = [this] { m_model->cancelRun(); };
  m_progress = new ToolsProgressBlock(progress, this);
  m_layout->addWidget(m_progress);

  m_actionBar = new ToolsActionBar(ToolsActionBar::Fields{}, this);
  m_layout->addWidget(m_actionBar);
  m_layout->addStretch(1);

  connect(m_format, &QComboBox::activated, this, [this](int index) {
    m_model->setOutputFormat(ImageFormat(ImageFormat::Value(m_format->itemData(index).toInt())));
  });
  connect(m_model, &BatchModeModel::queueChanged, this, &BatchModeView::refreshQueue);
  connect(m_model, &BatchModeModel::queueChanged, this, &BatchModeView::refreshState);
  connect(m_model, &BatchModeModel::stateChanged, this, &BatchModeView::refreshState);
  connect(&RecentCaptureThumbnailLoader::shared(), &RecentCaptureThumbnailLoader::thumbnailReady, this,
          &BatchModeView::refreshQueue);
  refreshQueue();
  refreshState();
}

void BatchModeView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (event->spontaneous()) return;
  m_model->ensureWritableFormat();
  refreshState();
}

void BatchModeView::refreshQueue() {
  QList<ToolsQueueItem> rows;
  for (const BatchQueueDisplayItem& item : m_model->queueDisplayItems())
    rows << ToolsQueueItem{item.id, item.title, item.subtitle};
  if (rows != m_queue->items()) m_queue->setItems(rows);
}

void BatchModeView::refreshState() {
  using namespace batchview_detail;
  const bool working = m_model->isWorking();
  m_format->blockSignals(true);
  m_format->clear();
  for (const ImageFormat format : m_model->writableFormats())
    m_format->addItem(BatchModeModel::formatLabel(format), int(format));
  m_format->setCurrentIndex(m_format->findData(int(m_model->outputFormat())));
  m_format->blockSignals(false);
  m_format->setEnabled(!working);

  ToolsProgressBlock::Fields progress;
  progress.progress = m_model->progress();
  progress.statusTitle = QStringLiteral("Converting\u2026");
  progress.batchStatusText = m_model->statusText();
  progress.accent = teal();
  progress.onCancel = [this] { m_model->cancelRun(); };
  m_progress->setFields(progress);
  m_progress->setVisible(working);

  ToolsActionBar::Fields bar;
  bar.chooseTitle = QStringLiteral("Add images\u2026");
  bar.runTitle = QStringLiteral("Convert all");
  bar.revealTitle = QStringLiteral("Show in File Manager");
  bar.cancelTitle = QStringLiteral("Cancel");
  bar.accent = teal();
  bar.isChooseDisabled = working;
  bar.isRunDisabled = working || m_model->imageQueue().isEmpty();
  bar.onChoose = [this] { m_model->openHistoryPicker(); };
  bar.onRun = [this] { m_model->runBatch(); };
  m_actionBar->setFields(bar);

  delete m_banner;
  m_banner = nullptr;
  if (const std::optional<BatchCompletionBanner>& banner = m_model->completionBanner()) {
    m_banner = new ToolsCompletionBanner(kitKind(banner->kind), banner->title, banner->message, banner->actionTitle,
                                         banner->action, this);
    m_layout->insertWidget(m_layout->indexOf(m_actionBar) + 1, m_banner);
  }
}
