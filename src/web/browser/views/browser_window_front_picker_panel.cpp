#include "web/browser/views/browser_window_front_picker_panel.h"

#include "settings/store/app_settings.h"
#include "ui/windows/views/quillora_borderless_window_movement_controller.h"
#include "ui/windows/views/quillora_outside_click_dismiss_monitor.h"
#include "ui/windows/views/window_stays_on_top.h"
#include "web/browser/views/browser_window_sectioned_picker_view.h"
#include "web/browser/views/launch_picker_panel_surface.h"

BrowserWindowFrontPickerPanelController& BrowserWindowFrontPickerPanelController::shared() {
  static auto* controller = new BrowserWindowFrontPickerPanelController;
  return *controller;
}

BrowserWindowFrontPickerPanelController::BrowserWindowFrontPickerPanelController(AppSettings* settings)
    : m_settings(settings), m_outsideClickMonitor(new QuilloraOutsideClickDismissMonitor(this)) {
  m_panel = new BrowserLaunchPickerPanel(QSize(560, 440), QSize(480, 380));
  m_panel->setObjectName(QStringLiteral("browserWindowFrontPickerPanel"));
  // Unlike the launch picker, this panel floats whether pinned or not; pinning only keeps it
  // from closing on clicks elsewhere.
  applyWindowStaysOnTop(m_panel, true);
  QuilloraBorderlessWindowMovementController::shared().registerWindow(m_panel, true);
}

BrowserWindowFrontPickerPanelController::~BrowserWindowFrontPickerPanelController() {
  removeKeyMonitor();
  m_outsideClickMonitor->stop();
  delete m_panel;
}

bool BrowserWindowFrontPickerPanelController::isWatchingOutsideClicks() const {
  return m_outsideClickMonitor->isWatching();
}

void BrowserWindowFrontPickerPanelController::present(const QString& title,
                                                      const QList<BrowserWindowPickerSection>& sections) {
  if (!m_panel) return;
  QList<BrowserWindowPickerSection> kept;
  for (const BrowserWindowPickerSection& section : sections)
    if (!section.items.isEmpty()) kept << section;
  if (kept.isEmpty()) return;

  m_pinState.setPinned(false);
  QPointer<BrowserWindowFrontPickerPanelController> self(this);
  BrowserWindowSectionedPickerView::Handlers handlers;
  handlers.onSelect = [self](const BrowserWindowFrontPickerItem& item) {
    if (self) {
      self->select(item);
    } else if (item.bringToFront) {
      item.bringToFront();
    }
  };
  handlers.onTogglePin = [self] {
    if (self) self->togglePin();
  };
  handlers.onCancel = [self] {
    if (self) self->dismiss();
  };
  auto* view = new BrowserWindowSectionedPickerView(m_settings ? *m_settings : AppSettings::shared(), title, kept,
                                                    m_pinState, std::move(handlers));
  auto* surface = new LaunchPickerPanelSurface(view);
  surface->setMinimumSize(480, 380);
  m_panel->setContent(surface);
  BrowserLaunchPickerPanelController::positionPanelOnPointerScreen(m_panel);
  installKeyMonitor();
  installOutsideClickMonitor();
  activateBrowserPanel(m_panel);
}

void BrowserWindowFrontPickerPanelController::select(const BrowserWindowFrontPickerItem& item) {
  dismiss();
  if (item.bringToFront) item.bringToFront();
}

void BrowserWindowFrontPickerPanelController::togglePin() {
  m_pinState.setPinned(!m_pinState.isPinned());
  if (m_pinState.isPinned() && m_panel && m_panel->isVisible()) m_panel->raise();
}

void BrowserWindowFrontPickerPanelController::dismiss() {
  if (!m_panel || !m_panel->isVisible()) return;
  removeKeyMonitor();
  m_outsideClickMonitor->stop();
  m_pinState.setPinned(false);
  m_panel->hide();
  m_panel->setContent(nullptr);
}

void BrowserWindowFrontPickerPanelController::installKeyMonitor() {
  removeKeyMonitor();
  // Escape acts only while the picker itself is the window pressed in: a page or another of
  // our windows keeps its own Escape.
  QPointer<BrowserWindowFrontPickerPanelController> self(this);
  m_keyMonitor = std::make_unique<BrowserPanelEscapeMonitor>(m_panel, [self] {
    if (self) self->dismiss();
  });
}

void BrowserWindowFrontPickerPanelController::removeKeyMonitor() {
  // The monitor may be running its own handler: it goes once the event is handled.
  if (!m_keyMonitor) return;
  m_keyMonitor->disarm();
  m_keyMonitor.release()->deleteLater();
}

void BrowserWindowFrontPickerPanelController::installOutsideClickMonitor() {
  if (!m_panel) return;
  QPointer<BrowserWindowFrontPickerPanelController> self(this);
  m_outsideClickMonitor->start(
      m_panel,
      [self] { return self && self->m_panel && self->m_panel->isVisible() && !self->m_pinState.isPinned(); },
      [self](const QPoint& at) {
        if (!self || !self->m_panel || !self->m_panel->isVisible() || self->m_pinState.isPinned()) return;
        if (!self->m_panel->frameGeometry().contains(at)) self->dismiss();
      });
}
