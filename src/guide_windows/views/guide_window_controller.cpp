#include "guide_windows/views/guide_window_controller.h"
#include "platform/desktop/window_bring_forward.h"

#include "guide_windows/guide_window_content_rules.h"
#include "guide_windows/guide_window_frame_rules.h"
#include "guide_windows/views/guide_window_chrome.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/window_frame_string.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"
#include "recording/presets/recording_quick_setup_baseline_store.h"
#include "ui/windows/toolkit_host_capability.h"
#include "ui/windows/toolkit_hosted_media_lifecycle.h"
#include "ui/theme/views/themed_root.h"
#include "ui/windows/views/immersive_window_style.h"
#include "ui/windows/views/quillora_toolkit_window_pin_session.h"
#include "ui/windows/views/window_placement.h"

#include <QCloseEvent>
#include <QCollator>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

namespace guide_controller_detail {

QHash<GuideWindowID, GuideWindowController*>& guideControllerRegistry() {
  static QHash<GuideWindowID, GuideWindowController*> registry;
  return registry;
}

QHash<GuideWindowID, GuideWindowController::ContentFactory>& guideContentFactories() {
  static QHash<GuideWindowID, GuideWindowController::ContentFactory> factories;
  return factories;
}

GuideWindowController::PanelDismisser& guidePanelDismisser() {
  static GuideWindowController::PanelDismisser dismisser;
  return dismisser;
}

GuideWindowController::Environment sharedGuideEnvironment() {
  GuideWindowController::Environment environment;
  environment.defaults = &UserDefaults::standard();
  environment.center = &NotificationCenter::defaultCenter();
  environment.settings = &AppSettings::shared();
  environment.recordingManager = &RecordingManager::shared();
  environment.magnifierHostAvailable = [] {
    return ToolkitHostCapabilities::isSupported(ToolkitHostCapability::magnifierHostUI);
  };
  return environment;
}

std::optional<GuideWindowController::Environment>& guideEnvironmentOverride() {
  static std::optional<GuideWindowController::Environment> environment;
  return environment;
}

const GuideWindowController::Environment& guideEnvironment() {
  if (guideEnvironmentOverride()) return *guideEnvironmentOverride();
  static const GuideWindowController::Environment shared = sharedGuideEnvironment();
  return shared;
}

QList<QRectF> guideScreenAreas() {
  QList<QRectF> areas;
  for (const QScreen* screen : QGuiApplication::screens()) areas << QRectF(screen->availableGeometry());
  return areas;
}

bool guideWindowOnScreen(const QWidget* window) { return window && window->isVisible() && !window->isMinimized(); }

}  // namespace guide_controller_detail

using namespace guide_controller_detail;

// The guide window itself: hands its closing and the user's resizing to its controller.
class GuideWindow : public QWidget {
 public:
  explicit GuideWindow(GuideWindowController* controller) : m_controller(controller) {}

 protected:
  void closeEvent(QCloseEvent* event) override {
    if (m_controller) m_controller->windowWillClose();
    QWidget::closeEvent(event);
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    // Only resizing by the window system (the user's hand) is remembered as it happens.
    if (m_controller && isVisible() && event->spontaneous()) m_controller->saveFrame();
  }

 private:
  QPointer<GuideWindowController> m_controller;
};

void GuideWindowController::setEnvironment(const Environment& environment) {
  Environment complete = environment;
  const Environment shared = guideEnvironmentOverride() ? sharedGuideEnvironment() : guideEnvironment();
  if (!complete.defaults) complete.defaults = shared.defaults;
  if (!complete.center) complete.center = shared.center;
  if (!complete.settings) complete.settings = shared.settings;
  if (!complete.recordingManager) complete.recordingManager = shared.recordingManager;
  if (!complete.magnifierHostAvailable) complete.magnifierHostAvailable = shared.magnifierHostAvailable;
  guideEnvironmentOverride() = complete;
}

void GuideWindowController::resetEnvironment() { guideEnvironmentOverride().reset(); }

