#include "tools/conversion/views/recent_capture_recording_convert_sheet.h"

#include "notifications/capture_save_completion_feedback.h"
#include "platform/foundation/subsystem_diagnostics_buffer.h"
#include "guide_windows/model/guide_window_id.h"
#include "history_windows/capture_history_sheet_parts.h"
#include "settings/store/recording_output_directory_access.h"
#include "ui/controls/views/compact_info_panel.h"
#include "tools/conversion/capture_history_image_conversion.h"
#include "tools/conversion/video_format_conversion_export.h"
#include "ui/theme/views/themed_buttons.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>

RecentCaptureConvertSheetServices RecentCaptureConvertSheetServices::standard() {
  RecentCaptureConvertSheetServices services;
  services.logManager = []() -> LogManager& { return LogManager::shared(); };
  services.outputDirectory = [] { return RecordingOutputDirectoryAccess::resolvedOutputDirectoryURL(); };
  services.reveal = [](const QList<QUrl>& files) { CaptureSaveCompletionFeedback::revealSavedFiles(files); };
  return services;
}

RecentCaptureRecordingConvertSheet::RecentCaptureRecordingConvertSheet(const LogManager::LogEvent& event,
                                                                       const QColor& accentColor,
                                                                       RecentCaptureConvertSheetServices services,
                                                                       QWidget* parent)
    : QWidget(parent), m_event(event), m_accent(accentColor), m_services(std::move(services)) {
  using namespace CaptureHistorySheetParts;
  setObjectName(QStringLiteral("recentCaptureRecordingConvertSheet"));
  QVBoxLayout* column = makeSheetColumn(this);

  auto* about = new CompactInfoPanel(QStringLiteral("About"), QStringLiteral("film"), m_accent, nullptr, this);
  about->contentLayout()->addWidget(
      aboutText(QStringLiteral("Output is saved in the \u201CQuillora Converted\u201D folder inside your save location. "
                               "Conversion uses FFmpeg."),
                about));
  column->addWidget(about);

  const std::optional<QString> source = resolvedSource();
  auto* sourcePanel = new CompactInfoPanel(QStringLiteral("Source file"), QStringLiteral("doc"), m_accent, nullptr, this);
  if (source) {
    sourcePanel->contentLayout()->addWidget(fileNameLabel(QFileInfo(*source).fileName(), sourcePanel));
  } else {
    sourcePanel->contentLayout()->addWidget(subheadlineLabel(QStringLiteral("File could not be found."), sourcePanel));
  }
  column->addWidget(sourcePanel);

  auto* output =
      new CompactInfoPanel(QStringLiteral("Output"), QStringLiteral("square.and.arrow.down"), m_accent, nullptr, this);
  output->contentLayout()->addWidget(captionLabel(QStringLiteral("Base name for the new file"), true, output));
  m_field = new QLineEdit(output);
  m_field->setObjectName(QStringLiteral("convertNameField"));
  m_field->setPlaceholderText(QStringLiteral("Name (without extension)"));
  output->contentLayout()->addWidget(m_field);
  m_progressBar = new QProgressBar(output);
  m_progressBar->setObjectName(QStringLiteral("convertProgress"));
  m_progressBar->setRange(0, 1000);
  m_progressBar->setTextVisible(false);
  output->contentLayout()->addWidget(m_progressBar);
  column->addWidget(output);

  auto* action = new QVBoxLayout;
  action->setSpacing(10);
  m_error = CaptureHistorySheetParts::errorLabel(this);
  action->addWidget(m_error);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(12);
  m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
  m_cancel->setObjectName(QStringLiteral("convertCancelButton"));
  connect(m_cancel, &QPushButton::clicked, this, &RecentCaptureRecordingConvertSheet::cancel);
  buttons->addWidget(m_cancel);
  m_button = CaptureHistorySheetParts::makeMainButton(
      this, QStringLiteral("Convert"), QStringLiteral("convertButton"), m_accent, [this] { return canConvert(); }, [this] { convert(); });
  buttons->addWidget(m_button, 1);
  action->addLayout(buttons);
  column->addLayout(action);

  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setContext(Qt::WindowShortcut);
  connect(escape, &QShortcut::activated, this, &RecentCaptureRecordingConvertSheet::cancel);
  refresh();
}

RecentCaptureRecordingConvertSheet::~RecentCaptureRecordingConvertSheet() {
  // A window closed during the export stops it; nothing is left behind.
  if (m_isWorking) {
    m_userCancelled->store(true);
    SubsystemDiagnosticsBuffer::singleFileConverter().append(SubsystemDiagnosticsBuffer::Level::info,
                                                             QStringLiteral("single.recording"),
                                                             QStringLiteral("Cancelled"), m_event.filePath());
    if (SubsystemDiagnosticsBuffer::singleFileConverter().isSessionActive())
      SubsystemDiagnosticsBuffer::endConverterSession(QStringLiteral("single recording convert sheet ended"));
  }
}

std::optional<QString> RecentCaptureRecordingConvertSheet::resolvedSource() const {
  return m_services.logManager().resolvedFileURL(m_event);
}

