#include "web/browser/launch/views/browser_launch_picker_coordinator.h"

#include "platform/desktop/x11_application_connection.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "settings/store/app_settings.h"
#include "ui/theme/views/themed_root.h"
#include "ui/windows/views/window_stays_on_top.h"
#include "web/browser/browser_limit_alerts.h"
#include "web/browser/normalized_browser_url.h"
#include "web/browser/views/browser_launch_picker_panel.h"
#include "web/browser/views/browser_launch_picker_view.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <cstdlib>

namespace {

// Our visible top-level windows in the window manager's stacking order, front-most first; without
// a window manager's list, the active window before the others.
QList<QWidget*> ownWindowsInDesktopStacking() {
  QHash<quint32, QWidget*> ours;
  QList<QWidget*> visible;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (!widget->isVisible() || widget->isMinimized() || widget->windowType() == Qt::Sheet) continue;
    if (widget->windowType() == Qt::Popup || widget->windowType() == Qt::ToolTip) continue;
    visible << widget;
    if (widget->testAttribute(Qt::WA_WState_Created)) ours.insert(static_cast<quint32>(widget->winId()), widget);
  }
  QList<QWidget*> ordered;
  if (xcb_connection_t* c = X11ApplicationConnection::connection()) {
    const xcb_atom_t stacking = X11ApplicationConnection::atom(c, "_NET_CLIENT_LIST_STACKING");
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (stacking != XCB_NONE && screen) {
      xcb_get_property_cookie_t cookie =
          xcb_get_property(c, 0, screen->root, stacking, XCB_ATOM_WINDOW, 0, 4096);
      if (xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr)) {
        const int n = xcb_get_property_value_length(reply) / 4;
        const auto* ids = static_cast<const quint32*>(xcb_get_property_value(reply));
        for (int i = n - 1; i >= 0; --i)  // the list runs bottom to top
          if (QWidget* widget = ours.value(ids[i])) ordered << widget;
        std::free(reply);
      }
    }
  }
  if (!ordered.isEmpty()) return ordered;
  if (QWidget* active = QApplication::activeWindow(); active && visible.removeOne(active)) visible.prepend(active);
  return visible;
}

}  // namespace

void bringBrowserWindowForward(QWidget* window) {
  if (!window) return;
  if (window->isMinimized()) window->showNormal();
  window->show();
  window->raise();
  window->activateWindow();
}

BrowserLaunchPickerCoordinator& BrowserLaunchPickerCoordinator::shared() {
  static auto* coordinator = new BrowserLaunchPickerCoordinator;
  return *coordinator;
}

BrowserLaunchPickerCoordinator::BrowserLaunchPickerCoordinator(AppSettings* settings,
                                                               BrowserLaunchPickerPanelController* panel)
    : m_settings(settings), m_panel(panel) {
  m_ownWindowsFrontToBack = ownWindowsInDesktopStacking;
  m_recording.standaloneBringPostsVisibility = false;
}

AppSettings& BrowserLaunchPickerCoordinator::settings() const {
  return m_settings ? *m_settings : AppSettings::shared();
}

BrowserLaunchPickerPanelController& BrowserLaunchPickerCoordinator::panelController() const {
  return m_panel ? *m_panel : BrowserLaunchPickerPanelController::shared();
}

bool BrowserLaunchPickerCoordinator::isEnabled(BrowserProduct product) const {
  return product == BrowserProduct::webCapture ? settings().webCaptureNetworkEnabled()
                                               : settings().webRecordingNetworkEnabled();
}

namespace {

int launchFamilyCount(const std::function<int()>& count) { return count ? count() : 0; }

QList<QWidget*> launchFamilyWindows(const std::function<QList<QWidget*>()>& windows) {
  return windows ? windows() : QList<QWidget*>();
}

}  // namespace

void BrowserLaunchPickerCoordinator::openFamily(BrowserProduct product) {
  if (!isEnabled(product)) return;
  const BrowserLaunchFamily& f = family(product);
  if (launchFamilyCount(f.tabbedCount) + launchFamilyCount(f.standaloneCount) < 1)
    present(product, BrowserLaunchIntent::primaryOpen, primaryOpenCompletion(product));
  else
    bringToFront(product);
}

