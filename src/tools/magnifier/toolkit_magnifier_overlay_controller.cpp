#include "tools/magnifier/toolkit_magnifier_overlay_controller.h"

#include "ui/windows/toolkit_host_capability.h"

#include "platform/desktop/x11_pointer_monitor.h"
#include "platform/foundation/scheduler.h"
#include "tools/magnifier/toolkit_magnifier_capture.h"
#include "tools/magnifier/toolkit_magnifier_screens.h"
#include "tools/magnifier/toolkit_magnifier_state.h"
#include "tools/magnifier/views/toolkit_magnifier_overlay_window_manager.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>

#include <algorithm>

ToolkitMagnifierOverlayController& ToolkitMagnifierOverlayController::shared() {
  static ToolkitMagnifierOverlayController* controller =
      new ToolkitMagnifierOverlayController(ToolkitMagnifierState::shared(), Scheduler::main());
  return *controller;
}

ToolkitMagnifierOverlayController::ToolkitMagnifierOverlayController(ToolkitMagnifierState& state, Scheduler& scheduler,
                                                                     std::unique_ptr<ToolkitMagnifierScreens> screens,
                                                                     ToolkitMagnifierRenderer::Grab grab, QObject* parent)
    : QObject(parent),
      m_state(state),
      m_scheduler(scheduler),
      m_releaseWindowWatch(!grab),
      m_screens(screens ? std::move(screens) : std::make_unique<ToolkitMagnifierScreens>()),
      m_windowManager(std::make_unique<ToolkitMagnifierOverlayWindowManager>(*m_screens, state.appSettings())),
      m_renderer(std::make_unique<ToolkitMagnifierRenderer>(scheduler, std::move(grab))),
      m_pointerMonitor(std::make_unique<X11PointerMonitor>()) {
  QPointer<ToolkitMagnifierOverlayController> self(this);
  m_renderer->requestProvider = [self]() -> std::optional<ToolkitMagnifierRenderRequest> {
    return self ? self->makeRenderRequest() : std::nullopt;
  };
  m_renderer->frameHandler = [self](const QImage& image) {
    if (!self) return;
    self->m_lastImage = image;
    self->updateOverlay(image);
  };
  connect(&m_state, &ToolkitMagnifierState::isEnabledChanged, this, &ToolkitMagnifierOverlayController::deliver);
  connect(&m_state, &ToolkitMagnifierState::lookChanged, this, &ToolkitMagnifierOverlayController::stateChanged);
  // A frozen lens on a display that went away follows the pointer again at the next frame.
  connect(m_screens.get(), &ToolkitMagnifierScreens::changed, this, [this] { updateOverlay(m_lastImage); });
  deliver(m_state.isEnabled());
}

ToolkitMagnifierOverlayController::~ToolkitMagnifierOverlayController() {
  m_pointerMonitor->stop();
  m_renderer->stop();
}

bool ToolkitMagnifierOverlayController::isWatchingInput() const { return m_pointerMonitor->isRunning(); }

// Each distinct value, in order, on a later turn of the main thread: on then off within one
// turn still ends off, with everything undone.
void ToolkitMagnifierOverlayController::deliver(bool enabled) {
  if (m_lastDelivered == enabled) return;
  m_lastDelivered = enabled;
  QPointer<ToolkitMagnifierOverlayController> self(this);
  m_scheduler.async([self, enabled] {
    if (!self) return;
    if (enabled)
      self->activate();
    else
      self->deactivate();
  });
}

void ToolkitMagnifierOverlayController::activate() {
  // The compositing manager is known before the first frame, so that no window is ever shown
  // unshaped without one.
  QPointer<ToolkitMagnifierOverlayController> self(this);
  X11PointerMonitor::Callbacks callbacks;
  callbacks.clicked = [self] {
    if (self && self->m_active) self->m_renderer->invalidateContent();
  };
  callbacks.scrolled = [self] {
    if (self && self->m_active) self->m_renderer->noteContentActivity(0.15);  // X11 scrolls have no phases
  };
  callbacks.compositingChanged = [self](bool present) {
    if (self && self->m_active) self->m_windowManager->setCompositingAvailable(present);
  };
  const bool watching = m_pointerMonitor->start(callbacks);
  m_active = true;
  m_windowManager->setCompositingAvailable(watching && m_pointerMonitor->compositingManagerPresent());
  m_windowManager->showAll();
  updateOverlay(m_lastImage);
  double rate = 60;
  if (const auto screen = m_screens->screenFor(currentLensCenter()); screen && screen->refreshRate >= 1)
    rate = std::min(60.0, screen->refreshRate);
  m_renderer->setTickInterval(1000.0 / rate);
  m_renderer->start();
}

