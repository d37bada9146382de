#include "web/browser/views/browser_launch_picker_panel.h"

#include "ui/windows/views/all_workspaces_keeper.h"
#include "ui/windows/views/quillora_borderless_window_movement_controller.h"
#include "ui/windows/views/window_stays_on_top.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

BrowserLaunchPickerPanel::BrowserLaunchPickerPanel(const QSize& size, const QSize& minimumSize, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_DeleteOnClose, false);
  setMinimumSize(minimumSize);
  resize(size);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  keepOnAllWorkspaces(this);
}

void BrowserLaunchPickerPanel::setContent(QWidget* content) {
  if (m_content == content) return;
  if (m_content) {
    m_content->hide();
    m_content->deleteLater();
  }
  m_content = content;
  if (content) layout()->addWidget(content);
}

BrowserPanelEscapeMonitor::BrowserPanelEscapeMonitor(QWidget* window, std::function<void()> onEscape)
    : m_window(window), m_onEscape(std::move(onEscape)) {
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

BrowserPanelEscapeMonitor::~BrowserPanelEscapeMonitor() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool BrowserPanelEscapeMonitor::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_Escape) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || !m_window || widget->window() != m_window) return false;
  // Only the press is acted on; the shortcut query is swallowed so no Cancel button takes it.
  if (event->type() == QEvent::KeyPress) {
    auto handler = m_onEscape;
    if (handler) handler();
  }
  return true;
}

BrowserLaunchPickerPanelController& BrowserLaunchPickerPanelController::shared() {
  static auto* controller = new BrowserLaunchPickerPanelController;
  return *controller;
}

BrowserLaunchPickerPanelController::BrowserLaunchPickerPanelController() {
  m_panel = new BrowserLaunchPickerPanel(QSize(480, 400), QSize(420, 380));
  m_panel->setObjectName(QStringLiteral("browserLaunchPickerPanel"));
  QuilloraBorderlessWindowMovementController::shared().registerWindow(m_panel, true);
}

BrowserLaunchPickerPanelController::~BrowserLaunchPickerPanelController() {
  removeKeyMonitor();
  delete m_panel;
}

void BrowserLaunchPickerPanelController::togglePin() {
  m_pinState.setPinned(!m_pinState.isPinned());
  if (m_panel) applyWindowStaysOnTop(m_panel, m_pinState.isPinned());
}

void BrowserLaunchPickerPanelController::installKeyMonitor(std::function<void()> onEscape) {
  removeKeyMonitor();
  QPointer<BrowserLaunchPickerPanelController> self(this);
  m_keyMonitor = std::make_unique<BrowserPanelEscapeMonitor>(m_panel, [self, onEscape] {
    if (self) self->dismiss();
    if (onEscape) onEscape();
  });
}

void BrowserLaunchPickerPanelController::removeKeyMonitor() {
  // The monitor may be running its own handler: it goes once the event is handled.
  if (!m_keyMonitor) return;
  m_keyMonitor->disarm();
  m_keyMonitor.release()->deleteLater();
}

void BrowserLaunchPickerPanelController::dismiss() {
  if (!m_panel || !m_panel->isVisible()) return;
  removeKeyMonitor();
  m_pinState.setPinned(false);
  applyWindowStaysOnTop(m_panel, false);
  m_panel->hide();
  m_panel->setContent(nullptr);
}

void BrowserLaunchPickerPanelController::positionPanelOnPointerScreen(QWidget* window) {
  if (!window) return;
  QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  window->move(area.center().x() + 1 - window->width() / 2, area.center().y() + 1 - window->height() / 2);
}

void activateBrowserPanel(QWidget* panel) {
  if (!panel) return;
  panel->show();
  panel->raise();
  panel->activateWindow();
}
