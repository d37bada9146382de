#pragma once

#include "platform/foundation/scheduler.h"
#include "web/capture/fullpage/scans/web_capture_scan_capture_service.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>
#include <QStringList>
#include <optional>

// The page scan coordinator's capture service, scripted: each capture reports its sections,
// waits 100 ms on the given (test) scheduler, and answers the next height of `heights` (the last
// one repeats) or the failure asked for. It records what it was asked.
class ScriptedScanCaptureService final : public WebCaptureScanCaptureService {
 public:
  explicit ScriptedScanCaptureService(Scheduler& scheduler) : m_scheduler(scheduler) {}

  QList<double> heights{1000};
  double width = 1280;
  int sections = 5;
  QSize imageSize{32, 40};
  QStringList renderingProblems;
  // The capture (counting from 1, final captures included) that fails, and its error.
  std::optional<int> failingCapture;
  WebCaptureError failure = WebCaptureError::snapshotFailed(QStringLiteral("the page went away"));

  int captureCount = 0;
  QList<bool> marksTabCapturing;
  QList<std::optional<double>> heightOverrides;
  QList<double> restoreScrollYs;
  int scrollCount = 0;
  double scrollY = 240;

  WebCaptureTask<WebCaptureFullPageCaptureProduct> captureFullPage(QUuid, std::optional<double>,
                                                                   std::optional<double> heightOverride,
                                                                   std::optional<double> restoreScrollY,
                                                                   bool marks, WebCaptureCancellationToken cancel) override {
    const int number = ++captureCount;
    marksTabCapturing.append(marks);
    heightOverrides.append(heightOverride);
    restoreScrollYs.append(restoreScrollY.value_or(-1));
    for (int section = 1; section <= sections; ++section) {
      if (m_progress) m_progress(section, sections);
    }
    co_await WebCaptureAwait::pause(m_scheduler, 100);
    if (cancel.isCancelled()) co_return WebCaptureCancelled{};
    if (failingCapture == number) co_return failure;
    WebCaptureFullPageCaptureProduct product;
    const double height = heights.at(std::min<qsizetype>(number - 1, heights.size() - 1));
    product.pageWidth = width;
    product.pageHeight = heightOverride.value_or(height);
    product.buttonCount = 3;
    product.imageCount = 2;
    product.layoutSignature = QStringLiteral("layout");
    product.renderingProblems = renderingProblems;
    product.image = QImage(imageSize, QImage::Format_RGB32);
    product.image.fill(QColor::fromHsv((number * 50) % 360, 180, 220));
    co_return product;
  }

  WebCaptureTask<WebCaptureDone> scrollTab(QUuid, double, WebCaptureCancellationToken) override {
    ++scrollCount;
    co_return WebCaptureDone{};
  }

  WebCaptureTask<double> currentScrollY(QUuid) override { co_return scrollY; }

  void setCaptureProgress(std::function<void(int, int)> progress) override { m_progress = std::move(progress); }

 private:
  Scheduler& m_scheduler;
  std::function<void(int, int)> m_progress;
};