void RecentCaptureRecordingConvertSheet::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (event->spontaneous()) return;
  if (const std::optional<QString> source = resolvedSource()) m_field->setText(QFileInfo(*source).completeBaseName());
}

bool RecentCaptureRecordingConvertSheet::canConvert() const {
  if (m_isWorking) return false;
  const std::optional<QString> source = resolvedSource();
  return source && isVideoConversionSourceAllowed(*source, allowedVideoConversionSources(m_services.logManager()));
}

void RecentCaptureRecordingConvertSheet::cancel() {
  m_userCancelled->store(true);
  if (!m_isWorking) dismissSheet();
}

void RecentCaptureRecordingConvertSheet::dismissSheet(const std::function<void()>& then) {
  CaptureHistorySheetParts::closeGuideWindow(GuideWindowID::captureConvertRecording, then);
}

void RecentCaptureRecordingConvertSheet::convert() {
  const std::optional<QString> source = resolvedSource();
  if (!source || m_isWorking) return;
  if (!isVideoConversionSourceAllowed(*source, allowedVideoConversionSources(m_services.logManager()))) {
    m_errorMessage = QStringLiteral("This file is no longer tracked as a Quillora recording in capture history.");
    refresh();
    return;
  }
  const QString outputFolder =
      QDir(m_services.outputDirectory()).filePath(QString::fromLatin1(CaptureHistoryImageConversion::kConvertedFolderName));
  const QString name = m_field->text().trimmed();
  m_errorMessage.reset();
  m_isWorking = true;
  m_userCancelled = std::make_shared<std::atomic_bool>(false);
  m_progress = 0;
  refresh();

  SubsystemDiagnosticsBuffer* buffer = &SubsystemDiagnosticsBuffer::singleFileConverter();
  SubsystemDiagnosticsBuffer::beginConverterSession(QStringLiteral("single recording MP4 from recent captures"));
  const QString sourcePath = *source;
  QPointer<RecentCaptureRecordingConvertSheet> self(this);
  const auto fail = [self, sourcePath, buffer](const QString& text) {
    buffer->append(SubsystemDiagnosticsBuffer::Level::error, QStringLiteral("single.recording"),
                  QStringLiteral("Export failed"), sourcePath + QLatin1Char('\n') + text);
    if (self) {
      self->m_isWorking = false;
      self->m_errorMessage = text;
      self->refresh();
    }
  };
  const auto endSession = [buffer] {
    if (buffer->isSessionActive())
      SubsystemDiagnosticsBuffer::endConverterSession(QStringLiteral("single recording convert sheet ended"));
  };

  if (!QDir().mkpath(outputFolder)) {
    fail(CaptureHistoryImageConversionError::description(CaptureHistoryImageConversionError::Kind::outputFolderFailed));
    endSession();
    return;
  }

  VideoFormatConversionExportRequest request;
  request.source = sourcePath;
  request.outputDirectory = outputFolder;
  request.outputContainer = QStringLiteral("mp4");
  if (!name.isEmpty()) request.preferredBaseName = name;
  request.policy = VideoFormatConversionTranscodingPolicy::allowReencode;
  request.onProgress = [self](float fraction) {
    if (!self) return;
    self->m_progress = double(fraction);
    self->refresh();
  };
  const std::shared_ptr<std::atomic_bool> cancelled = m_userCancelled;
  request.isCancelled = [cancelled] { return cancelled->load(); };
  exportVideoFormatConversion(request, this, [self, sourcePath, fail, endSession, buffer](
                                                 const VideoFormatConversionExportResult& result) {
    if (!self) return;
    if (result.ok()) {
      buffer->append(SubsystemDiagnosticsBuffer::Level::info, QStringLiteral("single.recording"),
                    QStringLiteral("Exported MP4"), *result.path);
      self->m_isWorking = false;
      self->m_progress = 1.0;
      self->refresh();
      const QString written = *result.path;
      const auto reveal = self->m_services.reveal;
      self->dismissSheet([reveal, written] {
        if (reveal) reveal({QUrl::fromLocalFile(written)});
      });
    } else if (result.error && result.error->kind == VideoFormatConversionExportError::Kind::cancelled) {
      buffer->append(SubsystemDiagnosticsBuffer::Level::info, QStringLiteral("single.recording"),
                    QStringLiteral("Cancelled"), sourcePath);
      self->m_isWorking = false;
      self->refresh();
      self->dismissSheet();
    } else {
      fail(result.error ? result.error->description() : QStringLiteral("Unknown failure"));
    }
    endSession();
  });
}

void RecentCaptureRecordingConvertSheet::refresh() {
  const bool resolves = resolvedSource().has_value();
  m_field->setEnabled(!m_isWorking && resolves);
  m_progressBar->setVisible(m_isWorking);
  m_progressBar->setValue(qRound(m_progress * 1000));
  CaptureHistorySheetParts::showError(m_error, m_errorMessage);
  m_button->setText(m_isWorking ? QStringLiteral("Converting\u2026") : QStringLiteral("Convert"));
  m_button->setEnabled(canConvert());
}
