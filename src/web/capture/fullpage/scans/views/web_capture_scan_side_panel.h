#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QVBoxLayout;
class WebCapturePageScanCoordinator;
class WebCaptureScanPreviewDetail;

// A narrow column over the trailing edge of a capture window's page: the title, a busy bar while
// the scans or the final save run, the coordinator's status, a thumbnail per kept scan and the
// rendering problems. Clicking a thumbnail asks the coordinator to expand that preview; the
// panel shows the expanded preview in its detail window for as long as the coordinator holds it.
class WebCaptureScanSidePanel final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 156;
  static constexpr int kThumbnailMaxWidth = 128;
  static constexpr int kThumbnailMaxHeight = 168;

  explicit WebCaptureScanSidePanel(WebCapturePageScanCoordinator& scans, QWidget* parent = nullptr);
  void refresh();
  QString statusText() const;
  WebCaptureScanPreviewDetail* detail() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void rebuildThumbnails();
  void rebuildProblems();
  void syncDetail();

  QPointer<WebCapturePageScanCoordinator> m_scans;
  QProgressBar* m_busy = nullptr;
  QLabel* m_status = nullptr;
  QVBoxLayout* m_thumbnails = nullptr;
  QLabel* m_problemsHeading = nullptr;
  QVBoxLayout* m_problems = nullptr;
  QPointer<WebCaptureScanPreviewDetail> m_detail;
};
