#pragma once

#include "web/capture/fullpage/web_capture_step.h"

#include <QString>
#include <QVariant>

class QWebEngineView;

// One reading of where a page is scrolled and how large its viewport and document are, in CSS
// pixels (the web view's device-independent pixels).
struct WebCaptureViewportMetrics {
  double scrollY = 0;
  double maxScrollY = 0;
  double innerWidth = 0;
  double innerHeight = 0;
  double scrollWidth = 0;
  double scrollHeight = 0;
  double devicePixelRatio = 0;  // 0 when the page gave no number
  QString readyState = QStringLiteral("unknown");

  bool operator==(const WebCaptureViewportMetrics&) const = default;
};

// The page's size, its button and image counts, and a signature of where its first headings,
// sections, buttons and images lie, so that two captures of one page can be compared.
struct WebCapturePageInventory {
  double pageWidth = 0;
  double pageHeight = 0;
  int buttonCount = 0;
  int imageCount = 0;
  QString layoutSignature;

  bool operator==(const WebCapturePageInventory&) const = default;
};

namespace WebCapturePageMeasurement {

QString viewportMetricsScript();
QString pageInventoryScript();
// "(function() {\n    window.scrollTo(0, <y>);\n})()" with y in its shortest exact form.
QString scrollScript(double y);

// Replies of the two scripts: null or anything but an object is javascriptEvaluationFailed
// without a message; missing or non-numeric fields read 0, "unknown" or "".
WebCaptureStep<WebCaptureViewportMetrics> parseViewportMetrics(const QVariant& reply);
WebCaptureStep<WebCapturePageInventory> parsePageInventory(const QVariant& reply);

// The pipeline's one pixel-grid rule: y × scale rounded half away from zero, over scale.
double roundToPixelGrid(double y, double scale);
// The device scale every caller uses: the page's ratio when finite and positive, else the
// window's (2 without a window), at least 1.
double deviceScale(double pageDevicePixelRatio, const QWebEngineView* view);

// A number read from a script reply: its value when it is a number, else 0.
double replyNumber(const QVariant& value);
int replyInteger(const QVariant& value);
// The shortest decimal text that reads back as the same double, with at least one digit after
// the point ("100.0", "100.5", "100.33333333333333").
QString decimalText(double value);

}  // namespace WebCapturePageMeasurement
