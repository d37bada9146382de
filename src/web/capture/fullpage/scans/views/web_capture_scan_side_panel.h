#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
class WebCapturePageScanCoordinator;

// A narrow column over the trailing edge of a capture window's page while its scans run or
// report: a busy bar while scanning or saving, and the coordinator's status.
class WebCaptureScanSidePanel final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 156;

  explicit WebCaptureScanSidePanel(WebCapturePageScanCoordinator& scans, QWidget* parent = nullptr);
  void refresh();
  QString statusText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPointer<WebCapturePageScanCoordinator> m_scans;
  QProgressBar* m_busy = nullptr;
  QLabel* m_status = nullptr;
};