void ToolkitMagnifierOverlayController::deactivate() {
  m_active = false;
  m_pointerMonitor->stop();
  m_renderer->stop();
  if (m_releaseWindowWatch) ToolkitMagnifierCapture::releaseWindowWatch();
  m_windowManager->hideAll();
  m_lastImage = QImage();
  m_state.setTrackingMode(ToolkitMagnifierTrackingMode::followingCursor());
  m_state.sessionLensCenter = QPointF();
  m_state.sessionLensDisplayID = 0;
}

void ToolkitMagnifierOverlayController::stateChanged() {
  m_renderer->invalidateContent();
  updateOverlay(m_lastImage);
}

std::optional<QPointF> ToolkitMagnifierOverlayController::pointer() const {
  if (m_pointerOverride) return m_pointerOverride();
  if (const std::optional<QPoint> root = m_pointerMonitor->position()) {
    // Root pixels to Qt's coordinates: over the scale of the display the point is on.
    for (const ToolkitMagnifierScreen& screen : m_screens->screens()) {
      const QRectF native(screen.frame.topLeft() * screen.scale, screen.frame.size() * screen.scale);
      if (native.contains(QPointF(*root))) return screen.frame.topLeft() + (QPointF(*root) - native.topLeft()) / screen.scale;
    }
    return QPointF(*root);
  }
  if (qGuiApp) return QPointF(QCursor::pos());  // until the monitor has answered
  return std::nullopt;
}

QPointF ToolkitMagnifierOverlayController::clampedInto(const QPointF& p, const QRectF& frame) const {
  const double half = m_state.size() / 2;
  // The lower bound first, so that a lens larger than its display hangs over the far edge.
  return {std::min(std::max(p.x(), frame.left() + half), frame.right() - half),
          std::min(std::max(p.y(), frame.top() + half), frame.bottom() - half)};
}

QPointF ToolkitMagnifierOverlayController::currentLensCenter() const {
  const ToolkitMagnifierTrackingMode mode = m_state.trackingMode();
  if (mode.frozen) {
    std::optional<ToolkitMagnifierScreen> screen = m_screens->screenWithID(mode.anchor.displayID);
    if (!screen) screen = m_screens->screenFor(mode.anchor.center);
    return screen ? clampedInto(mode.anchor.center, screen->frame) : mode.anchor.center;
  }
  const QPointF p = pointer().value_or(QPointF());
  const std::optional<ToolkitMagnifierScreen> screen = m_screens->screenFor(p);
  return screen ? clampedInto(p, screen->frame) : p;
}

std::optional<ToolkitMagnifierRenderRequest> ToolkitMagnifierOverlayController::makeRenderRequest() const {
  if (!m_state.isEnabled()) return std::nullopt;
  const QPointF center = currentLensCenter();
  const std::optional<ToolkitMagnifierScreen> screen = m_screens->screenFor(center);
  if (!screen) return std::nullopt;
  ToolkitMagnifierRenderRequest request;
  request.center = center;
  request.lensSize = QSizeF(m_state.size(), m_state.size());
  request.zoomLevel = m_state.zoomLevel();
  request.screenFrame = screen->frame;
  request.displayID = screen->displayID;
  request.exclusionWindowID = m_windowManager->overlayWindowNumber(center);
  request.frozen = m_state.trackingMode().frozen;
  return request;
}

void ToolkitMagnifierOverlayController::updateOverlay(const QImage& image) {
  if (!m_state.isEnabled()) return;
  const ToolkitMagnifierTrackingMode mode = m_state.trackingMode();
  if (mode.frozen && !m_screens->screenWithID(mode.anchor.displayID)) {
    // Its display is gone: follow the pointer again (the change redraws through stateChanged).
    m_state.setTrackingMode(ToolkitMagnifierTrackingMode::followingCursor());
    return;
  }
  const QPointF center = currentLensCenter();
  quint32 display = mode.anchor.displayID;
  if (!mode.frozen) {
    const std::optional<ToolkitMagnifierScreen> screen = m_screens->screenFor(center);
    display = screen ? screen->displayID : 0;
  }
  m_state.sessionLensCenter = center;
  m_state.sessionLensDisplayID = display;
  m_windowManager->update(image, m_state, center);
}

void toggleToolkitMagnifier() {
  // A build without the magnifier's host offers no lens to switch.
  if (!ToolkitHostCapabilities::isSupported(ToolkitHostCapability::magnifierHostUI)) return;
  ToolkitMagnifierState& state = ToolkitMagnifierOverlayController::shared().state();
  state.setEnabled(!state.isEnabled());
}

void toggleToolkitMagnifierFreeze() {
  ToolkitMagnifierState& state = ToolkitMagnifierState::shared();
  if (!state.isEnabled()) return;
  state.setFrozen(!state.trackingMode().frozen);
}
