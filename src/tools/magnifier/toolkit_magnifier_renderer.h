#pragma once

#include "tools/magnifier/toolkit_magnifier_render_request.h"

#include <QImage>
#include <QObject>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <optional>

class Scheduler;

// The magnifier's frame source. While running it ticks at the display's rate (at most 60 a
// second); each tick asks the owner what the lens needs and grabs the region under the lens anew,
// or, for a frozen lens that nothing that matters changed for, hands back the last image. One grab at a time; a
// tick during a grab is owed only while the content is known to move (after a scroll); a grab
// whose content was invalidated while it ran is thrown away and repeated at once. Main thread.
class ToolkitMagnifierRenderer : public QObject {
  Q_OBJECT
 public:
  using Completion = std::function<void(const QImage&)>;  // a null image: the grab failed
  // Grabs the region of a request; calls the completion exactly once, on the main thread.
  using Grab = std::function<void(const ToolkitMagnifierRenderRequest&, Completion)>;

  // `grab` defaults to ToolkitMagnifierCapture::capture; `dropContentCache` to its cache reset.
  ToolkitMagnifierRenderer(Scheduler& scheduler, Grab grab = {}, std::function<void()> dropContentCache = {},
                           QObject* parent = nullptr);

  std::function<std::optional<ToolkitMagnifierRenderRequest>()> requestProvider;
  std::function<void(const QImage&)> frameHandler;

  // Ticks every `intervalMs` from the next start on (default 1000 / 60).
  void setTickInterval(double intervalMs);
  void start();  // restarts from a clean state when running
  void stop();
  bool isRunning() const { return m_running; }
  void tick();
  // The content is moving (a scroll): every tick grabs anew for `seconds` from now.
  void noteContentActivity(double seconds);
  // The content changed in a way the request does not show: the next tick grabs, and a grab
  // under way is not accepted.
  void invalidateContent();

  bool isInFlight() const { return m_inFlight; }
  qint64 contentEpoch() const { return m_contentEpoch; }

  // Below 1.5 (or not a number above 5) magnifies by the bound.
  static double effectiveZoom(double zoomLevel);
  // The region a request grabs, in points: the lens over the zoom, at least 12 each way.
  static QSizeF sourceSize(const ToolkitMagnifierRenderRequest& request);
  static bool mayReuse(const ToolkitMagnifierRenderRequest& last, const ToolkitMagnifierRenderRequest& next);

 private:
  bool activelyRefreshing();
  void timerFired();
  void complete(qint64 epoch, const ToolkitMagnifierRenderRequest& request, const QImage& image);

  Scheduler& m_scheduler;
  Grab m_grab;
  std::function<void()> m_dropContentCache;
  // Single shots aimed at whole multiples of the interval, so that 16⅔ ms ticks come 60 times a
  // second although a timer counts whole milliseconds.
  QTimer m_timer;
  QElapsedTimer m_clock;
  double m_intervalMs = 1000.0 / 60;
  qint64 m_ticks = 0;
  bool m_running = false;
  bool m_inFlight = false;
  std::optional<ToolkitMagnifierRenderRequest> m_lastRequest;
  QImage m_lastImage;
  qint64 m_contentEpoch = 0;
  std::optional<qint64> m_activeRefreshUntilMs;
  bool m_pendingTickAfterInFlight = false;
};
