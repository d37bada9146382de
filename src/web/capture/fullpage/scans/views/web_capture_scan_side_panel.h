#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QScrollArea;
class QVBoxLayout;
class WebCapturePageScanCoordinator;
class WebCaptureScanPreviewDetail;

// A narrow column over the trailing edge of a capture window's page: the title, a busy bar while
// the scans or the final save run, the coordinator's status, a thumbnail per kept scan and the
// rendering problems. Clicking a thumbnail asks the coordinator to expand that preview; the
// panel shows the expanded preview in its detail window for as long as the coordinator holds it.
//
// Every text shows whole: the thumbnails take the height the texts leave (between the least and
// the most a thumbnail is given), and a column taller than the panel scrolls. A thumbnail is the
// scan at its full width, down to where its height ends: the top of a tall page, legible, rather
// than the whole page as a sliver.
class WebCaptureScanSidePanel final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 156;
  static constexpr int kThumbnailMaxWidth = 128;
  static constexpr int kThumbnailMaxHeight = 168;
  static constexpr int kThumbnailMinHeight = 56;

  explicit WebCaptureScanSidePanel(WebCapturePageScanCoordinator& scans, QWidget* parent = nullptr);
  void refresh();
  QString statusText() const;
  WebCaptureScanPreviewDetail* detail() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void rebuildThumbnails();
  void rebuildProblems();
  void syncDetail();
  // The thumbnails' pictures at the height the panel leaves them.
  void fitThumbnails();

  QPointer<WebCapturePageScanCoordinator> m_scans;
  QScrollArea* m_scroll = nullptr;
  QWidget* m_content = nullptr;
  int m_thumbnailHeight = kThumbnailMaxHeight;
  QProgressBar* m_busy = nullptr;
  QLabel* m_status = nullptr;
  QVBoxLayout* m_thumbnails = nullptr;
  QLabel* m_problemsHeading = nullptr;
  QVBoxLayout* m_problems = nullptr;
  QPointer<WebCaptureScanPreviewDetail> m_detail;
};
