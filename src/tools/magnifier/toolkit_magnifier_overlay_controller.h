#pragma once

#include "tools/magnifier/toolkit_magnifier_render_request.h"
#include "tools/magnifier/toolkit_magnifier_renderer.h"
#include "tools/magnifier/toolkit_magnifier_screens.h"

#include <QImage>
#include <QObject>
#include <QPointF>
#include <functional>
#include <memory>
#include <optional>

class Scheduler;
class ToolkitMagnifierOverlayWindowManager;
class ToolkitMagnifierState;
class X11PointerMonitor;

// The magnifier's conductor. It follows the state: switched on, it shows the overlay windows,
// watches the pointer, clicks, scrolls and the compositing manager, and starts the renderer;
// switched off, it undoes all of that. Each frame it places the lens (under the pointer, kept on
// the pointer's display, or at the frozen anchor), records where in the state, and hands the
// image to the overlay. Main thread.
class ToolkitMagnifierOverlayController : public QObject {
  Q_OBJECT
 public:
  // Where the pointer is, in Qt's global coordinates; none when unknown.
  using PointerSource = std::function<std::optional<QPointF>()>;

  static ToolkitMagnifierOverlayController& shared();
  // `screens` and `grab` are for tests (a fake screen list, a fake grab); by default the
  // connected displays and ToolkitMagnifierCapture.
  ToolkitMagnifierOverlayController(ToolkitMagnifierState& state, Scheduler& scheduler,
                                    std::unique_ptr<ToolkitMagnifierScreens> screens = nullptr,
                                    ToolkitMagnifierRenderer::Grab grab = {}, QObject* parent = nullptr);
  ~ToolkitMagnifierOverlayController() override;

  ToolkitMagnifierState& state() const { return m_state; }
  QImage lastImage() const { return m_lastImage; }
  // Redraws with the image, the current state and lens position; nothing while off.
  void updateOverlay(const QImage& image);

  QPointF currentLensCenter() const;
  std::optional<ToolkitMagnifierRenderRequest> makeRenderRequest() const;

  // For tests.
  void setPointerSource(PointerSource source) { m_pointerOverride = std::move(source); }
  ToolkitMagnifierOverlayWindowManager& windowManager() const { return *m_windowManager; }
  ToolkitMagnifierRenderer& renderer() const { return *m_renderer; }
  ToolkitMagnifierScreens& screens() const { return *m_screens; }
  bool isWatchingInput() const;
  bool isActive() const { return m_active; }

 private:
  void deliver(bool enabled);
  void activate();
  void deactivate();
  void stateChanged();
  std::optional<QPointF> pointer() const;
  QPointF clampedInto(const QPointF& point, const QRectF& frame) const;

  ToolkitMagnifierState& m_state;
  Scheduler& m_scheduler;
  bool m_releaseWindowWatch;  // the real grab's, when it is the one in use
  std::unique_ptr<ToolkitMagnifierScreens> m_screens;
  std::unique_ptr<ToolkitMagnifierOverlayWindowManager> m_windowManager;
  std::unique_ptr<ToolkitMagnifierRenderer> m_renderer;
  std::unique_ptr<X11PointerMonitor> m_pointerMonitor;
  PointerSource m_pointerOverride;
  std::optional<bool> m_lastDelivered;
  bool m_active = false;
  QImage m_lastImage;
};

// The magnifier's commands for the rest of the application (status menu, hot keys, tools).
void toggleToolkitMagnifier();
void toggleToolkitMagnifierFreeze();