bool BrowserLaunchPickerCoordinator::canOpenAnother(BrowserProduct product) const {
  const BrowserLaunchFamily& f = product == BrowserProduct::webCapture ? m_capture : m_recording;
  const int tabbed = launchFamilyCount(f.tabbedCount);
  const int standalone = launchFamilyCount(f.standaloneCount);
  return tabbed + standalone >= 1 && (tabbed < kBrowserWindowLimit || standalone < kBrowserWindowLimit);
}

void BrowserLaunchPickerCoordinator::openNewWindow(BrowserProduct product) {
  if (!isEnabled(product)) return;
  if (canOpenAnother(product)) {
    present(product, BrowserLaunchIntent::newWindow, newWindowCompletion(product));
    return;
  }
  qlog(product == BrowserProduct::webCapture
           ? QStringLiteral("🌐 BrowserLaunchCoordinator: New Web Capture window ignored — no open window or at capacity")
           : QStringLiteral(
                 "🌐 BrowserLaunchCoordinator: New Recording Browser window ignored — no open window or at capacity"));
}

void BrowserLaunchPickerCoordinator::bringToFront(BrowserProduct product) {
  const BrowserLaunchFamily& f = family(product);
  const int n = launchFamilyWindows(f.tabbedWindows).size() + launchFamilyWindows(f.standaloneWindows).size();
  if (n >= 2) {
    if (f.presentFrontPicker) f.presentFrontPicker();
    return;
  }
  if (QWidget* standalone = f.frontmostStandaloneWindow ? f.frontmostStandaloneWindow() : nullptr) {
    bringBrowserWindowForward(standalone);
    if (f.standaloneBringPostsVisibility)
      NotificationCenter::defaultCenter().post(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"));
    return;
  }
  if (QWidget* tabbed = f.frontmostTabbedWindow ? f.frontmostTabbedWindow() : nullptr) {
    bringBrowserWindowForward(tabbed);
    NotificationCenter::defaultCenter().post(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"));
  }
}

QList<QWidget*> BrowserLaunchPickerCoordinator::allWindows(BrowserProduct product) const {
  const BrowserLaunchFamily& f = product == BrowserProduct::webCapture ? m_capture : m_recording;
  return launchFamilyWindows(f.tabbedWindows) + launchFamilyWindows(f.standaloneWindows);
}

bool BrowserLaunchPickerCoordinator::isSoleWindowFrontmost(const QList<QWidget*>& windows) const {
  if (windows.size() != 1) return false;
  QWidget* window = windows.first();
  if (!window || !window->isVisible() || window->isMinimized()) return false;
  if (QGuiApplication::applicationState() != Qt::ApplicationActive) return false;
  const QList<QWidget*> order = m_ownWindowsFrontToBack ? m_ownWindowsFrontToBack() : QList<QWidget*>();
  return !order.isEmpty() && order.first() == window;
}

std::optional<QRectF> BrowserLaunchPickerCoordinator::standaloneCascadeReference(BrowserProduct product) const {
  const BrowserLaunchFamily& f = product == BrowserProduct::webCapture ? m_capture : m_recording;
  QWidget* front = f.frontmostStandaloneWindow ? f.frontmostStandaloneWindow() : nullptr;
  if (!front) return std::nullopt;
  return QRectF(front->frameGeometry());
}

BrowserLaunchPickerCoordinator::Completion BrowserLaunchPickerCoordinator::primaryOpenCompletion(BrowserProduct product) {
  QPointer<BrowserLaunchPickerCoordinator> self(this);
  return [self, product](std::optional<BrowserWindowKind> kind, std::optional<QUrl> url) {
    if (!self || !kind) return;
    BrowserLaunchFamily& f = self->family(product);
    if (*kind == BrowserWindowKind::tabbed) {
      if (f.showPrimaryWindow) f.showPrimaryWindow();
    } else if (url && f.openStandaloneWindow) {
      f.openStandaloneWindow(*url, std::nullopt);
    }
  };
}

BrowserLaunchPickerCoordinator::Completion BrowserLaunchPickerCoordinator::newWindowCompletion(BrowserProduct product) {
  QPointer<BrowserLaunchPickerCoordinator> self(this);
  return [self, product](std::optional<BrowserWindowKind> kind, std::optional<QUrl> url) {
    if (!self || !kind) return;
    BrowserLaunchFamily& f = self->family(product);
    if (*kind == BrowserWindowKind::tabbed) {
      if (f.openNewWindow) f.openNewWindow();
    } else if (url && f.openStandaloneWindow) {
      f.openStandaloneWindow(*url, self->standaloneCascadeReference(product));
    }
  };
}

BrowserLaunchPickerCoordinator::Completion BrowserLaunchPickerCoordinator::openAnotherStandaloneWindow(
    BrowserProduct product) {
  QPointer<BrowserLaunchPickerCoordinator> self(this);
  return [self, product](std::optional<BrowserWindowKind> kind, std::optional<QUrl> url) {
    if (!self || kind != BrowserWindowKind::standalone || !url) return;
    BrowserLaunchFamily& f = self->family(product);
    if (f.openStandaloneWindow) f.openStandaloneWindow(*url, self->standaloneCascadeReference(product));
  };
}

void BrowserLaunchPickerCoordinator::present(BrowserProduct product, BrowserLaunchIntent intent, Completion completion) {
  BrowserLaunchPickerPanel* panel = panelController().panel();
  if (m_product == product && m_intent == intent && panel && panel->isVisible()) {
    // The same request again: the picker keeps what the user typed; only the newest creator is answered.
    m_completion = std::move(completion);
    activateBrowserPanel(panel);
    return;
  }
  reset();
  m_product = product;
  m_intent = intent;
  m_completion = std::move(completion);
  m_validationMessage.reset();
  m_phase = intent == BrowserLaunchIntent::pickAnotherStandaloneURL ? BrowserLaunchPickerPhase::pickAnotherURL()
                                                                     : BrowserLaunchPickerPhase::chooseType();
  showPicker();
}

void BrowserLaunchPickerCoordinator::reset() {
  panelController().dismiss();
  m_product.reset();
  m_intent.reset();
  m_completion = nullptr;
  m_validationMessage.reset();
  m_phase = BrowserLaunchPickerPhase::chooseType();
}

void BrowserLaunchPickerCoordinator::showPicker() {
  if (!m_product) return;
  BrowserLaunchPickerPanelController& controller = panelController();
  BrowserLaunchPickerPanel* panel = controller.panel();
  if (!panel) return;
  controller.pinState().setPinned(false);
  applyWindowStaysOnTop(panel, false);
  QPointer<BrowserLaunchPickerCoordinator> self(this);
  QPointer<BrowserLaunchPickerPanelController> weakController(&controller);
  BrowserLaunchPickerView::Handlers handlers;
  handlers.onSelectKind = [self](BrowserWindowKind kind) {
    if (self) self->selectKind(kind);
  };
  handlers.onSubmitURL = [self](const QString& text) {
    if (self) self->submitAddress(text);
  };
  handlers.onTogglePin = [weakController] {
    if (weakController) weakController->togglePin();
  };
  handlers.onCancel = [self, weakController] {
    if (weakController) weakController->dismiss();
    if (self) self->cancelPicker();
  };
  auto* view = new BrowserLaunchPickerView(settings(), *m_product, m_phase, QString(), m_validationMessage,
                                           controller.pinState(), std::move(handlers));
  ThemedRoot::install(view, settings());
  panel->setContent(view);
  BrowserLaunchPickerPanelController::positionPanelOnPointerScreen(panel);
  controller.installKeyMonitor([self] {
    if (self) self->cancelPicker();
  });
  activateBrowserPanel(panel);
  if (QWidget* field = view->addressField()) field->setFocus();
}

void BrowserLaunchPickerCoordinator::selectKind(BrowserWindowKind kind) {
  if (kind != BrowserWindowKind::tabbed) return;
  Completion completion = std::move(m_completion);
  reset();
  if (completion) completion(BrowserWindowKind::tabbed, std::nullopt);
}

void BrowserLaunchPickerCoordinator::submitAddress(const QString& text) {
  const auto result = normalizedBrowserURL(text);
  if (!result.ok()) {
    m_validationMessage = result.error().description();
    if (m_phase.step == BrowserLaunchPickerPhase::Step::chooseType)
      m_phase = BrowserLaunchPickerPhase::enterURL(BrowserWindowKind::standalone);
    showPicker();
    return;
  }
  m_validationMessage.reset();
  const QUrl url = result.value();
  Completion completion = std::move(m_completion);
  reset();
  if (completion) completion(BrowserWindowKind::standalone, url);
}

void BrowserLaunchPickerCoordinator::cancelPicker() {
  Completion completion = std::move(m_completion);
  reset();
  if (completion) completion(std::nullopt, std::nullopt);
}
