#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// What one scan of a page measured. The coordinator and the scan log judge a series of scans by
// the same rules below, so what the log stores agrees with what the window showed.
struct WebCapturePageScanRecord {
  int scanNumber = 0;  // from 1
  double pageWidth = 0;
  double pageHeight = 0;
  int buttonCount = 0;
  int imageCount = 0;
  QString layoutSignature;
  bool operator==(const WebCapturePageScanRecord&) const = default;
};

// Two scans compared. A size difference of one point or less is no change: pages round their
// sizes differently from one layout to the next.
struct WebCaptureScanComparison {
  int earlierScan = 0;
  int laterScan = 0;
  bool heightChanged = false;
  bool widthChanged = false;
  bool buttonCountChanged = false;
  bool imageCountChanged = false;
  bool layoutSignatureChanged = false;
  double earlierHeight = 0;
  double laterHeight = 0;
  int earlierButtonCount = 0;
  int laterButtonCount = 0;
  int earlierImageCount = 0;
  int laterImageCount = 0;
  bool operator==(const WebCaptureScanComparison&) const = default;

  // A width change alone does not make two scans differ: a scroll bar coming and going moves it.
  bool hasMeaningfulDifference() const;
  // "page height", "buttons", "images", "layout", "page width": each that changed, in this order.
  QStringList changedAspects() const;
};

// Pure rules over a series of records in scan order. A series has at least three and at most six
// scans: it stops once the last two agree.
namespace WebCaptureScanRules {

inline constexpr int kMinimumScanCount = 3;
inline constexpr int kMaximumScanCount = 6;

WebCaptureScanComparison compare(const WebCapturePageScanRecord& earlier, const WebCapturePageScanRecord& later);
bool needsAnotherScan(const QList<WebCapturePageScanRecord>& records);
bool lastScansMatch(const QList<WebCapturePageScanRecord>& records);
std::optional<WebCaptureScanComparison> latestComparison(const QList<WebCapturePageScanRecord>& records);
QList<WebCapturePageScanRecord> lastThreeRecords(const QList<WebCapturePageScanRecord>& records);
QString scanSummary(const QList<WebCapturePageScanRecord>& records);
QList<WebCaptureScanComparison> consecutiveComparisons(const QList<WebCapturePageScanRecord>& records);

}  // namespace WebCaptureScanRules
