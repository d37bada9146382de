#include "platform/web/web_script_bridge.h"

#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineScript>

namespace {

const QString kScriptErrorKey = QStringLiteral("__quilloraError");

// Completes the call once, whichever of reply, page destruction and time-out comes first.
class WebScriptCall final : public QObject {
 public:
  WebScriptCall(std::function<void(const WebScriptReply&)> completion, Scheduler& scheduler)
      : m_completion(std::move(completion)), m_scheduler(scheduler) {}

  void finish(const WebScriptReply& reply) {
    if (!m_completion) return;
    auto completion = std::move(m_completion);
    m_completion = nullptr;
    deleteLater();
    completion(reply);
  }

  // For ends that arrive while something is being torn down (the page's destruction, Qt
  // WebEngine answering pending scripts from the page's destructor): the caller hears of it from
  // the event loop, never from inside that destruction.
  void finishQueued(const WebScriptReply& reply) {
    if (!m_completion || m_finishQueued) return;
    m_finishQueued = true;
    auto completion = std::move(m_completion);
    m_completion = nullptr;
    m_scheduler.async([completion, reply] { completion(reply); });
    deleteLater();
  }

 private:
  std::function<void(const WebScriptReply&)> m_completion;
  Scheduler& m_scheduler;
  bool m_finishQueued = false;
};

// Kept as the page's child: what its renderer did since its last load started.
class WebPageRendererWatch final : public QObject {
 public:
  explicit WebPageRendererWatch(QWebEnginePage* page) : QObject(page) {
    setObjectName(QStringLiteral("quilloraRendererWatch"));
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
              if (status != QWebEnginePage::NormalTerminationStatus) stopped = true;
            });
    connect(page, &QWebEnginePage::loadStarted, this, [this] { stopped = false; });
  }
  bool stopped = false;
};

const QString kScriptValueKey = QStringLiteral("value");

// Every answer of the wrapped script is an object; anything else is what Qt WebEngine hands the
// pending callbacks of a page that is being destroyed.
WebScriptReply replyFromResult(const QVariant& result) {
  WebScriptReply reply;
  if (result.typeId() != QMetaType::QVariantMap) {
    reply.status = WebScriptReply::Status::pageGone;
    return reply;
  }
  const QVariantMap map = result.toMap();
  if (map.contains(kScriptErrorKey)) {
    reply.status = WebScriptReply::Status::scriptError;
    reply.message = map.value(kScriptErrorKey).toString();
    return reply;
  }
  reply.value = map.value(kScriptValueKey);
  return reply;
}

}  // namespace

// The watch has no meta-object of its own: found by its name and its C++ type.
WebPageRendererWatch* rendererWatchOf(QWebEnginePage* page) {
  for (QObject* child : page->children()) {
    if (child->objectName() != QLatin1String("quilloraRendererWatch")) continue;
    if (auto* watch = dynamic_cast<WebPageRendererWatch*>(child)) return watch;
  }
  return nullptr;
}

void watchWebPageRenderer(QWebEnginePage* page) {
  if (page && !rendererWatchOf(page)) new WebPageRendererWatch(page);
}

bool isWebPageRendererStopped(QWebEnginePage* page) {
  if (!page) return false;
  watchWebPageRenderer(page);
  const WebPageRendererWatch* watch = rendererWatchOf(page);
  return watch && watch->stopped;
}

void evaluateWebScript(QWebEnginePage* page, const QString& expression,
                       std::function<void(const WebScriptReply&)> completion, int timeoutMs, Scheduler& scheduler) {
  auto* call = new WebScriptCall(std::move(completion), scheduler);
  if (!page) {
    call->finish({WebScriptReply::Status::pageGone, {}, {}});
    return;
  }
  // A renderer that already ended answers nothing: said at once.
  if (isWebPageRendererStopped(page)) {
    call->finishQueued({WebScriptReply::Status::pageStopped, {}, {}});
    return;
  }
  QPointer<WebScriptCall> guard(call);
  QObject::connect(page, &QObject::destroyed, call, [guard] {
    if (guard) guard->finishQueued({WebScriptReply::Status::pageGone, {}, {}});
  });
  // A renderer that crashed or was killed never answers: said at once, not after the bound.
  QObject::connect(page, &QWebEnginePage::renderProcessTerminated, call,
                   [guard](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                     if (guard && status != QWebEnginePage::NormalTerminationStatus) {
                       guard->finishQueued({WebScriptReply::Status::pageStopped, {}, {}});
                     }
                   });
  scheduler.after(timeoutMs, [guard] {
    if (guard) guard->finish({WebScriptReply::Status::timedOut, {}, {}});
  }, call);
  const QString wrapped = QStringLiteral(
                              "(function () { try { return { %2: (%1) }; } catch (e) { "
                              "return { %3: String((e && e.message) || e) }; } })()")
                              .arg(expression, kScriptValueKey, kScriptErrorKey);
  page->runJavaScript(wrapped, QWebEngineScript::MainWorld, [guard](const QVariant& result) {
    if (!guard) return;
    const WebScriptReply reply = replyFromResult(result);
    if (reply.status == WebScriptReply::Status::pageGone) guard->finishQueued(reply);
    else guard->finish(reply);
  });
}
