#include "tools/conversion/views/recent_capture_screenshot_convert_sheet.h"

#include "platform/foundation/subsystem_diagnostics_buffer.h"
#include "guide_windows/model/guide_window_id.h"
#include "history_windows/capture_history_sheet_parts.h"
#include "ui/controls/views/compact_info_panel.h"
#include "tools/conversion/capture_history_image_conversion.h"
#include "ui/theme/views/themed_buttons.h"
#include "history/web_capture_history_store.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

RecentCaptureScreenshotConvertSheet::Wording screenshotConvertWording() {
  RecentCaptureScreenshotConvertSheet::Wording wording;
  wording.windowID = GuideWindowID::captureConvertScreenshot;
  wording.aboutIcon = QStringLiteral("photo");
  wording.about = QStringLiteral(
      "Output is saved in the \u201CQuillora Converted\u201D folder. New screenshots can use PNG, JPEG, TIFF, HEIC, "
      "AVIF (.avif), or WebP (.webp); this sheet can also write BMP when available on this computer.");
  wording.untrackedMessage = QStringLiteral("This file is no longer tracked as a Quillora screenshot in capture history.");
  wording.diagnosticsDetail = QStringLiteral("single screenshot convert sheet format=");
  wording.diagnosticsSubsystem = QStringLiteral("single.convert");
  wording.successEnd = QStringLiteral("single convert success");
  wording.failureEnd = QStringLiteral("single convert failed");
  return wording;
}

}  // namespace

RecentCaptureScreenshotConvertSheet::RecentCaptureScreenshotConvertSheet(const LogManager::LogEvent& event,
                                                                         const QColor& accentColor,
                                                                         RecentCaptureConvertSheetServices services,
                                                                         QWidget* parent)
    : RecentCaptureScreenshotConvertSheet(CaptureHistorySheetSubject::forRecord(event, services.logManager()),
                                          accentColor, screenshotConvertWording(), services, parent) {}

RecentCaptureScreenshotConvertSheet::RecentCaptureScreenshotConvertSheet(CaptureHistorySheetSubject subject,
                                                                         const QColor& accentColor, Wording wording,
                                                                         RecentCaptureConvertSheetServices services,
                                                                         QWidget* parent)
    : QWidget(parent),
      m_subject(std::move(subject)),
      m_accent(accentColor),
      m_wording(std::move(wording)),
      m_services(std::move(services)) {
  using namespace CaptureHistorySheetParts;
  setObjectName(QStringLiteral("recentCaptureScreenshotConvertSheet"));
  QVBoxLayout* column = makeSheetColumn(this);

  auto* about = new CompactInfoPanel(QStringLiteral("About"), m_wording.aboutIcon, m_accent, nullptr, this);
  about->contentLayout()->addWidget(aboutText(m_wording.about, about));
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
  output->contentLayout()->addWidget(captionLabel(QStringLiteral("Format"), true, output));
  m_picker = new QComboBox(output);
  m_picker->setObjectName(QStringLiteral("convertFormatPicker"));
  m_picker->setAccessibleName(QStringLiteral("Format"));
  connect(m_picker, &QComboBox::activated, this, [this](int index) {
    if (const auto format = ImageFormat::fromRawValue(m_picker->itemData(index).toString())) m_format = *format;
  });
  output->contentLayout()->addWidget(m_picker);
  output->contentLayout()->addWidget(captionLabel(QStringLiteral("Base name for the new file"), true, output));
  m_field = new QLineEdit(output);
  m_field->setObjectName(QStringLiteral("convertNameField"));
  m_field->setPlaceholderText(QStringLiteral("Name (without extension)"));
  output->contentLayout()->addWidget(m_field);
  m_busy = new QProgressBar(output);
  m_busy->setRange(0, 0);
  m_busy->setTextVisible(false);
  output->contentLayout()->addWidget(m_busy);
  column->addWidget(output);

  auto* action = new QVBoxLayout;
  action->setSpacing(10);
  m_error = CaptureHistorySheetParts::errorLabel(this);
  action->addWidget(m_error);
  m_button = CaptureHistorySheetParts::makeMainButton(
      this, QStringLiteral("Convert"), QStringLiteral("convertButton"), m_accent, [this] { return canConvert(); }, [this] { convert(); });
  action->addWidget(m_button);
  column->addLayout(action);

  refresh();
}

