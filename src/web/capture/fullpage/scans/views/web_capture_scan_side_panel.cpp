#include "web/capture/fullpage/scans/views/web_capture_scan_side_panel.h"

#include "web/capture/fullpage/scans/views/web_capture_scan_preview_detail.h"
#include "web/capture/fullpage/scans/web_capture_page_scan_coordinator.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace WebCaptureScanPanelDrawing {

QFont captionFont(const QFont& base, double scale, bool semibold) {
  QFont font = base;
  if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * scale);
  if (semibold) font.setWeight(QFont::DemiBold);
  return font;
}

QLabel* secondaryLabel(const QString& text, const QFont& font, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setFont(font);
  label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

// The scan fitted into 128×168 with its aspect kept, over a faint fill, corners rounded by 6.
QPixmap thumbnail(const QImage& image, qreal deviceRatio) {
  QSize fitted = image.isNull() ? QSize(WebCaptureScanSidePanel::kThumbnailMaxWidth, 40)
                                : image.size().scaled(WebCaptureScanSidePanel::kThumbnailMaxWidth,
                                                      WebCaptureScanSidePanel::kThumbnailMaxHeight,
                                                      Qt::KeepAspectRatio);
  fitted = fitted.expandedTo(QSize(1, 1));
  QPixmap pixmap(fitted * deviceRatio);
  pixmap.setDevicePixelRatio(deviceRatio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath rounded;
  rounded.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(fitted)), 6, 6);
  painter.setClipPath(rounded);
  painter.fillRect(QRectF(QPointF(0, 0), QSizeF(fitted)), QColor(0, 0, 0, 13));
  if (!image.isNull()) painter.drawImage(QRectF(QPointF(0, 0), QSizeF(fitted)), image);
  return pixmap;
}

void clearLayout(QVBoxLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      // Out of the panel at once; deleted once whatever event it is in has finished.
      widget->hide();
      widget->setParent(nullptr);
      widget->deleteLater();
    }
    delete item;
  }
}

}  // namespace WebCaptureScanPanelDrawing

WebCaptureScanSidePanel::WebCaptureScanSidePanel(WebCapturePageScanCoordinator& scans, QWidget* parent)
    : QWidget(parent), m_scans(&scans) {
  using namespace WebCaptureScanPanelDrawing;
  setObjectName(QStringLiteral("webCaptureScanSidePanel"));
  setFixedWidth(kWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, 10, 10, 10);
  column->setSpacing(8);

  auto* title = new QLabel(QStringLiteral("Page scans"), this);
  title->setTextFormat(Qt::PlainText);
  QFont headline = title->font();
  headline.setBold(true);
  title->setFont(headline);
  column->addWidget(title);

  m_busy = new QProgressBar(this);
  m_busy->setObjectName(QStringLiteral("webCaptureScanProgress"));
  m_busy->setRange(0, 0);
  m_busy->setTextVisible(false);
  m_busy->setFixedHeight(6);
  column->addWidget(m_busy);

  m_status = secondaryLabel(QString(), captionFont(font(), 0.9, false), this);
  m_status->setObjectName(QStringLiteral("webCaptureScanStatus"));
  column->addWidget(m_status);

  m_thumbnails = new QVBoxLayout();
  m_thumbnails->setSpacing(8);
  column->addLayout(m_thumbnails);

  m_problemsHeading = new QLabel(QStringLiteral("Rendering"), this);
  m_problemsHeading->setTextFormat(Qt::PlainText);
  m_problemsHeading->setFont(captionFont(font(), 0.9, true));
  column->addWidget(m_problemsHeading);
  m_problems = new QVBoxLayout();
  m_problems->setSpacing(8);
  column->addLayout(m_problems);
  column->addStretch(1);

  connect(&scans, &WebCapturePageScanCoordinator::changed, this, &WebCaptureScanSidePanel::refresh);
  connect(&scans, &WebCapturePageScanCoordinator::previewsChanged, this, &WebCaptureScanSidePanel::rebuildThumbnails);
  connect(&scans, &WebCapturePageScanCoordinator::renderingProblemsChanged, this,
          &WebCaptureScanSidePanel::rebuildProblems);
  connect(&scans, &WebCapturePageScanCoordinator::expandedPreviewChanged, this, &WebCaptureScanSidePanel::syncDetail);
  rebuildThumbnails();
  rebuildProblems();
  refresh();
}

QString WebCaptureScanSidePanel::statusText() const { return m_status->text(); }

WebCaptureScanPreviewDetail* WebCaptureScanSidePanel::detail() const { return m_detail.data(); }

void WebCaptureScanSidePanel::refresh() {
  if (!m_scans) return;
  m_busy->setVisible(m_scans->isScanning() || m_scans->isSavingFinal());
  const QString status = m_scans->statusText().value_or(QString());
  m_status->setText(status);
  m_status->setVisible(!status.isEmpty());
}

void WebCaptureScanSidePanel::rebuildThumbnails() {
  using namespace WebCaptureScanPanelDrawing;
  if (!m_scans) return;
  clearLayout(m_thumbnails);
  const qreal ratio = devicePixelRatioF();
  for (const WebCaptureScanPreview& preview : m_scans->previews()) {
    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("webCaptureScanThumbnail%1").arg(preview.scanNumber));
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    const QPixmap picture = thumbnail(preview.image, ratio);
    button->setIcon(QIcon(picture));
    button->setIconSize(picture.deviceIndependentSize().toSize());
    button->setText(QStringLiteral("Scan %1").arg(preview.scanNumber));
    button->setFont(captionFont(font(), 0.85, false));
    button->setToolTip(QStringLiteral("Show the full scan preview"));
    button->setAccessibleName(QStringLiteral("Expand scan %1").arg(preview.scanNumber));
    QPointer<WebCapturePageScanCoordinator> scans = m_scans;
    connect(button, &QToolButton::clicked, this, [scans, preview] {
      if (scans) scans->setExpandedPreview(preview);
    });
    m_thumbnails->addWidget(button, 0, Qt::AlignLeft);
  }
}

void WebCaptureScanSidePanel::rebuildProblems() {
  using namespace WebCaptureScanPanelDrawing;
  if (!m_scans) return;
  clearLayout(m_problems);
  const QStringList problems = m_scans->renderingProblems();
  m_problemsHeading->setVisible(!problems.isEmpty());
  for (const QString& problem : problems) {
    m_problems->addWidget(secondaryLabel(problem, captionFont(font(), 0.8, false), this));
  }
}

void WebCaptureScanSidePanel::syncDetail() {
  if (!m_scans) return;
  const std::optional<WebCaptureScanPreview> expanded = m_scans->expandedPreview();
  if (m_detail && (!expanded || expanded->id != m_detail->preview().id)) {
    WebCaptureScanPreviewDetail* closing = m_detail;
    m_detail = nullptr;
    closing->disconnect(this);
    closing->done(QDialog::Rejected);
    closing->deleteLater();
  }
  if (!expanded || m_detail) return;
  m_detail = new WebCaptureScanPreviewDetail(*expanded, window());
  QPointer<WebCapturePageScanCoordinator> scans = m_scans;
  // Closed by its button, Escape or the window: the coordinator no longer holds an expanded preview.
  connect(m_detail, &QDialog::finished, this, [this, scans] {
    if (m_detail) m_detail->deleteLater();
    m_detail = nullptr;
    if (scans) scans->setExpandedPreview(std::nullopt);
  });
  m_detail->open();
}

void WebCaptureScanSidePanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawLine(rect().topLeft(), rect().bottomLeft());
}
