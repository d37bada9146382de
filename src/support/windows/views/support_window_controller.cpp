#include "support/windows/views/support_window_controller.h"
#include "platform/desktop/window_bring_forward.h"

#include "ui/windows/views/quillora_frame_reporting_window.h"
#include "platform/foundation/alert_presenter.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/window_frame_string.h"
#include "settings/store/app_settings.h"
#include "support/account/support_account_model.h"
#include "support/backend/support_admin_session.h"
#include "support/backend/support_live_chat_model.h"
#include "support/backend/support_service_configuration.h"
#include "support/backend/support_web_engine_availability.h"
#include "support/support_window_operations.h"
#include "support/web/support_live_chat_web_page.h"
#include "support/web/support_locked_site_web_page.h"
#include "support/windows/support_window_frame_rules.h"
#include "support/windows/views/support_window_chrome.h"
#include "support/windows/views/support_window_session.h"
#include "ui/theme/views/themed_root.h"
#include "ui/windows/views/immersive_window_style.h"
#include "ui/windows/views/quillora_toolkit_window_pin_session.h"
#include "ui/windows/views/window_placement.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <optional>

namespace support_window_controller_detail {

QHash<SupportWindowID, SupportWindowController*>& supportWindowRegistry() {
  static QHash<SupportWindowID, SupportWindowController*> registry;
  return registry;
}

std::optional<SupportWindowController::Environment>& supportWindowEnvironmentOverride() {
  static std::optional<SupportWindowController::Environment> environment;
  return environment;
}

SupportWindowController::Environment supportWindowEnvironment() {
  if (supportWindowEnvironmentOverride()) return *supportWindowEnvironmentOverride();
  SupportWindowController::Environment environment;
  environment.defaults = &UserDefaults::standard();
  environment.center = &NotificationCenter::defaultCenter();
  environment.settings = &AppSettings::shared();
  environment.account = &SupportAccountModel::shared();
  environment.liveChat = []() -> SupportLiveChatModel& { return SupportLiveChatModel::shared(); };
  return environment;
}

void postSupportWindowsVisibilityChanged() {
  supportWindowEnvironment().center->post(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"));
}

QList<QRectF> supportScreenAreas() {
  QList<QRectF> areas;
  for (const QScreen* screen : QGuiApplication::screens()) areas << QRectF(screen->availableGeometry());
  return areas;
}

// The account model's requests, passed to the windows.
class SupportWindowControllerOperations final : public SupportWindowOperations {
 public:
  void showAccount() override { SupportWindowController::showAccount(); }
  void reloadForAccountChange() override { SupportWindowController::reloadForAccountChange(); }
  void resetAfterSignOut(bool presentSignIn) override { SupportWindowController::resetAfterSignOut(presentSignIn); }
};


}  // namespace support_window_controller_detail

using namespace support_window_controller_detail;

void SupportWindowController::setEnvironment(const Environment& environment) {
  supportWindowEnvironmentOverride() = environment;
}

void SupportWindowController::resetEnvironment() { supportWindowEnvironmentOverride().reset(); }

SupportWindowOperations& SupportWindowController::operations() {
  static SupportWindowControllerOperations operations;
  return operations;
}

void SupportWindowController::installOperations() {
  SupportWindowOperations::install(&operations());
  SupportAdminSession::shared().setCloseAdminWindow([] { SupportWindowController::close(SupportWindowID::admin); });
}

const QHash<SupportWindowID, SupportWindowController*>& SupportWindowController::controllers() {
  return supportWindowRegistry();
}

SupportWindowController::SupportWindowController(SupportWindowID id) : m_windowID(id) {
  const Environment environment = supportWindowEnvironment();
  m_session = new SupportWindowSession(id, environment.account->signedIn(), SupportPageContext::current(), this);
  auto* window = new QuilloraFrameReportingWindow(this, [this] { windowWillClose(); }, [this] { saveFrame(); });
  window->setObjectName(QStringLiteral("supportWindow.") + SupportWindowIDs::rawValue(id));
  window->resize(SupportWindowIDs::contentSize(id));
  applyImmersiveWindowStyle(window);
  window->setWindowTitle(QString());
  window->setMinimumSize(SupportWindowIDs::minimumSize(id));
  m_window = window;
  m_session->setController(this);
  restoreFrame();
  ThemedRoot::install(window, *environment.settings);
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  rebuildContent();
  m_pinSession = new QuilloraToolkitWindowPinSession(this);
  m_pinSession->window = window;
  m_pinSession->setPinned(m_session->isWindowPinned());
}

SupportWindowController::~SupportWindowController() {
  auto& registry = supportWindowRegistry();
  if (registry.value(m_windowID) == this) registry.remove(m_windowID);
  // The window (and the web view in it) goes before the session's page.
  delete m_window.data();
}

SupportWindowChrome* SupportWindowController::chrome() const { return m_chrome.data(); }

void SupportWindowController::restoreFrame() {
  const std::optional<QRectF> frame = SupportWindowFrameRules::restorableFrame(
      m_windowID, supportWindowEnvironment().defaults->stringValue(SupportWindowIDs::frameKey(m_windowID)),
      supportScreenAreas());
  if (frame) {
    m_window->setGeometry(frame->toRect());
    return;
  }
  m_window->resize(SupportWindowIDs::contentSize(m_windowID));
  WindowPlacement::centreOnScreen(m_window);
}

void SupportWindowController::rebuildContent() {
  if (!m_window) return;
  const Environment environment = supportWindowEnvironment();
  QPointer<SupportWindowChrome> previous = m_chrome;
  // The new content takes the session's web view over before the old content goes.
  m_chrome = new SupportWindowChrome(*m_session, environment.liveChat(), *environment.account, *environment.settings);
  m_window->layout()->addWidget(m_chrome);
  delete previous.data();
}

void SupportWindowController::present() {
  if (!m_window) return;
  WindowBringForward::present(m_window);
  postSupportWindowsVisibilityChanged();
}

SupportWindowController* SupportWindowController::show(SupportWindowID id) {
  // A page the web engine cannot show here says so; starting the engine would end the process.
  if (const std::optional<QString> reason = SupportWebEngine::unavailableReason()) {
    qlog(QStringLiteral("[Quillora Support] page not opened: the web engine cannot run as root (window %1)")
             .arg(SupportWindowIDs::rawValue(id)));
    AlertRequest notice;
    notice.title = QStringLiteral("Support Page Unavailable");
    notice.message = *reason;
    AlertPresenter::current().present(notice, [](int) {});
    return nullptr;
  }
  auto& registry = supportWindowRegistry();
  SupportWindowController* controller = registry.value(id);
  if (controller) {
    controller->rebuildContent();
  } else {
    controller = new SupportWindowController(id);
    registry.insert(id, controller);
  }
  controller->present();
  return controller;
}

void SupportWindowController::showAccount() {
  SupportWindowController* open = controllerFor(SupportWindowID::account);
  if (!open) {
    show(SupportWindowID::account);
    return;
  }
  if (SupportLockedSiteWebPage* page = open->session().lockedSitePage()) page->browsePublicSite();
  open->rebuildContent();
  open->present();
}

void SupportWindowController::showAccountSignIn() {
  SupportWindowController* open = controllerFor(SupportWindowID::account);
  if (!open) {
    show(SupportWindowID::account);
    return;
  }
  if (SupportLockedSiteWebPage* page = open->session().lockedSitePage()) page->showSignIn(false);
  open->rebuildContent();
  open->present();
}

void SupportWindowController::reloadForAccountChange() {
  if (SupportWindowController* account = controllerFor(SupportWindowID::account)) {
    if (SupportLockedSiteWebPage* page = account->session().lockedSitePage()) page->showSignIn(true);
    account->rebuildContent();
  }
  for (SupportWindowID id : {SupportWindowID::submitTicket, SupportWindowID::trackTicket, SupportWindowID::vulnerability}) {
    SupportWindowController* open = controllerFor(id);
    if (!open) continue;
    if (SupportLockedSiteWebPage* page = open->session().lockedSitePage()) {
      page->installScripts(false, true, false);
      page->load(page->pageURL());
    }
    open->rebuildContent();
  }
  if (SupportWindowController* chat = controllerFor(SupportWindowID::liveChat)) {
    if (SupportLiveChatWebPage* page = chat->session().liveChatWebPage()) page->load(page->pageURL());
    chat->rebuildContent();
  }
}

void SupportWindowController::resetAfterSignOut(bool presentSignIn) {
  for (SupportWindowID id : {SupportWindowID::submitTicket, SupportWindowID::trackTicket, SupportWindowID::vulnerability,
                             SupportWindowID::liveChat})
    close(id);
  SupportWindowController* account = controllerFor(SupportWindowID::account);
  if (!account) return;
  if (SupportLockedSiteWebPage* page = account->session().lockedSitePage()) {
    page->installScripts(false, false, true);
    page->setClearsStorageOnce();
    if (presentSignIn) {
      QUrl login = page->context().configuration->origin();
      login.setPath(QStringLiteral("/login"));
      page->load(login);
    } else {
      page->clearStorageNow();
    }
  }
  account->rebuildContent();
  if (presentSignIn) account->present();
}

void SupportWindowController::close(SupportWindowID id) {
  SupportWindowController* open = controllerFor(id);
  if (!open) return;
  if (open->m_window) open->m_window->close();
  else open->windowWillClose();
}

QSet<QString> SupportWindowController::openWindowIdentifiers() {
  QSet<QString> identifiers;
  for (auto it = supportWindowRegistry().cbegin(); it != supportWindowRegistry().cend(); ++it) {
    const QWidget* window = it.value()->window();
    // Minimised counts: the window is still shown, only iconified.
    if (window && window->isVisible()) identifiers.insert(SupportWindowIDs::quitProtectionIdentifier(it.key()));
  }
  return identifiers;
}

void SupportWindowController::setPinned(bool pinned) {
  m_session->setWindowPinned(pinned);
  m_pinSession->setPinned(pinned);
  postSupportWindowsVisibilityChanged();
}

void SupportWindowController::saveFrame() {
  if (!m_window) return;
  supportWindowEnvironment().defaults->set(SupportWindowIDs::frameKey(m_windowID),
                                           WindowFrameString::encode(QRectF(m_window->geometry())));
}

void SupportWindowController::windowWillClose() {
  if (m_closing) return;
  m_closing = true;
  saveFrame();
  auto& registry = supportWindowRegistry();
  if (registry.value(m_windowID) == this) registry.remove(m_windowID);
  postSupportWindowsVisibilityChanged();
  deleteLater();
}
