#include "web/capture/fullpage/scans/views/web_capture_scan_side_panel.h"

#include "web/capture/fullpage/scans/views/web_capture_scan_preview_detail.h"
#include "web/capture/fullpage/scans/web_capture_page_scan_coordinator.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace WebCaptureScanPanelDrawing {

QFont captionFont(const QFont& base, double scale, bool semibold) {
  QFont font = base;
  if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * scale);
  if (semibold) font.setWeight(QFont::DemiBold);
  return font;
}

// The secondary text: the window's text colour softened towards its background, never below a
// 4.5:1 contrast (the palette's placeholder grey reads at less than 4:1 on a light window).
void applySecondaryColour(QLabel* label, const QPalette& palette) {
  const QColor text = palette.color(QPalette::WindowText), back = palette.color(QPalette::Window);
  const auto mix = [](int a, int b) { return (a * 7 + b * 3) / 10; };
  QPalette own = label->palette();
  own.setColor(QPalette::WindowText, QColor(mix(text.red(), back.red()), mix(text.green(), back.green()),
                                            mix(text.blue(), back.blue())));
  label->setPalette(own);
}

QLabel* secondaryLabel(const QString& text, const QFont& font, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setProperty("secondaryText", true);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setFont(font);
  applySecondaryColour(label, parent->palette());
  return label;
}

// The scan at most 128 wide with its aspect kept, cut at `height` (the top of a tall page), over a
// faint fill, corners rounded by 6.
QPixmap thumbnail(const QImage& image, qreal deviceRatio, int height) {
  const int maxWidth = WebCaptureScanSidePanel::kThumbnailMaxWidth;
  QSize fitted(maxWidth, std::min(40, height));
  QRectF source;
  if (!image.isNull()) {
    const int width = std::min(maxWidth, image.width());
    const double scale = double(width) / image.width();
    const int whole = std::max(1, int(std::lround(image.height() * scale)));
    fitted = QSize(width, std::min(whole, height));
    source = QRectF(0, 0, image.width(), fitted.height() / scale);
  }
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
  if (!image.isNull()) painter.drawImage(QRectF(QPointF(0, 0), QSizeF(fitted)), image, source);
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
  auto* frame = new QVBoxLayout(this);
  frame->setContentsMargins(0, 0, 0, 0);
  m_scroll = new QScrollArea(this);
  m_scroll->setFrameShape(QFrame::NoFrame);
  m_scroll->setWidgetResizable(true);
  m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_scroll->viewport()->setAutoFillBackground(false);
  m_content = new QWidget(m_scroll);
  m_content->setAutoFillBackground(false);
  m_scroll->setWidget(m_content);
  frame->addWidget(m_scroll);
  auto* column = new QVBoxLayout(m_content);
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
  fitThumbnails();
}

void WebCaptureScanSidePanel::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::PaletteChange) return;
  for (QLabel* label : findChildren<QLabel*>())
    if (label->property("secondaryText").toBool()) WebCaptureScanPanelDrawing::applySecondaryColour(label, palette());
}

void WebCaptureScanSidePanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitThumbnails();
}

void WebCaptureScanSidePanel::fitThumbnails() {
  using namespace WebCaptureScanPanelDrawing;
  const QList<QToolButton*> buttons = m_content->findChildren<QToolButton*>();
  if (buttons.isEmpty() || !m_scans) return;
  QLayout* column = m_content->layout();
  column->invalidate();
  const int width = m_scroll->viewport()->width();
  const int whole = column->hasHeightForWidth() ? column->heightForWidth(width) : column->sizeHint().height();
  int pictures = 0;
  for (QToolButton* button : buttons) pictures += button->iconSize().height();
  const int left = m_scroll->viewport()->height() - (whole - pictures);
  const int height = std::clamp(left / int(buttons.size()), kThumbnailMinHeight, kThumbnailMaxHeight);
  if (height == m_thumbnailHeight) return;
  m_thumbnailHeight = height;
  const qreal ratio = devicePixelRatioF();
  const QList<WebCaptureScanPreview> previews = m_scans->previews();
  for (QToolButton* button : buttons) {
    for (const WebCaptureScanPreview& preview : previews) {
      if (button->objectName() != QStringLiteral("webCaptureScanThumbnail%1").arg(preview.scanNumber)) continue;
      const QPixmap picture = thumbnail(preview.image, ratio, m_thumbnailHeight);
      button->setIcon(QIcon(picture));
      button->setIconSize(picture.deviceIndependentSize().toSize());
    }
  }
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
    const QPixmap picture = thumbnail(preview.image, ratio, m_thumbnailHeight);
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
  m_thumbnailHeight = kThumbnailMaxHeight;
  fitThumbnails();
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
  fitThumbnails();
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
