#include "web/capture/fullpage/scans/views/web_capture_scan_preview_detail.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

WebCaptureScanPreviewDetail::WebCaptureScanPreviewDetail(const WebCaptureScanPreview& preview, QWidget* parent)
    : QDialog(parent), m_preview(preview) {
  setObjectName(QStringLiteral("webCaptureScanPreviewDetail"));
  setWindowTitle(QStringLiteral("Scan %1").arg(preview.scanNumber));
  setWindowModality(Qt::WindowModal);
  setMinimumSize(kMinimumWidth, kMinimumHeight);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(12);

  auto* header = new QHBoxLayout();
  auto* title = new QLabel(QStringLiteral("Scan %1").arg(preview.scanNumber), this);
  title->setTextFormat(Qt::PlainText);
  QFont headline = title->font();
  headline.setBold(true);
  title->setFont(headline);
  header->addWidget(title);
  header->addStretch(1);
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  close->setObjectName(QStringLiteral("webCaptureScanPreviewClose"));
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  header->addWidget(close);
  column->addLayout(header);

  // The image at its own size: the scroll area moves over it, nothing scales it.
  m_image = new QLabel();
  m_image->setObjectName(QStringLiteral("webCaptureScanPreviewImage"));
  m_image->setPixmap(QPixmap::fromImage(preview.image));
  m_image->setAccessibleName(QStringLiteral("Full scan %1 preview").arg(preview.scanNumber));
  m_image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  m_scrollArea = new QScrollArea(this);
  m_scrollArea->setWidgetResizable(false);
  m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  m_scrollArea->setWidget(m_image);
  m_image->adjustSize();
  column->addWidget(m_scrollArea, 1);
}