void GuideWindowController::registerContentFactory(GuideWindowID id, ContentFactory factory) {
  guideContentFactories().insert(id, std::move(factory));
}

bool GuideWindowController::hasContentFactory(GuideWindowID id) {
  return static_cast<bool>(guideContentFactories().value(id));
}

QWidget* GuideWindowController::buildRegisteredContent(GuideWindowID id, GuideWindowSession& session) {
  const ContentFactory factory = guideContentFactories().value(id);
  return factory ? factory(id, session) : nullptr;
}

AppSettings& GuideWindowController::environmentSettings() { return *guideEnvironment().settings; }

RecordingManager& GuideWindowController::environmentRecordingManager() {
  RecordingManager* manager = guideEnvironment().recordingManager;
  return manager ? *manager : RecordingManager::shared();
}

void GuideWindowController::setPanelDismisser(PanelDismisser dismisser) { guidePanelDismisser() = std::move(dismisser); }

const QHash<GuideWindowID, GuideWindowController*>& GuideWindowController::openControllers() {
  return guideControllerRegistry();
}

GuideWindowController* GuideWindowController::show(GuideWindowID id, std::optional<GuideWindowPayload> payload,
                                                   const QString& anchorId, std::optional<QString> sourceTitle) {
  std::optional<FeatureGuideFocus> focus;
  if (!anchorId.isEmpty()) focus = FeatureGuideFocus{anchorId, std::move(sourceTitle)};
  return show(id, std::move(payload), std::move(focus));
}

GuideWindowController* GuideWindowController::show(GuideWindowID id, std::optional<GuideWindowPayload> payload,
                                                   std::optional<FeatureGuideFocus> focus,
                                                   const ConfigureStep& configure) {
  auto& registry = guideControllerRegistry();
  if (GuideWindowController* open = registry.value(id)) {
    if (payload) open->m_session.setPayload(std::move(payload));
    if (focus) open->m_session.deliverFeatureGuideFocus(*focus);
    if (configure) configure(open->m_session);
    open->present();
    return open;
  }
  auto* controller = new GuideWindowController(id, std::move(payload));
  if (focus) controller->m_session.deliverFeatureGuideFocus(*focus);
  if (configure) configure(controller->m_session);
  registry.insert(id, controller);
  if (!controller->present()) {
    // Never shown: it must not stay registered with a window nobody sees.
    registry.remove(id);
    delete controller;
    return nullptr;
  }
  return controller;
}

QWidget* GuideWindowController::windowFor(GuideWindowID id) {
  GuideWindowController* controller = guideControllerRegistry().value(id);
  return controller ? controller->window() : nullptr;
}

QList<GuideWindowID> GuideWindowController::visibleGuideIDs() {
  QList<GuideWindowID> ids;
  for (auto it = guideControllerRegistry().cbegin(); it != guideControllerRegistry().cend(); ++it)
    if (guideWindowOnScreen(it.value()->window())) ids << it.key();
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::stable_sort(ids.begin(), ids.end(), [&collator](GuideWindowID a, GuideWindowID b) {
    return collator.compare(GuideWindowIDs::title(a), GuideWindowIDs::title(b)) < 0;
  });
  return ids;
}

void GuideWindowController::dismiss(GuideWindowID id) {
  if (id == GuideWindowID::screenshotAvailability || id == GuideWindowID::screenshotFormat) {
    if (guidePanelDismisser()) guidePanelDismisser()(id);
    return;
  }
  GuideWindowController* controller = guideControllerRegistry().value(id);
  if (controller && guideWindowOnScreen(controller->window())) controller->close();
}

