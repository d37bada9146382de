#include "platform/web/web_view_snapshot.h"

#include "platform/web/web_frame_memory.h"
#include "platform/web/web_script_bridge.h"

#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QUuid>
#include <QWebEngineView>
#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr int kFramePollMs = 16;
constexpr int kAnimationFrameBoundMs = 1000;
constexpr int kRenderedFrameBoundMs = 100;
constexpr int kResizedFrameBoundMs = 3000;
constexpr int kResizedQuietMs = 250;
// The most points drawn in one turn of the event loop when a view is grabbed.
constexpr qint64 kBandPixels = 256 * 1024;

// One snapshot in flight: watches the view's scene for frames from the moment of the request.
class WebViewSnapshotCall final : public QObject {
 public:
  WebViewSnapshotCall(QWebEngineView* view, bool afterResize,
                      std::function<void(const WebViewSnapshotResult&)> completion, Scheduler& scheduler,
                      QPointer<WebViewFrameWatch> drawnSince)
      : m_view(view), m_afterResize(afterResize), m_drawnSince(std::move(drawnSince)),
        m_completion(std::move(completion)), m_scheduler(scheduler),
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
    if (!m_afterResize && m_drawnSince && m_drawnSince->frameCount() > 0) return true;
    if (m_watch->frameCount() == 0) return false;
    if (!m_afterResize) return true;
    // The scene draws itself at its new size at once, with the page's last frame of the old
    // size in its corner; the page's own frames of the new size follow. The view is taken once
    // the frames have stopped for a moment.
    return m_watch->lastFrameSize() == m_watch->sceneSize() && m_watch->quietMs() >= kResizedQuietMs;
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

  // The view is drawn into the image a band at a time, each in its own turn of the event loop:
  // a tall view never holds the interface thread for the whole of its drawing. A frame drawn
  // between two bands (the page changed) starts the bands again, twice at most.
  void grab() {
    if (!m_view) return finish({WebViewSnapshotResult::Status::viewGone, {}, {}});
    if (isWebPageRendererStopped(m_view->page())) return finish(pageStopped());
    const int width = std::max(1, m_view->width());
    m_bandHeight = std::max(1, int(kBandPixels / width));
    if (m_view->height() <= m_bandHeight) {
      const QImage image = m_view->grab().toImage();
      if (image.isNull()) return finish({WebViewSnapshotResult::Status::failed, {}, QStringLiteral("The web view drew no image.")});
      return finish({WebViewSnapshotResult::Status::image, image, {}});
    }
    m_bands = QImage();
    m_bandsFrom = m_watch ? m_watch->frameCount() : 0;
    grabBand(0);
  }

  void grabBand(int top) {
    if (!m_view) return finish({WebViewSnapshotResult::Status::viewGone, {}, {}});
    if (isWebPageRendererStopped(m_view->page())) return finish(pageStopped());
    const QSize size = m_view->size();
    const int height = std::min(m_bandHeight, size.height() - top);
    if (height <= 0) return finish({WebViewSnapshotResult::Status::failed, {}, QStringLiteral("The web view drew no image.")});
    if (m_bands.isNull()) {
      // The first band tells the pixel format and ratio a grab gives; the rest are drawn straight
      // into the whole image, which is never copied on this thread.
      const QImage band = m_view->grab(QRect(0, top, size.width(), height)).toImage();
      if (band.isNull()) return finish({WebViewSnapshotResult::Status::failed, {}, QStringLiteral("The web view drew no image.")});
      const qreal ratio = band.devicePixelRatio();
      m_bands = WebFrameMemory::hugePageImage(QSize(qRound(size.width() * ratio), qRound(size.height() * ratio)), band.format());
      if (m_bands.isNull()) return finish({WebViewSnapshotResult::Status::failed, {}, QStringLiteral("The web view is too large to draw.")});
      m_bands.setDevicePixelRatio(ratio);
      m_bandsOpaque = !band.hasAlphaChannel();
      const int firstRow = qRound(top * ratio);
      const int rows = std::min(band.height(), m_bands.height() - firstRow);
      const qsizetype bytes = std::min(band.bytesPerLine(), m_bands.bytesPerLine());
      for (int row = 0; row < rows; ++row) std::memcpy(m_bands.scanLine(firstRow + row), band.constScanLine(row), size_t(bytes));
    } else {
      // As a grab does: a view that is not opaque is drawn on transparent pixels.
      const QRect area(0, top, size.width(), height);
      if (!m_bandsOpaque) {
        QPainter clear(&m_bands);
        clear.setCompositionMode(QPainter::CompositionMode_Source);
        clear.fillRect(area, Qt::transparent);
      }
      m_view->render(&m_bands, area.topLeft(), QRegion(area),
                     QWidget::DrawWindowBackground | QWidget::DrawChildren | QWidget::IgnoreMask);
    }
    const int next = top + height;
    QPointer<WebViewSnapshotCall> self(this);
    if (next < size.height()) {
      m_scheduler.async([self, next] { if (self) self->grabBand(next); });
      return;
    }
    if (m_watch && m_watch->frameCount() != m_bandsFrom && ++m_bandRestarts <= 2) {
      m_scheduler.async([self] { if (self) self->grab(); });
      return;
    }
    finish({WebViewSnapshotResult::Status::image, m_bands, {}});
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
  QPointer<WebViewFrameWatch> m_drawnSince;
  QPointer<WebViewFrameWatch> m_watch;
  std::function<void(const WebViewSnapshotResult&)> m_completion;
  Scheduler& m_scheduler;
  QString m_token;
  qint64 m_startedMs = 0;
  qint64 m_frameWaitStartMs = 0;
  QImage m_bands;
  bool m_bandsOpaque = true;
  int m_bandHeight = 1;
  int m_bandsFrom = 0;
  int m_bandRestarts = 0;
};

}  // namespace

WebViewFrameWatch::WebViewFrameWatch(QWebEngineView* view, QObject* parent) : QObject(parent) {
  // The page is drawn by a Qt Quick widget inside the view; its scene reports each frame.
  QQuickWidget* scene = view ? view->findChild<QQuickWidget*>() : nullptr;
  m_sinceLastFrame.start();
  if (!scene) return;
  m_scene = scene;
  connect(scene->quickWindow(), &QQuickWindow::afterRendering, this, [this] {
    if (m_scene) m_lastFrameSize = m_scene->size();
    ++m_frames;
    m_sinceLastFrame.restart();
  }, Qt::DirectConnection);
}

QSize WebViewFrameWatch::sceneSize() const { return m_scene ? m_scene->size() : QSize(); }

void snapshotWebViewAfterScreenUpdates(QWebEngineView* view, bool afterResize,
                                       std::function<void(const WebViewSnapshotResult&)> completion,
                                       Scheduler& scheduler, QPointer<WebViewFrameWatch> drawnSince) {
  auto* call = new WebViewSnapshotCall(view, afterResize, std::move(completion), scheduler, std::move(drawnSince));
  // Never completes inside the caller.
  QPointer<WebViewSnapshotCall> guard(call);
  scheduler.async([guard] { if (guard) guard->start(); });
}
