#pragma once

#include "web/browser/web_capture_error.h"
#include "web/capture/web_capture_tab.h"

#include <functional>

class QWebEnginePage;
struct WebScriptReply;

// The page's document size and ready state, read by one script in its main world.
namespace WebCaptureDocumentReadinessReader {

QString script();
// A reply turned into a readiness: a script error or time-out gives javascriptEvaluationFailed
// with its message, a reply that is no object javascriptEvaluationFailed without one; a missing
// or non-numeric size reads 0, a missing ready state "unknown". A page gone gives tabNotFound.
WebCaptureResult<WebCaptureDocumentReadiness> fromReply(const WebScriptReply& reply, const QUuid& tabID);

}  // namespace WebCaptureDocumentReadinessReader

// Evaluates the readiness script; the completion runs once, within 10 s.
void evaluateDocumentReadiness(QWebEnginePage* page, const QUuid& tabID,
                               std::function<void(const WebCaptureResult<WebCaptureDocumentReadiness>&)> completion);
