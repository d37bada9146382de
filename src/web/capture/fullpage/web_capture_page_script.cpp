#include "web/capture/fullpage/web_capture_page_script.h"

#include "platform/web/web_script_bridge.h"

#include <QFile>
#include <QHash>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

// Made outside the coroutine: g++ 12 destroys a lambda written inside a co_await operand twice.
WebCaptureAwait::Callback<WebScriptReply> pageScriptReply(QPointer<QWebEnginePage> page, const QString& script) {
  return WebCaptureAwait::Callback<WebScriptReply>([page, script](std::function<void(WebScriptReply)> done) {
    evaluateWebScript(page.data(), script, [done = std::move(done)](const WebScriptReply& r) { done(r); });
  });
}

}  // namespace

WebCaptureTask<QVariant> WebCapturePageScript::evaluate(QWebEngineView* view, QString script) {
  QPointer<QWebEnginePage> page = view ? view->page() : nullptr;
  const WebScriptReply reply = co_await pageScriptReply(page, script);
  switch (reply.status) {
    case WebScriptReply::Status::value:
      co_return reply.value;
    case WebScriptReply::Status::scriptError:
      co_return WebCaptureError::javascriptEvaluationFailed(reply.message);
    case WebScriptReply::Status::timedOut:
      co_return WebCaptureError::javascriptEvaluationFailed(QStringLiteral("The page did not answer in time."));
    case WebScriptReply::Status::pageStopped:
      co_return WebCaptureError::pageStopped();
    case WebScriptReply::Status::pageGone:
      break;
  }
  // The pipeline holds a view, not its tab: the caller that knows the tab reads the same text.
  co_return WebCaptureError::tabNotFound(QUuid());
}

QString WebCapturePageScript::resource(const QString& name) {
  static QHash<QString, QString> cache;
  auto it = cache.constFind(name);
  if (it != cache.constEnd()) return *it;
  QFile file(QStringLiteral(":/web-capture/") + name);
  QString text;
  if (file.open(QIODevice::ReadOnly)) text = QString::fromUtf8(file.readAll());
  cache.insert(name, text);
  return text;
}
