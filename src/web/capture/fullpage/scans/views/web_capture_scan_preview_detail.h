#pragma once

#include "web/capture/fullpage/scans/web_capture_page_scan_coordinator.h"

#include <QDialog>

class QLabel;
class QScrollArea;

// One scan's image at its natural size, scrollable both ways, with a Close button. Window-modal
// over the capture window; Close, Escape and closing the window all dismiss it. It keeps its own
// copy of the preview, so the scan leaving the panel's list does not close it.
class WebCaptureScanPreviewDetail final : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kMinimumWidth = 720;
  static constexpr int kMinimumHeight = 520;

  explicit WebCaptureScanPreviewDetail(const WebCaptureScanPreview& preview, QWidget* parent = nullptr);
  const WebCaptureScanPreview& preview() const { return m_preview; }
  QLabel* imageLabel() const { return m_image; }
  QScrollArea* scrollArea() const { return m_scrollArea; }

 private:
  WebCaptureScanPreview m_preview;
  QLabel* m_image = nullptr;
  QScrollArea* m_scrollArea = nullptr;
};
