#pragma once

#include "platform/foundation/scheduler.h"

#include <QElapsedTimer>
#include <QImage>
#include <QString>
#include <functional>

#include <QObject>
#include <QPointer>
#include <QSize>

class QQuickWidget;
class QWebEngineView;

// Counts the frames the view's scene draws from the moment it is made, and the size of the
// last one.
class WebViewFrameWatch final : public QObject {
 public:
  explicit WebViewFrameWatch(QWebEngineView* view, QObject* parent = nullptr);
  // False when the view draws through no scene this watch can see.
  bool isWatching() const { return !m_scene.isNull(); }
  int frameCount() const { return m_frames; }
  QSize lastFrameSize() const { return m_lastFrameSize; }
  QSize sceneSize() const;
  // Milliseconds since the last frame (or since the watch began, before the first).
  qint64 quietMs() const { return m_sinceLastFrame.elapsed(); }

 private:
  QPointer<QQuickWidget> m_scene;
  int m_frames = 0;
  QSize m_lastFrameSize;
  QElapsedTimer m_sinceLastFrame;
};

struct WebViewSnapshotResult {
  enum class Status { image, viewGone, failed, pageStopped };
  Status status = Status::image;
  QImage image;  // its devicePixelRatio turns pixels back into view points
  QString message;
};

// An image of what the web view shows once the screen has caught up with the page: the page
// gets two animation frames, then the view waits for a frame drawn since the request (at most
// 100 ms, since an unchanged page draws none; after a resize up to 3 s, for frames of the new
// size that have paused for a moment: the page's first frame at a new size can take most of a
// second, and the scene's own first frame at that size still holds the old picture), and then the view is
// grabbed, a tall one in bands of a quarter of a million points, one per turn of the event loop.
// The completion runs exactly once on the interface thread, never inside the caller.
//
// `drawnSince`, a watch made before the page last moved (a scroll), saves the wait for a frame of
// an unchanged page: a frame it saw already showed the page where it now rests. Not after a resize.
void snapshotWebViewAfterScreenUpdates(QWebEngineView* view, bool afterResize,
                                       std::function<void(const WebViewSnapshotResult&)> completion,
                                       Scheduler& scheduler = Scheduler::main(),
                                       QPointer<WebViewFrameWatch> drawnSince = nullptr);
