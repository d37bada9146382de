#include "web/capture/fullpage/web_capture_page_measurement.h"

#include "web/capture/fullpage/stitch/web_capture_pixel_math.h"
#include "web/capture/fullpage/stitch/web_capture_reply_values.h"
#include "web/capture/fullpage/web_capture_page_script.h"

#include <QLocale>
#include <QVariantMap>
#include <QWebEngineView>
#include <QWindow>
#include <cmath>

namespace {

QString replyText(const QVariantMap& map, const char* key, const QString& fallback) {
  const QVariant value = map.value(QLatin1String(key));
  return value.typeId() == QMetaType::QString ? value.toString() : fallback;
}

}  // namespace

double WebCapturePageMeasurement::replyNumber(const QVariant& value) { return webCaptureReplyNumber(value); }

int WebCapturePageMeasurement::replyInteger(const QVariant& value) {
  const double number = replyNumber(value);
  if (number >= 2147483647.0) return 2147483647;
  if (number <= -2147483648.0) return -2147483647 - 1;
  return int(number);
}

QString WebCapturePageMeasurement::decimalText(double value) { return webCaptureDecimalText(value); }

QString WebCapturePageMeasurement::viewportMetricsScript() {
  return WebCapturePageScript::resource(QStringLiteral("viewport_metrics.js"));
}

QString WebCapturePageMeasurement::pageInventoryScript() {
  return WebCapturePageScript::resource(QStringLiteral("page_inventory.js"));
}

QString WebCapturePageMeasurement::scrollScript(double y) {
  return QStringLiteral("(function() {\n    window.scrollTo(0, ") + decimalText(y) + QStringLiteral(");\n})()");
}

double WebCapturePageMeasurement::roundToPixelGrid(double y, double scale) {
  // The stitcher's own rounding: a page value that is not a number scrolls to 0, never crashes.
  return webCaptureRoundToPixelGrid(y, scale).value;
}

double WebCapturePageMeasurement::deviceScale(double pageDevicePixelRatio, const QWebEngineView* view) {
  if (std::isfinite(pageDevicePixelRatio) && pageDevicePixelRatio > 0) return pageDevicePixelRatio;
  const QWidget* window = view ? view->window() : nullptr;
  const double backing = window && window->windowHandle() ? window->windowHandle()->devicePixelRatio() : 2.0;
  return std::max(1.0, backing);
}

WebCaptureStep<WebCaptureViewportMetrics> WebCapturePageMeasurement::parseViewportMetrics(const QVariant& reply) {
  if (reply.typeId() != QMetaType::QVariantMap) return WebCaptureError::javascriptEvaluationFailed();
  const QVariantMap map = reply.toMap();
  WebCaptureViewportMetrics metrics;
  metrics.scrollY = replyNumber(map.value(QStringLiteral("scrollY")));
  metrics.maxScrollY = replyNumber(map.value(QStringLiteral("maxScrollY")));
  metrics.innerWidth = replyNumber(map.value(QStringLiteral("innerWidth")));
  metrics.innerHeight = replyNumber(map.value(QStringLiteral("innerHeight")));
  metrics.scrollWidth = replyNumber(map.value(QStringLiteral("scrollWidth")));
  metrics.scrollHeight = replyNumber(map.value(QStringLiteral("scrollHeight")));
  metrics.devicePixelRatio = replyNumber(map.value(QStringLiteral("devicePixelRatio")));
  metrics.readyState = replyText(map, "readyState", QStringLiteral("unknown"));
  return metrics;
}

WebCaptureStep<WebCapturePageInventory> WebCapturePageMeasurement::parsePageInventory(const QVariant& reply) {
  if (reply.typeId() != QMetaType::QVariantMap) return WebCaptureError::javascriptEvaluationFailed();
  const QVariantMap map = reply.toMap();
  WebCapturePageInventory inventory;
  inventory.pageWidth = replyNumber(map.value(QStringLiteral("pageWidth")));
  inventory.pageHeight = replyNumber(map.value(QStringLiteral("pageHeight")));
  inventory.buttonCount = replyInteger(map.value(QStringLiteral("buttonCount")));
  inventory.imageCount = replyInteger(map.value(QStringLiteral("imageCount")));
  inventory.layoutSignature = replyText(map, "layoutSignature", QString());
  return inventory;
}