GuideWindowController::GuideWindowController(GuideWindowID id, std::optional<GuideWindowPayload> payload)
    : m_id(id), m_session(id, std::move(payload)), m_pinSession(new QuilloraToolkitWindowPinSession(this)) {
  const Environment& environment = guideEnvironment();
  auto* window = new GuideWindow(this);
  window->setObjectName(GuideWindowIDs::rawValue(id));
  window->resize(GuideWindowIDs::defaultSize(id));
  applyImmersiveWindowStyle(window);
  window->setMinimumSize(GuideWindowIDs::minimumSize(id));
  window->setMaximumSize(GuideWindowIDs::maximumSize(id));
  m_window = window;
  if (!restoreFrame()) {
    window->resize(GuideWindowIDs::defaultSize(id));
    WindowPlacement::centreOnScreen(window);
  }
  ThemedRoot::install(window, *environment.settings);
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  m_chrome = new GuideWindowChrome(m_session, *environment.settings, window);
  layout->addWidget(m_chrome);
  window->setWindowTitle(m_chrome->chromeTitle());

  m_session.setController(this);
  m_pinSession->window = window;
  applyPinnedWindowBehavior();
  if (id == GuideWindowID::magnifierControls) {
    window->winId();
    ToolkitHostedMediaLifecycle::shared().trackWindow(window);
  }
}

GuideWindowController::~GuideWindowController() {
  auto& registry = guideControllerRegistry();
  if (registry.value(m_id) == this) registry.remove(m_id);
  if (RecordingManager* manager = guideEnvironment().recordingManager) manager->unregisterGuideWindowController(this);
  delete m_window.data();
}

bool GuideWindowController::present() {
  const Environment& environment = guideEnvironment();
  if (m_id == GuideWindowID::quickSetup) {
    const QString engine = environment.settings->recordingEngine();
    if (engine == QLatin1String("sc") || engine == QLatin1String("appcore")) {
      RecordingQuickSetupBaselineStore::beginSessionIfNeeded();
      RecordingQuickSetupBaselineStore::captureIfNeeded(
          *environment.settings,
          engine == QLatin1String("appcore") ? RecordingPresetEngine::appCore : RecordingPresetEngine::mobilityCore);
    }
  }
  if (m_id == GuideWindowID::magnifierControls) {
    if (!environment.magnifierHostAvailable || !environment.magnifierHostAvailable()) return false;
    ToolkitHostedMediaLifecycle::shared().stopAll();
  }
  if (m_window) WindowBringForward::present(m_window);
  if (environment.recordingManager) environment.recordingManager->registerGuideWindowController(this);
  postVisibilityChanged();
  return true;
}

void GuideWindowController::applyPinnedWindowBehavior() {
  if (!m_window) return;
  // Above other applications' windows while pinned; on every workspace either way.
  m_pinSession->setPinned(m_session.isWindowPinned());
}

void GuideWindowController::setPinned(bool pinned) {
  m_session.setWindowPinned(pinned);
  applyPinnedWindowBehavior();
  // Brought to the front without taking the focus from another application.
  if (pinned && m_window && m_window->isVisible()) m_window->raise();
  postVisibilityChanged();
}

bool GuideWindowController::restoreFrame() {
  const auto frame = GuideWindowFrameRules::restorableFrame(
      m_id, guideEnvironment().defaults->stringValue(GuideWindowIDs::frameKey(m_id)), guideScreenAreas());
  if (!frame || !m_window) return false;
  m_window->setGeometry(frame->toRect());
  return true;
}

void GuideWindowController::saveFrame() {
  if (!m_window) return;
  guideEnvironment().defaults->set(GuideWindowIDs::frameKey(m_id),
                                   WindowFrameString::encode(QRectF(m_window->geometry())));
}

void GuideWindowController::close() {
  if (m_window) m_window->close();
  else deleteLater();
}

void GuideWindowController::windowWillClose() {
  if (m_closing) return;
  m_closing = true;
  const Environment& environment = guideEnvironment();
  if (m_id == GuideWindowID::quickSetup) {
    RecordingQuickSetupBaselineStore::endSession(environment.settings->defaults());
    environment.settings->adjustRecordingTargetAfterInit();
  }
  saveFrame();
  if (environment.recordingManager) environment.recordingManager->unregisterGuideWindowController(this);
  auto& registry = guideControllerRegistry();
  if (registry.value(m_id) == this) registry.remove(m_id);
  postVisibilityChanged();
  deleteLater();
}

void GuideWindowController::postVisibilityChanged() {
  guideEnvironment().center->post(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"));
}
