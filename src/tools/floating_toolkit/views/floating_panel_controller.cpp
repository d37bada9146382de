#include "tools/floating_toolkit/views/floating_panel_controller.h"

#include "platform/capture/capture_exclusion_registry.h"
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"
#include "settings/store/app_settings.h"
#include "ui/theme/views/themed_root.h"
#include "tools/floating_toolkit/views/floating_panel.h"
#include "tools/floating_toolkit/views/floating_toolkit_view.h"
#include "ui/windows/views/quillora_borderless_window_movement_controller.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace floating_panel_controller_detail {

constexpr QSize kInitialPanelSize(340, 52);
constexpr int kResizeAnimationMs = 350;
constexpr int kRememberedPlacements = 8;

// Tells the controller of moves of the panel it did not make itself.
class PanelMoveWatcher : public QObject {
 public:
  PanelMoveWatcher(QObject* parent, std::function<void()> moved) : QObject(parent), m_moved(std::move(moved)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Move) m_moved();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> m_moved;
};

}  // namespace floating_panel_controller_detail

using namespace floating_panel_controller_detail;

FloatingPanelController& FloatingPanelController::shared() {
  static FloatingPanelController* controller =
      new FloatingPanelController(AppSettings::shared(), UserDefaults::standard(),
                                  QuilloraBorderlessWindowMovementController::shared(),
                                  CaptureExclusionRegistry::shared(), Scheduler::main());
  return *controller;
}

FloatingPanelController::FloatingPanelController(AppSettings& settings, UserDefaults& defaults,
                                                 QuilloraBorderlessWindowMovementController& mover,
                                                 CaptureExclusionRegistry& exclusions, Scheduler& scheduler,
                                                 QObject* parent)
    : QObject(parent),
      m_settings(settings),
      m_mover(mover),
      m_exclusions(exclusions),
      m_scheduler(scheduler),
      m_positionStore(defaults) {}

FloatingPanelController::~FloatingPanelController() {
  if (m_registeredWindow) m_exclusions.unregisterWindow(m_registeredWindow);
  delete m_panel;
}

FloatingPanel* FloatingPanelController::panel() const { return m_panel; }
FloatingToolkitView* FloatingPanelController::view() const { return m_view; }

QList<FloatingPanelScreen> FloatingPanelController::currentScreens() {
  QList<FloatingPanelScreen> screens;
  const QScreen* primary = QGuiApplication::primaryScreen();
  for (const QScreen* screen : QGuiApplication::screens())
    screens.append({screen->geometry(), screen->availableGeometry(), screen == primary});
  return screens;
}

void FloatingPanelController::setUp() {
  if (m_isSetUp) return;
  m_isSetUp = true;
  if (m_settings.showFloatingToolkit()) createAndShowPanel();
  connect(&m_settings, &AppSettings::settingChanged, this, [this](SettingId id) {
    if (id == SettingId::showFloatingToolkit) {
      if (m_settings.showFloatingToolkit()) {
        m_isTemporarilyHidden = false;
        createAndShowPanel();
      } else {
        destroyPanel();
      }
    } else if (id == SettingId::floatingToolkitOpacity) {
      if (m_panel) m_panel->setWindowOpacity(m_settings.floatingToolkitOpacity());
    }
  });
  connect(&m_settings, &AppSettings::floatingToolkitMeasuredSizeChanged, this, [this](QSizeF size) {
    if (m_lastMeasuredSize && std::abs(size.width() - m_lastMeasuredSize->width()) < 0.5 &&
        std::abs(size.height() - m_lastMeasuredSize->height()) < 0.5)
      return;
    m_lastMeasuredSize = size;
    applyMeasuredContentSize();
  });
  if (qGuiApp) {
    auto screensChanged = [this] { applyMeasuredContentSize(); };
    connect(qGuiApp, &QGuiApplication::screenAdded, this, screensChanged);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, screensChanged);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, screensChanged);
  }
}

void FloatingPanelController::createAndShowPanel() {
  if (m_panel) {
    orderFront();
    return;
  }
  auto* panel = new FloatingPanel;
  ThemedRoot::install(panel, m_settings);
  m_view = new FloatingToolkitView(m_settings, m_doors, m_scheduler, panel);
  m_view->move(0, 0);
  // The size the bar last measured (when known) before the saved place is applied: the place was
  // stored for that size, and the bar keeps its top-right corner as it takes its measured size,
  // so a panel snapped flush to the right edge reopens there.
  const QSizeF measured = m_settings.floatingToolkitMeasuredSize();
  panel->resize(measured.width() > 1 && measured.height() > 1
                    ? QSize(int(std::lround(measured.width())), int(std::lround(measured.height())))
                    : kInitialPanelSize);
  panel->setWindowOpacity(m_settings.floatingToolkitOpacity());
  m_panel = panel;
  m_positionStore.windowMoveHandlingEnabled = true;

  const QList<FloatingPanelScreen> screens = currentScreens();
  if (const std::optional<QPoint> saved = m_positionStore.savedOrigin())
    placeAt(FloatingPanelPositionStore::clampedOrigin(*saved, panel->size(), screens));
  else if (const std::optional<QPoint> initial = FloatingPanelPositionStore::initialOrigin(panel->size(), screens))
    placeAt(*initial);

  m_mover.registerWindow(panel, true, false, [this](bool active) { dragActiveChanged(active); });
  panel->installEventFilter(new PanelMoveWatcher(panel, [this] { userMoved(); }));
  // The bar's measured size may have been reported before the panel existed.
  m_lastMeasuredSize = m_settings.floatingToolkitMeasuredSize();
  applyMeasuredContentSize();
  orderFront();
  refreshCachedPanelState();
  qlog(QStringLiteral("🧰 FloatingPanelController: Panel created and shown"));
}