std::optional<QString> RecentCaptureScreenshotConvertSheet::resolvedSource() const {
  return m_subject.file();
}

void RecentCaptureScreenshotConvertSheet::setFormat(ImageFormat format) {
  m_format = format;
  const int index = m_picker->findData(format.rawValue());
  if (index >= 0) m_picker->setCurrentIndex(index);
}

void RecentCaptureScreenshotConvertSheet::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (event->spontaneous()) return;
  if (const std::optional<QString> source = resolvedSource()) m_field->setText(QFileInfo(*source).completeBaseName());
  // The formats this computer can write now; the choice stays when it is still among them.
  const QList<ImageFormat> formats = ImageFormat::availableFormats();
  m_picker->clear();
  for (ImageFormat format : formats) m_picker->addItem(format.displayName(), format.rawValue());
  if (!formats.contains(m_format)) m_format = formats.isEmpty() ? ImageFormat(ImageFormat::png) : formats.first();
  setFormat(m_format);
}

bool RecentCaptureScreenshotConvertSheet::canConvert() const {
  if (m_isWorking) return false;
  const std::optional<QString> source = resolvedSource();
  return source && isImageConversionSourceAllowed(
                       *source, allowedImageConversionSources(m_services.logManager(), WebCaptureHistoryStore::installed()));
}

void RecentCaptureScreenshotConvertSheet::convert() {
  const std::optional<QString> source = resolvedSource();
  if (!source || m_isWorking) return;
  const QSet<QString> allowed =
      allowedImageConversionSources(m_services.logManager(), WebCaptureHistoryStore::installed());
  if (!isImageConversionSourceAllowed(*source, allowed)) {
    m_errorMessage = m_wording.untrackedMessage;
    refresh();
    return;
  }
  const QString outputRoot = m_services.outputDirectory();
  const QString name = m_field->text().trimmed();
  m_errorMessage.reset();
  m_isWorking = true;
  refresh();

  SubsystemDiagnosticsBuffer::beginConverterSession(m_wording.diagnosticsDetail + m_format.displayName());
  CaptureHistoryImageConversionRequest request;
  request.source = *source;
  request.format = m_format;
  if (!name.isEmpty()) request.preferredBaseName = name;
  request.outputFolder = outputRoot;
  request.route = HostCaptureHistoryImageDiagnosticsRoute::singleFileSheet;
  request.allowedSources = allowed;
  QPointer<RecentCaptureScreenshotConvertSheet> self(this);
  const QString sourcePath = *source;
  const Wording wording = m_wording;
  convertCaptureHistoryImage(request, nullptr, [self, sourcePath, wording](const CaptureHistoryImageConversionResult& result) {
    SubsystemDiagnosticsBuffer& buffer = SubsystemDiagnosticsBuffer::singleFileConverter();
    if (result.ok()) {
      if (buffer.isSessionActive()) SubsystemDiagnosticsBuffer::endConverterSession(wording.successEnd);
      if (!self) return;
      self->m_isWorking = false;
      self->refresh();
      const QString written = *result.path;
      const auto reveal = self->m_services.reveal;
      CaptureHistorySheetParts::closeGuideWindow(wording.windowID, [reveal, written] {
        if (reveal) reveal({QUrl::fromLocalFile(written)});
      });
      return;
    }
    const QString text = result.errorDescription;
    buffer.append(SubsystemDiagnosticsBuffer::Level::error, wording.diagnosticsSubsystem,
                  QStringLiteral("Convert failed"), sourcePath + QLatin1Char('\n') + text);
    if (buffer.isSessionActive()) SubsystemDiagnosticsBuffer::endConverterSession(wording.failureEnd);
    if (!self) return;
    self->m_isWorking = false;
    self->m_errorMessage = text;
    self->refresh();
  });
}

void RecentCaptureScreenshotConvertSheet::refresh() {
  const bool resolves = resolvedSource().has_value();
  m_picker->setEnabled(!m_isWorking && resolves);
  m_field->setEnabled(!m_isWorking && resolves);
  m_busy->setVisible(m_isWorking);
  CaptureHistorySheetParts::showError(m_error, m_errorMessage);
  m_button->setText(m_isWorking ? QStringLiteral("Converting\u2026") : QStringLiteral("Convert"));
  m_button->setEnabled(canConvert());
}
