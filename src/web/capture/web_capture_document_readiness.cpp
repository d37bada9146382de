#include "web/capture/web_capture_document_readiness.h"

#include "platform/web/web_script_bridge.h"

#include <QVariantMap>

namespace {

double readinessNumber(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
      return value.toDouble();
    default:
      return 0;
  }
}

}  // namespace

QString WebCaptureDocumentReadinessReader::script() {
  return QStringLiteral(
      "(function () {"
      " var root = document.documentElement, body = document.body;"
      " return {"
      "  scrollWidth: Math.max(root ? root.scrollWidth : 0, body ? body.scrollWidth : 0),"
      "  scrollHeight: Math.max(root ? root.scrollHeight : 0, body ? body.scrollHeight : 0),"
      "  readyState: document.readyState"
      " };"
      "})()");
}

WebCaptureResult<WebCaptureDocumentReadiness> WebCaptureDocumentReadinessReader::fromReply(const WebScriptReply& reply,
                                                                                           const QUuid& tabID) {
  switch (reply.status) {
    case WebScriptReply::Status::pageGone:
      return WebCaptureError::tabNotFound(tabID);
    case WebScriptReply::Status::timedOut:
      return WebCaptureError::javascriptEvaluationFailed(QStringLiteral("The page did not answer in time."));
    case WebScriptReply::Status::pageStopped:
      return WebCaptureError::pageStopped();
    case WebScriptReply::Status::scriptError:
      return WebCaptureError::javascriptEvaluationFailed(reply.message);
    case WebScriptReply::Status::value:
      break;
  }
  if (reply.value.typeId() != QMetaType::QVariantMap) return WebCaptureError::javascriptEvaluationFailed();
  const QVariantMap map = reply.value.toMap();
  WebCaptureDocumentReadiness readiness;
  readiness.scrollWidth = readinessNumber(map.value(QStringLiteral("scrollWidth")));
  readiness.scrollHeight = readinessNumber(map.value(QStringLiteral("scrollHeight")));
  const QVariant state = map.value(QStringLiteral("readyState"));
  readiness.readyState = state.typeId() == QMetaType::QString ? state.toString() : QStringLiteral("unknown");
  return readiness;
}

void evaluateDocumentReadiness(QWebEnginePage* page, const QUuid& tabID,
                               std::function<void(const WebCaptureResult<WebCaptureDocumentReadiness>&)> completion) {
  evaluateWebScript(page, WebCaptureDocumentReadinessReader::script(),
                    [tabID, completion = std::move(completion)](const WebScriptReply& reply) {
                      completion(WebCaptureDocumentReadinessReader::fromReply(reply, tabID));
                    });
}