void FloatingPanelController::destroyPanel() {
  if (m_panel) {
    m_mover.unregisterWindow(m_panel);
    orderOut();
    m_panel->deleteLater();
  }
  m_panel = nullptr;
  m_view = nullptr;
  m_previousCollapsibleMode.reset();
  m_isTemporarilyHidden = false;
  refreshCachedPanelState();
  qlog(QStringLiteral("🧰 FloatingPanelController: Panel destroyed (master toggle off)"));
}

void FloatingPanelController::toggleVisibilityFromHotkey() {
  if (!m_settings.showFloatingToolkit()) return;
  m_isTemporarilyHidden = !m_isTemporarilyHidden;
  if (!m_isTemporarilyHidden) {
    if (m_panel) orderFront();
    qlog(QStringLiteral("🧰 FloatingPanelController: Panel restored via hotkey"));
  } else {
    if (m_panel) orderOut();
    qlog(QStringLiteral("🧰 FloatingPanelController: Panel temporarily hidden via hotkey"));
  }
  refreshCachedPanelState();
}

void FloatingPanelController::recordingStateChanged() {
  if (m_view) m_view->recordingStateChanged();
}

// Shown and raised without taking the focus, and kept out of captures while on screen.
void FloatingPanelController::orderFront() {
  if (!m_panel) return;
  m_panel->show();
  m_panel->raise();
  const auto id = quint32(m_panel->winId());
  if (id != m_registeredWindow) {
    if (m_registeredWindow) m_exclusions.unregisterWindow(m_registeredWindow);
    m_registeredWindow = id;
    m_exclusions.registerWindow(id, CaptureExclusionKind::panel);
  }
}

void FloatingPanelController::orderOut() {
  if (m_panel) m_panel->hide();
  if (m_registeredWindow) m_exclusions.unregisterWindow(m_registeredWindow);
  m_registeredWindow = 0;
}

void FloatingPanelController::notePlacedOrigin(const QPoint& origin) {
  m_placedOrigins.removeAll(origin);
  m_placedOrigins.append(origin);
  while (m_placedOrigins.size() > kRememberedPlacements) m_placedOrigins.removeFirst();
}

void FloatingPanelController::placeAt(const QPoint& origin) {
  if (!m_panel) return;
  notePlacedOrigin(origin);
  m_panel->move(origin);
}

void FloatingPanelController::applyMeasuredContentSize() {
  if (!m_panel) return;
  const QSizeF measured = m_settings.floatingToolkitMeasuredSize();
  if (measured.width() <= 1 || measured.height() <= 1) return;
  const QSize size(int(std::lround(measured.width())), int(std::lround(measured.height())));
  const QRect frame = (m_resize && m_resize->state() == QAbstractAnimation::Running) ? m_resize->endValue().toRect()
                                                                                     : m_panel->geometry();
  // The top-right corner stays: the bar grows and shrinks to the left and downwards.
  const QRect target(frame.x() + frame.width() - size.width(), frame.y(), size.width(), size.height());
  const bool mode = m_settings.floatingToolkitCollapsibleModeEnabled();
  const bool animated = mode && m_previousCollapsibleMode && *m_previousCollapsibleMode == mode && m_panel->isVisible();
  m_previousCollapsibleMode = mode;
  if (m_resize) m_resize->stop();
  notePlacedOrigin(target.topLeft());
  if (!animated || target == frame) {
    m_panel->setGeometry(target);
    return;
  }
  auto* animation = new QPropertyAnimation(m_panel, "geometry", m_panel);
  animation->setDuration(kResizeAnimationMs);
  animation->setEasingCurve(QEasingCurve::InOutQuad);
  animation->setStartValue(frame);
  animation->setEndValue(target);
  m_resize = animation;
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void FloatingPanelController::refreshCachedPanelState() {
  m_cachedPanelWindowNumber = m_panel ? quint32(m_panel->winId()) : 0;
  m_cachedPanelIsVisible = m_panel && m_panel->isVisible();
}

void FloatingPanelController::dragActiveChanged(bool active) {
  m_dragging = active;
  if (!active) userMoved();
}

// A move the controller did not make (a drop, or the window manager moving the panel) lines the
// panel up with a near edge and remembers that place; moves while a drag lasts wait for the drop.
void FloatingPanelController::userMoved() {
  if (!m_panel || m_dragging) return;
  if (m_resize && m_resize->state() == QAbstractAnimation::Running) return;
  const QRect frame = m_panel->geometry();
  if (m_placedOrigins.contains(frame.topLeft())) return;
  if (const std::optional<QPoint> aligned = m_positionStore.alignToNearestEdge(frame, currentScreens())) {
    if (*aligned != frame.topLeft()) placeAt(*aligned);
    else notePlacedOrigin(*aligned);
  }
}
