#include "tools/magnifier/views/toolkit_magnifier_overlay_window_manager.h"

#include "colour_vision/colour_vision_mapping.h"
#include "platform/capture/capture_exclusion_registry.h"
#include "platform/foundation/log.h"
#include "settings/store/app_settings.h"
#include "settings/store/system_colors.h"
#include "tools/magnifier/views/toolkit_magnifier_overlay_window.h"

namespace {
bool g_overlayVisible = false;
QList<qint64> g_visibleWindowNumbers;
}  // namespace

ToolkitMagnifierOverlayWindowManager::ToolkitMagnifierOverlayWindowManager(ToolkitMagnifierScreens& screens,
                                                                           AppSettings& settings, QObject* parent)
    : QObject(parent), m_screens(screens), m_settings(settings) {
  connect(&m_screens, &ToolkitMagnifierScreens::changed, this, &ToolkitMagnifierOverlayWindowManager::syncSurfaces);
}

ToolkitMagnifierOverlayWindowManager::~ToolkitMagnifierOverlayWindowManager() {
  hideAll();
  qDeleteAll(m_surfaces);
}

bool ToolkitMagnifierOverlayWindowManager::isOverlayVisible() { return g_overlayVisible; }

QList<qint64> ToolkitMagnifierOverlayWindowManager::visibleWindowNumbers() { return g_visibleWindowNumbers; }

void ToolkitMagnifierOverlayWindowManager::applyMapping(ToolkitMagnifierOverlayWindow* window) {
  const bool mapped = m_visible && window->wantsToBeMapped();
  if (mapped && !window->isVisible()) {
    window->show();
    window->raise();
  } else if (!mapped && window->isVisible()) {
    window->hide();
  }
}

void ToolkitMagnifierOverlayWindowManager::syncSurfaces() {
  QList<quint32> live;
  for (const ToolkitMagnifierScreen& screen : m_screens.screens()) {
    live << screen.displayID;
    if (ToolkitMagnifierOverlayWindow* window = m_surfaces.value(screen.displayID)) {
      window->setFrame(screen.frame);
      continue;
    }
    auto* window = new ToolkitMagnifierOverlayWindow(screen.frame);
    window->setCompositing(m_compositing.value_or(false));
    m_surfaces.insert(screen.displayID, window);
    applyMapping(window);  // a display that comes while shown gets its overlay at once
  }
  for (auto it = m_surfaces.begin(); it != m_surfaces.end();) {
    if (live.contains(it.key())) {
      ++it;
      continue;
    }
    it.value()->hide();
    it.value()->deleteLater();
    it = m_surfaces.erase(it);
  }
  publish();
}

void ToolkitMagnifierOverlayWindowManager::showAll() {
  syncSurfaces();
  m_visible = true;
  for (ToolkitMagnifierOverlayWindow* window : std::as_const(m_surfaces)) applyMapping(window);
  g_overlayVisible = true;
  publish();
}

void ToolkitMagnifierOverlayWindowManager::hideAll() {
  m_visible = false;
  for (ToolkitMagnifierOverlayWindow* window : std::as_const(m_surfaces)) window->hide();
  g_overlayVisible = false;
  publish();
}

void ToolkitMagnifierOverlayWindowManager::setCompositingAvailable(bool available) {
  if (!available && !m_toldNoCompositing) {
    qlog(QStringLiteral("🔎 Magnifier: focus dimming needs a compositing manager"));
    m_toldNoCompositing = true;  // once a run: the application has one manager
  }
  m_compositing = available;
  for (ToolkitMagnifierOverlayWindow* window : std::as_const(m_surfaces)) {
    window->setCompositing(available);
    applyMapping(window);
  }
  publish();
}

// The visible windows' numbers, and the capture-exclusion registry kept to the same list.
void ToolkitMagnifierOverlayWindowManager::publish() {
  QList<quint32> visible;
  if (m_visible) {
    for (ToolkitMagnifierOverlayWindow* window : std::as_const(m_surfaces))
      if (window->isVisible() && window->windowNumber() >= 1) visible << window->windowNumber();
  }
  g_visibleWindowNumbers.clear();
  for (quint32 number : visible) g_visibleWindowNumbers << qint64(number);
  CaptureExclusionRegistry& registry = CaptureExclusionRegistry::shared();
  for (quint32 number : std::as_const(m_registered))
    if (!visible.contains(number)) registry.unregisterWindow(number);
  for (quint32 number : visible)
    if (!m_registered.contains(number)) registry.registerWindow(number, CaptureExclusionKind::magnifier);
  m_registered = visible;
}

std::optional<quint32> ToolkitMagnifierOverlayWindowManager::overlayWindowNumber(const QPointF& at) const {
  const std::optional<ToolkitMagnifierScreen> screen = m_screens.screenFor(at);
  if (!screen) return std::nullopt;
  ToolkitMagnifierOverlayWindow* window = m_surfaces.value(screen->displayID);
  if (!window) return std::nullopt;
  return window->windowNumber();
}

void ToolkitMagnifierOverlayWindowManager::update(const QImage& image, const ToolkitMagnifierState& state,
                                                  const QPointF& center) {
  if (m_surfaces.isEmpty()) return;
  const std::optional<ToolkitMagnifierScreen> screen = m_screens.screenFor(center);
  const bool showsBorder = m_settings.toolkitMagnifierShowsBorder();
  const QColor outline = colorblindAdjustedNSColor(
      state.outlineColor() == ToolkitMagnifierOutlineColor::blue ? SystemColors::blue() : SystemColors::orange());
  bool mappingChanged = false;
  for (auto it = m_surfaces.cbegin(); it != m_surfaces.cend(); ++it) {
    ToolkitMagnifierOverlayWindow* window = it.value();
    std::optional<QRectF> lens;
    if (screen && it.key() == screen->displayID) {
      const double s = state.size();
      const QPointF origin = window->geometry().topLeft();
      lens = QRectF(center.x() - origin.x() - s / 2, center.y() - origin.y() - s / 2, s, s);
    }
    const bool wasVisible = window->isVisible();
    window->updateLens(image, state, lens, showsBorder, outline);
    applyMapping(window);
    mappingChanged = mappingChanged || wasVisible != window->isVisible();
  }
  if (mappingChanged) publish();
}
