#include "settings_window/cardwindows/views/settings_card_slice_windows.h"

#include "platform/foundation/notification_center.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"
#include "settings_window/cards/views/settings_slice_card_content.h"
#include "settings_window/cardwindows/settings_card_title_order.h"
#include "settings_window/cardwindows/settings_card_window_session.h"
#include "settings_window/cardwindows/views/settings_undocked_card_window_controller.h"
#include "settings_window/cardwindows/views/settings_undocked_card_windows.h"
#include "support/account/support_account_model.h"
#include "support/backend/support_admin_session.h"
#include "ui/windows/toolkit_host_capability.h"
#include "ui/windows/views/quillora_borderless_window_movement_controller.h"

#include <algorithm>
#include <utility>

namespace {

SettingsCardWindowEnvironment settingsOnlyEnvironment(AppSettings& settings) {
  SettingsCardWindowEnvironment environment;
  environment.settings = &settings;
  environment.center = &NotificationCenter::defaultCenter();
  return environment;
}

}  // namespace

SettingsCardSliceWindows::SettingsCardSliceWindows(AppSettings& settings, QObject* parent)
    : SettingsCardSliceWindows(settingsOnlyEnvironment(settings), parent) {}

SettingsCardSliceWindows::SettingsCardSliceWindows(const SettingsCardWindowEnvironment& environment, QObject* parent)
    : QObject(parent), m_env(environment) {
  if (!m_env.center) m_env.center = &NotificationCenter::defaultCenter();
}

SettingsCardSliceWindows::~SettingsCardSliceWindows() {
  for (const QPointer<SettingsCardWindowController>& controller : std::as_const(m_controllers))
    if (controller) delete controller.data();
}

SettingsCardSliceWindows& SettingsCardSliceWindows::shared() {
  static SettingsCardSliceWindows* windows = [] {
    SettingsCardWindowEnvironment environment = settingsOnlyEnvironment(AppSettings::shared());
    environment.recordingManager = &RecordingManager::shared();
    environment.mover = &QuilloraBorderlessWindowMovementController::shared();
    auto* shared = new SettingsCardSliceWindows(environment);
    shared->m_usesSharedSupport = true;
    return shared;
  }();
  return *windows;
}

void SettingsCardSliceWindows::registerCard(SettingsPopoutCardID id, CardBuilder builder) {
  SettingsSliceCardContent::registerCardView(id, std::move(builder));
}

bool SettingsCardSliceWindows::hasCard(SettingsPopoutCardID id) const {
  return SettingsSliceCardContent::hasCardView(id);
}

bool SettingsCardSliceWindows::isPopOutEligible(const QString& cardID, const AppSettings& settings) const {
  const std::optional<SettingsPopoutCardID> id = SettingsPopoutCardIDs::fromRawValue(cardID);
  return id && SettingsPopoutCardIDs::isEligibleForPopout(*id, settings);
}

bool SettingsCardSliceWindows::mayOpen(SettingsPopoutCardID id) const {
  switch (id) {
    case SettingsPopoutCardID::toolMagnifier:
      return ToolkitHostCapabilities::isSupported(ToolkitHostCapability::magnifierHostUI);
    case SettingsPopoutCardID::toolTextToSpeech:
      return ToolkitHostCapabilities::isSupported(ToolkitHostCapability::screenReaderHostUI);
    case SettingsPopoutCardID::toolMediaStudio: return false;
    default: return m_env.settings && SettingsPopoutCardIDs::isEligibleForPopout(id, *m_env.settings);
  }
}

void SettingsCardSliceWindows::showCard(const QString& cardID) {
  if (const std::optional<SettingsPopoutCardID> id = SettingsPopoutCardIDs::fromRawValue(cardID)) show(*id);
}

void SettingsCardSliceWindows::show(SettingsPopoutCardID id) {
  if (!mayOpen(id)) return;
  if (m_env.isCardParked && m_env.isCardParked(id)) {
    if (m_env.bringParkedPanelToFront) m_env.bringParkedPanelToFront(id);
    return;
  }
  SettingsCardWindowController* controller = m_controllers.value(id);
  if (!controller) {
    // The support account is made when the first card window needs it, not at start-up.
    if (m_usesSharedSupport && !m_env.adminSession) {
      m_env.adminSession = &SupportAdminSession::shared();
      m_env.account = &SupportAccountModel::shared();
    }
    controller = new SettingsCardWindowController(id, m_env);
    m_controllers.insert(id, controller);
    connect(controller, &SettingsCardWindowController::closed, this, [this](SettingsPopoutCardID closedID) {
      m_controllers.remove(closedID);
    });
  }
  controller->present();
}

SettingsCardWindowController* SettingsCardSliceWindows::controller(SettingsPopoutCardID id) const {
  return m_controllers.value(id).data();
}

QWidget* SettingsCardSliceWindows::windowFor(const QString& cardID) const {
  const std::optional<SettingsPopoutCardID> id = SettingsPopoutCardIDs::fromRawValue(cardID);
  SettingsCardWindowController* open = id ? controller(*id) : nullptr;
  return open ? open->window() : nullptr;
}

void SettingsCardSliceWindows::parkCard(const QString& cardID) {
  const std::optional<SettingsPopoutCardID> id = SettingsPopoutCardIDs::fromRawValue(cardID);
  if (id && m_undocked) m_undocked->park(*id);
}

void SettingsCardSliceWindows::closeUndockedCardWindow(const QString& cardID) {
  const std::optional<SettingsPopoutCardID> id = SettingsPopoutCardIDs::fromRawValue(cardID);
  SettingsUndockedCardWindowController* parked = id && m_undocked ? m_undocked->parkedController(*id) : nullptr;
  if (parked) parked->close();
}

void SettingsCardSliceWindows::closePoppedOutCardWindow(const QString& cardID) {
  const std::optional<SettingsPopoutCardID> id = SettingsPopoutCardIDs::fromRawValue(cardID);
  if (SettingsCardWindowController* open = id ? controller(*id) : nullptr) open->close();
}

void SettingsCardSliceWindows::setCardUndocked(SettingsPopoutCardID id, bool undocked) {
  if (SettingsCardWindowController* open = controller(id)) open->setCardUndocked(undocked);
}

void SettingsCardSliceWindows::dockAndPresent(SettingsPopoutCardID id) {
  setCardUndocked(id, false);
  if (SettingsCardWindowController* open = controller(id)) open->present();
  else show(id);
}

QList<SettingsPopoutCardID> SettingsCardSliceWindows::visibleDockedCardIDs() const {
  QList<SettingsPopoutCardID> ids;
  for (auto it = m_controllers.cbegin(); it != m_controllers.cend(); ++it)
    if (it.value() && it.value()->isVisible() && !it.value()->session().isCardUndocked()) ids << it.key();
  return SettingsCardTitleOrder::sorted(ids);
}
