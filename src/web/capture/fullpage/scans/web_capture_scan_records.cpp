#include "web/capture/fullpage/scans/web_capture_scan_records.h"

#include <cmath>

bool WebCaptureScanComparison::hasMeaningfulDifference() const {
  return heightChanged || buttonCountChanged || imageCountChanged || layoutSignatureChanged;
}

QStringList WebCaptureScanComparison::changedAspects() const {
  QStringList aspects;
  if (heightChanged) aspects << QStringLiteral("page height");
  if (buttonCountChanged) aspects << QStringLiteral("buttons");
  if (imageCountChanged) aspects << QStringLiteral("images");
  if (layoutSignatureChanged) aspects << QStringLiteral("layout");
  if (widthChanged) aspects << QStringLiteral("page width");
  return aspects;
}

namespace WebCaptureScanRules {

WebCaptureScanComparison compare(const WebCapturePageScanRecord& earlier, const WebCapturePageScanRecord& later) {
  WebCaptureScanComparison comparison;
  comparison.earlierScan = earlier.scanNumber;
  comparison.laterScan = later.scanNumber;
  comparison.heightChanged = std::abs(earlier.pageHeight - later.pageHeight) > 1;
  comparison.widthChanged = std::abs(earlier.pageWidth - later.pageWidth) > 1;
  comparison.buttonCountChanged = earlier.buttonCount != later.buttonCount;
  comparison.imageCountChanged = earlier.imageCount != later.imageCount;
  comparison.layoutSignatureChanged = earlier.layoutSignature != later.layoutSignature;
  comparison.earlierHeight = earlier.pageHeight;
  comparison.laterHeight = later.pageHeight;
  comparison.earlierButtonCount = earlier.buttonCount;
  comparison.laterButtonCount = later.buttonCount;
  comparison.earlierImageCount = earlier.imageCount;
  comparison.laterImageCount = later.imageCount;
  return comparison;
}

std::optional<WebCaptureScanComparison> latestComparison(const QList<WebCapturePageScanRecord>& records) {
  if (records.size() < 2) return std::nullopt;
  return compare(records.at(records.size() - 2), records.last());
}

bool needsAnotherScan(const QList<WebCapturePageScanRecord>& records) {
  if (records.size() < kMinimumScanCount) return true;
  if (records.size() >= kMaximumScanCount) return false;
  return latestComparison(records)->hasMeaningfulDifference();
}

bool lastScansMatch(const QList<WebCapturePageScanRecord>& records) {
  const auto comparison = latestComparison(records);
  return comparison && !comparison->hasMeaningfulDifference();
}

QList<WebCapturePageScanRecord> lastThreeRecords(const QList<WebCapturePageScanRecord>& records) {
  return records.size() <= 3 ? records : records.mid(records.size() - 3);
}

QString scanSummary(const QList<WebCapturePageScanRecord>& records) {
  const auto comparison = latestComparison(records);
  if (!comparison) return QStringLiteral("Page scans have not finished.");
  if (!comparison->hasMeaningfulDifference()) {
    return comparison->widthChanged ? QStringLiteral("Scans match. Page width changed.")
                                    : QStringLiteral("Scans match.");
  }
  return QStringLiteral("Scans differ (") + comparison->changedAspects().join(QStringLiteral(", ")) +
         QStringLiteral(").");
}

QList<WebCaptureScanComparison> consecutiveComparisons(const QList<WebCapturePageScanRecord>& records) {
  QList<WebCaptureScanComparison> comparisons;
  for (qsizetype i = 0; i + 1 < records.size(); ++i) comparisons.append(compare(records.at(i), records.at(i + 1)));
  return comparisons;
}

}  // namespace WebCaptureScanRules
