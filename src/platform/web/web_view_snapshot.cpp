#include "platform/web/web_view_snapshot.h"

#include "platform/web/web_script_bridge.h"

#include <QPixmap>
#include <QPointer>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QUuid>
#include <QWebEngineView>
#include <memory>

namespace {

constexpr int kFramePollMs = 16;
constexpr int kAnimationFrameBoundMs = 1000;
constexpr int kRenderedFrameBoundMs = 100;
constexpr int kResizedFrameBoundMs = 3000;

// One snapshot in flight: watches the view's scene for frames from the moment of the request.
class WebViewSnapshotCall final : public QObject {
 public:
  WebViewSnapshotCall(QWebEngineView* view, bool afterResize,
                      std::function<void(const WebViewSnapshotResult&)> completion, Scheduler& scheduler)
      : m_view(view), m_afterResize(afterResize), m_completion(std::move(completion)), m_scheduler(scheduler),
        m_token(QUuid::createUuid().toString(QUuid::WithoutBraces)) {}

  void start() {
    if (!m_view) return finish({WebViewSnapshotResult::Status::viewGone, {}, {}});
    // Frames drawn before the request (the one a resize itself draws, with the old content
    // stretched) never count.
    m_watch = new WebViewFrameWatch(m_view, this);
    // The view goes with its window (a capture window closed mid-capture): whoever waits hears of
    // it from the event loop, never from inside the view's destructor.
    QPointer<WebViewSnapshotCall> guard(this);
    connect(m_view, &QObject::destroyed, this, [this, guard] {
      m_scheduler.async([guard] {
        if (guard) guard->finish({WebViewSnapshotResult::Status::viewGone, {}, {}});
      });
    });
    m_startedMs = m_scheduler.monotonicMs();
    const QString request = QStringLiteral(
        "(function () { var token = '%1'; window.__quilloraSnapshotFrame = 'pending';"
        " requestAnimationFrame(function () { requestAnimationFrame(function () {"
        " if (window.__quilloraSnapshotFrame === 'pending') window.__quilloraSnapshotFrame = token; }); });"
        " return true; })()").arg(m_token);
    QPointer<WebViewSnapshotCall> self(this);
    evaluateWebScript(m_view->page(), request, [self](const WebScriptReply& reply) {
      if (!self) return;
      if (reply.status == WebScriptReply::Status::pageGone) return self->finish({WebViewSnapshotResult::Status::viewGone, {}, {}});
      if (reply.status == WebScriptReply::Status::pageStopped) return self->finish(pageStopped());
      self->pollAnimationFrames();
    }, 10000, m_scheduler);
  }

 private:
  static WebViewSnapshotResult pageStopped() {
    return {WebViewSnapshotResult::Status::pageStopped, {}, QStringLiteral("The page's renderer process ended.")};
  }

  void pollAnimationFrames() {
    if (!m_view) return finish({WebViewSnapshotResult::Status::viewGone, {}, {}});
    const QString poll = QStringLiteral(
        "(function () { var done = window.__quilloraSnapshotFrame === '%1';"
        " if (done) delete window.__quilloraSnapshotFrame; return done; })()").arg(m_token);
    QPointer<WebViewSnapshotCall> self(this);
    evaluateWebScript(m_view->page(), poll, [self](const WebScriptReply& reply) {
      if (!self) return;
      if (reply.status == WebScriptReply::Status::pageGone) return self->finish({WebViewSnapshotResult::Status::viewGone, {}, {}});
      if (reply.status == WebScriptReply::Status::pageStopped) return self->finish(pageStopped());
      const bool done = reply.status == WebScriptReply::Status::value && reply.value.toBool();
      // A page that draws no frames (hidden, throttled) still gets its snapshot.
      if (done || self->m_scheduler.monotonicMs() - self->m_startedMs >= kAnimationFrameBoundMs) {
        self->m_frameWaitStartMs = self->m_scheduler.monotonicMs();
        return self->waitForRenderedFrame();
      }
      self->m_scheduler.after(kFramePollMs, [self] { if (self) self->pollAnimationFrames(); }, self);
    }, 10000, m_scheduler);
  }

  bool hasFreshFrame() const {
    if (!m_watch || !m_watch->isWatching()) return true;
    if (m_watch->frameCount() == 0) return false;
    return !m_afterResize || m_watch->lastFrameSize() == m_watch->sceneSize();
  }

  void waitForRenderedFrame() {
    if (!m_view) return finish({WebViewSnapshotResult::Status::viewGone, {}, {}});
    if (isWebPageRendererStopped(m_view->page())) return finish(pageStopped());
    const int bound = m_afterResize ? kResizedFrameBoundMs : kRenderedFrameBoundMs;
    if (hasFreshFrame() || m_scheduler.monotonicMs() - m_frameWaitStartMs >= bound) {
      // Grabbed from the event loop, never from inside the scene's own rendering.
      QPointer<WebViewSnapshotCall> self(this);
      m_scheduler.async([self] { if (self) self->grab(); });
      return;
    }
    QPointer<WebViewSnapshotCall> self(this);
    m_scheduler.after(kFramePollMs / 2, [self] { if (self) self->waitForRenderedFrame(); }, this);
  }

  void grab() {
    if (!m_view) return finish({WebViewSnapshotResult::Status::viewGone, {}, {}});
    if (isWebPageRendererStopped(m_view->page())) return finish(pageStopped());
    const QImage image = m_view->grab().toImage();
    if (image.isNull()) return finish({WebViewSnapshotResult::Status::failed, {}, QStringLiteral("The web view drew no image.")});
    finish({WebViewSnapshotResult::Status::image, image, {}});
  }

  void finish(const WebViewSnapshotResult& result) {
    if (!m_completion) return;
    auto completion = std::move(m_completion);
    m_completion = nullptr;
    deleteLater();
    completion(result);
  }

  QPointer<QWebEngineView> m_view;
  bool m_afterResize;
  QPointer<WebViewFrameWatch> m_watch;
  std::function<void(const WebViewSnapshotResult&)> m_completion;
  Scheduler& m_scheduler;
  QString m_token;
  qint64 m_startedMs = 0;
  qint64 m_frameWaitStartMs = 0;
};

}  // namespace

WebViewFrameWatch::WebViewFrameWatch(QWebEngineView* view, QObject* parent) : QObject(parent) {
  // The page is drawn by a Qt Quick widget inside the view; its scene reports each frame.
  QQuickWidget* scene = view ? view->findChild<QQuickWidget*>() : nullptr;
  if (!scene) return;
  m_scene = scene;
  connect(scene->quickWindow(), &QQuickWindow::afterRendering, this, [this] {
    if (m_scene) m_lastFrameSize = m_scene->size();
    ++m_frames;
  }, Qt::DirectConnection);
}

QSize WebViewFrameWatch::sceneSize() const { return m_scene ? m_scene->size() : QSize(); }

void snapshotWebViewAfterScreenUpdates(QWebEngineView* view, bool afterResize,
                                       std::function<void(const WebViewSnapshotResult&)> completion,
                                       Scheduler& scheduler) {
  auto* call = new WebViewSnapshotCall(view, afterResize, std::move(completion), scheduler);
  // Never completes inside the caller.
  QPointer<WebViewSnapshotCall> guard(call);
  scheduler.async([guard] { if (guard) guard->start(); });
}
