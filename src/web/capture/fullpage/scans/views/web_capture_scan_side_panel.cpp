#include "web/capture/fullpage/scans/views/web_capture_scan_side_panel.h"

#include "web/capture/fullpage/scans/web_capture_page_scan_coordinator.h"

#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

WebCaptureScanSidePanel::WebCaptureScanSidePanel(WebCapturePageScanCoordinator& scans, QWidget* parent)
    : QWidget(parent), m_scans(&scans) {
  setObjectName(QStringLiteral("webCaptureScanSidePanel"));
  setFixedWidth(kWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, 12, 10, 12);
  column->setSpacing(8);
  m_busy = new QProgressBar(this);
  m_busy->setRange(0, 0);
  m_busy->setTextVisible(false);
  m_busy->setFixedHeight(6);
  column->addWidget(m_busy);
  m_status = new QLabel(this);
  m_status->setTextFormat(Qt::PlainText);
  m_status->setWordWrap(true);
  column->addWidget(m_status);
  column->addStretch(1);
  connect(&scans, &WebCapturePageScanCoordinator::changed, this, &WebCaptureScanSidePanel::refresh);
  refresh();
}

QString WebCaptureScanSidePanel::statusText() const { return m_status->text(); }

void WebCaptureScanSidePanel::refresh() {
  if (!m_scans) return;
  m_busy->setVisible(m_scans->isScanning() || m_scans->isSavingFinal());
  m_status->setText(m_scans->statusText().value_or(QString()));
}

void WebCaptureScanSidePanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QColor fill = palette().color(QPalette::Window);
  fill.setAlphaF(0.94f);
  painter.fillRect(rect(), fill);
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawLine(rect().topLeft(), rect().bottomLeft());
}
