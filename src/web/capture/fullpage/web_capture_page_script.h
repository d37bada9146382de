#pragma once

#include "web/capture/fullpage/web_capture_step.h"

#include <QString>
#include <QVariant>

class QWebEngineView;

namespace WebCapturePageScript {

// Evaluates one page script in the view's main world and resumes once, within 10 s: with its
// value (invalid for null or undefined), javascriptEvaluationFailed carrying what the script
// threw, or tabNotFound when the view or its page went away first.
WebCaptureTask<QVariant> evaluate(QWebEngineView* view, QString script);

// The text of a script kept among the application's resources (":/web-capture/<name>").
QString resource(const QString& name);

}  // namespace WebCapturePageScript
