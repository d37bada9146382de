#pragma once

#include "platform/foundation/scheduler.h"

#include <QString>
#include <QVariant>
#include <functional>

class QWebEnginePage;

// What came back from a script evaluated in a page's main world.
struct WebScriptReply {
  enum class Status {
    value,        // the expression's value (QVariantMap, QVariantList, double, bool, QString; invalid for null)
    scriptError,  // the script threw; `message` is what it threw
    pageGone,     // the page was destroyed before it answered
    timedOut,     // no answer within the bound
    pageStopped,  // the page's renderer process ended (crashed, killed or out of memory) first
  };
  Status status = Status::value;
  QVariant value;
  QString message;
};

// Evaluates a JavaScript expression in the page's main world, guarded by try/catch so that a
// throw comes back as its message. The completion runs exactly once on the interface thread:
// with the reply, when the page or its renderer goes first, or after `timeoutMs`; at once without
// a page. It never runs inside the page's destruction: that end is queued on `scheduler`.
// Whether the page's renderer has ended abnormally (a crash, a kill, no memory left) since its
// last load started. The page is watched from the first call to either function on it.
void watchWebPageRenderer(QWebEnginePage* page);
bool isWebPageRendererStopped(QWebEnginePage* page);

void evaluateWebScript(QWebEnginePage* page, const QString& expression,
                       std::function<void(const WebScriptReply&)> completion, int timeoutMs = 10000,
                       Scheduler& scheduler = Scheduler::main());
