#include "web/capture/fullpage/web_capture_capture_preparation.h"

#include "platform/foundation/log.h"
#include "settings/store/app_settings.h"
#include "web/capture/fullpage/web_capture_page_measurement.h"
#include "web/capture/fullpage/web_capture_page_script.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantList>
#include <QVariantMap>

namespace {

using WebCapturePageMeasurement::decimalText;
using WebCapturePageMeasurement::replyInteger;
using WebCapturePageMeasurement::replyNumber;

QJsonObject overlaySelectorData() {
  static const QJsonObject data =
      QJsonDocument::fromJson(WebCapturePageScript::resource(QStringLiteral("overlay_selectors.json")).toUtf8()).object();
  return data;
}

QString jsonText(const QJsonArray& array) {
  return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QString preparationFlag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

QList<WebCaptureCapturePreparationDiagnostics::ElementBox> parseBoxes(const QVariant& value) {
  QList<WebCaptureCapturePreparationDiagnostics::ElementBox> boxes;
  if (value.typeId() != QMetaType::QVariantList) return boxes;
  for (const QVariant& entry : value.toList()) {
    if (entry.typeId() != QMetaType::QVariantMap) return {};
    const QVariantMap map = entry.toMap();
    WebCaptureCapturePreparationDiagnostics::ElementBox box;
    box.selectorHint = map.value(QStringLiteral("selectorHint")).typeId() == QMetaType::QString
                           ? map.value(QStringLiteral("selectorHint")).toString()
                           : QString();
    box.position = map.value(QStringLiteral("position")).typeId() == QMetaType::QString
                       ? map.value(QStringLiteral("position")).toString()
                       : QString();
    box.top = replyNumber(map.value(QStringLiteral("top")));
    box.left = replyNumber(map.value(QStringLiteral("left")));
    box.width = replyNumber(map.value(QStringLiteral("width")));
    box.height = replyNumber(map.value(QStringLiteral("height")));
    boxes.append(box);
  }
  return boxes;
}

QString boxesText(const QList<WebCaptureCapturePreparationDiagnostics::ElementBox>& boxes) {
  QStringList parts;
  for (const auto& box : boxes) {
    parts << QStringLiteral("%1[%2] top=%3 h=%4").arg(box.selectorHint, box.position, decimalText(box.top),
                                                      decimalText(box.height));
  }
  return parts.join(QStringLiteral("; "));
}

}  // namespace

QStringList WebCaptureCapturePreparation::vendorSelectors() {
  QStringList selectors;
  for (const QJsonValue& value : overlaySelectorData().value(QStringLiteral("vendorSelectors")).toArray()) {
    selectors << value.toString();
  }
  return selectors;
}

QString WebCaptureCapturePreparation::encodeJSONStringArray(const QStringList& strings) {
  return jsonText(QJsonArray::fromStringList(strings));
}

QString WebCaptureCapturePreparation::preparationScript(bool pinStickyHeaders) const {
  const QJsonObject data = overlaySelectorData();
  QString script = QStringLiteral("(function() {\n  ");
  script += WebCapturePageScript::resource(QStringLiteral("prepare_functions.js"));
  script += QStringLiteral("\n  var hideStickyHeaders = ") + preparationFlag(m_settings.webCaptureHideStickyHeaders());
  script += QStringLiteral(";\n  var pinStickyHeaders = ") + preparationFlag(pinStickyHeaders);
  script += QStringLiteral(";\n  var hideChatAndCookieOverlays = true");
  script += QStringLiteral(";\n  var freezeMotion = ") + preparationFlag(m_settings.webCaptureFreezeMotionDuringCapture());
  script += QStringLiteral(";\n  var vendorSelectors = ") + encodeJSONStringArray(vendorSelectors());
  script += QStringLiteral(";\n  var combinedRuleEntries = ") + jsonText(data.value(QStringLiteral("combinedRuleEntries")).toArray());
  script += QStringLiteral(";\n  var chatFrameFragments = ") + jsonText(data.value(QStringLiteral("chatFrameFragments")).toArray());
  script += QStringLiteral(";\n");
  script += WebCapturePageScript::resource(QStringLiteral("prepare_body.js"));
  return script;
}

QString WebCaptureCapturePreparation::restoreScript() {
  return WebCapturePageScript::resource(QStringLiteral("restore.js"));
}

WebCaptureTask<WebCaptureDone> WebCaptureCapturePreparation::prepare(QWebEngineView* view, bool pinStickyHeaders) const {
  co_return co_await evaluateVoid(preparationScript(pinStickyHeaders), view);
}

WebCaptureTask<WebCaptureDone> WebCaptureCapturePreparation::evaluateVoid(QString script, QWebEngineView* view) {
  const WebCaptureStep<QVariant> reply = co_await WebCapturePageScript::evaluate(view, std::move(script));
  if (!reply.ok()) co_return reply.failure();
  co_return WebCaptureDone{};
}

WebCaptureStep<WebCaptureCapturePreparationDiagnostics> WebCaptureCapturePreparation::parseDiagnostics(
    const QVariant& reply) {
  if (reply.typeId() != QMetaType::QVariantMap) return WebCaptureError::javascriptEvaluationFailed();
  const QVariantMap map = reply.toMap();
  WebCaptureCapturePreparationDiagnostics d;
  d.fixedElementCount = replyInteger(map.value(QStringLiteral("fixedElementCount")));
  d.stickyElementCount = replyInteger(map.value(QStringLiteral("stickyElementCount")));
  d.hiddenElementCount = replyInteger(map.value(QStringLiteral("hiddenElementCount")));
  d.pinnedElementCount = replyInteger(map.value(QStringLiteral("pinnedElementCount")));
  d.topAnchoredFixedCount = replyInteger(map.value(QStringLiteral("topAnchoredFixedCount")));
  d.repeatingChromeHeight = replyNumber(map.value(QStringLiteral("repeatingChromeHeight")));
  d.hiddenBoxes = parseBoxes(map.value(QStringLiteral("hiddenBoxes")));
  d.pinnedBoxes = parseBoxes(map.value(QStringLiteral("pinnedBoxes")));
  return d;
}

WebCaptureTask<WebCaptureCapturePreparationDiagnostics> WebCaptureCapturePreparation::diagnostics(QWebEngineView* view) {
  const WebCaptureStep<QVariant> reply = co_await WebCapturePageScript::evaluate(
      view, WebCapturePageScript::resource(QStringLiteral("preparation_diagnostics.js")));
  if (!reply.ok()) co_return reply.failure();
  co_return parseDiagnostics(reply.value());
}

QString WebCaptureCapturePreparation::diagnosticsLine(const QString& label,
                                                      const WebCaptureCapturePreparationDiagnostics& d) {
  return QStringLiteral("Quillora WebCapture: prep[%1] fixed=%2 sticky=%3 topFixed=%4 hidden=%5 pinned=%6 "
                        "hiddenBoxes=%7 pinnedBoxes=%8")
      .arg(label)
      .arg(d.fixedElementCount)
      .arg(d.stickyElementCount)
      .arg(d.topAnchoredFixedCount)
      .arg(d.hiddenElementCount)
      .arg(d.pinnedElementCount)
      .arg(boxesText(d.hiddenBoxes), boxesText(d.pinnedBoxes));
}

WebCaptureTask<WebCaptureDone> WebCaptureCapturePreparation::logPreparationDiagnostics(QWebEngineView* view,
                                                                                      bool diagnosticsEnabled,
                                                                                      QString label) {
  if (!diagnosticsEnabled) co_return WebCaptureDone{};
  const WebCaptureStep<WebCaptureCapturePreparationDiagnostics> d = co_await diagnostics(view);
  if (!d.ok()) co_return d.failure();
  qlog(diagnosticsLine(label, d.value()));
  co_return WebCaptureDone{};
}

WebCaptureTask<std::optional<WebCaptureNetworkActivitySnapshot>> WebCaptureCapturePreparation::networkActivitySnapshot(
    QWebEngineView* view) {
  const WebCaptureStep<QVariant> reply =
      co_await WebCapturePageScript::evaluate(view, WebCapturePageScript::resource(QStringLiteral("network_snapshot.js")));
  if (!reply.ok()) co_return reply.failure();
  if (reply.value().typeId() != QMetaType::QVariantMap) co_return std::optional<WebCaptureNetworkActivitySnapshot>();
  const QVariantMap map = reply.value().toMap();
  WebCaptureNetworkActivitySnapshot snapshot;
  snapshot.inFlight = replyInteger(map.value(QStringLiteral("inFlight")));
  snapshot.msSinceLastActivity = replyNumber(map.value(QStringLiteral("msSinceLastActivity")));
  co_return std::optional<WebCaptureNetworkActivitySnapshot>(snapshot);
}
