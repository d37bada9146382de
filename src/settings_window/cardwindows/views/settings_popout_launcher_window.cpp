#include "settings_window/cardwindows/views/settings_popout_launcher_window.h"

#include "colour_vision/colour_vision_mapping.h"
#include "colour_vision/colour_vision_settings.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/window_frame_geometry.h"
#include "platform/foundation/window_frame_string.h"
#include "settings/store/app_settings.h"
#include "settings/store/system_colors.h"
#include "settings_window/cards/settings_parked_companions_store.h"
#include "settings_window/cardwindows/settings_card_window_frames.h"
#include "settings_window/cardwindows/views/settings_card_slice_windows.h"
#include "settings_window/cardwindows/views/settings_sections_hub_view.h"
#include "settings_window/cardwindows/views/settings_window_presenting.h"
#include "settings_window/cardwindows/views/settings_windows_manager_window.h"
#include "ui/theme/views/archiver_compact_icon_button.h"
#include "ui/theme/views/themed_root.h"
#include "ui/windows/views/immersive_window_style.h"
#include "ui/windows/views/quillora_frame_reporting_window.h"
#include "ui/windows/views/quillora_immersive_window_chrome.h"
#include "ui/windows/views/quillora_toolkit_window_pin_session.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace settings_popout_launcher_detail {

QPointer<SettingsPopoutLauncherWindowController>& launcherSlot() {
  static QPointer<SettingsPopoutLauncherWindowController> slot;
  return slot;
}

QPointer<SettingsCardSliceWindows>& cardWindowsSlot() {
  static QPointer<SettingsCardSliceWindows> slot;
  return slot;
}

SettingsCardSliceWindows& cardWindows() {
  return cardWindowsSlot() ? *cardWindowsSlot() : SettingsCardSliceWindows::shared();
}

constexpr QSize kDefaultSize(420, 360);
constexpr QSize kMinimumSize(360, 280);

}  // namespace settings_popout_launcher_detail

using namespace settings_popout_launcher_detail;

// --- Title-bar controls -------------------------------------------------------------------------

SettingsSectionsHubTitleBarWindowControls::SettingsSectionsHubTitleBarWindowControls(AppSettings& settings,
                                                                                     QWidget* parent)
    : QWidget(parent), m_settings(settings) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  connect(&settings, &AppSettings::settingChanged, this, &SettingsSectionsHubTitleBarWindowControls::refresh);
  connect(&SettingsParkedCompanionsStore::shared(), &SettingsParkedCompanionsStore::openCardIDsChanged, this,
          &SettingsSectionsHubTitleBarWindowControls::refresh);
  colorVisionChangeObserver(settings, this, [this] { refresh(); });
  refresh();
}

void SettingsSectionsHubTitleBarWindowControls::refresh() {
  for (QWidget* old : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    old->hide();
    old->setObjectName(QString());
    old->deleteLater();
  }
  const bool manager = m_settings.showSettingsWindowsManagerOnSettingsSections();
  if (!manager && !SettingsParkedCompanionsStore::hasParkedCards()) {
    setVisible(false);
    return;
  }
  auto* button = new ArchiverCompactIconButton(manager ? QStringLiteral("rectangle.on.rectangle")
                                                       : QStringLiteral("rectangle.stack"));
  button->setProminent(false);
  const QColor accent = m_settings.blueYellowColorblindModeEnabled() ? SystemColors::orange() : SystemColors::blue();
  button->setAccent(colorblindAdjustedColor(accent));
  if (manager) {
    button->setObjectName(QStringLiteral("SettingsSectionsSettingsWindowsManagerButton"));
    button->setToolTip(QStringLiteral("Show Settings Windows"));
    button->setAccessibleName(QStringLiteral("Settings Windows"));
    button->setAccessibleDescription(QStringLiteral("Opens a list of open settings slices and related chrome windows."));
  } else {
    button->setObjectName(QStringLiteral("SettingsSectionsParkedCardsListButton"));
    button->setToolTip(QStringLiteral("Opens Settings Windows to manage parked cards"));
    button->setAccessibleName(QStringLiteral("Parked Settings Cards"));
    button->setAccessibleDescription(QStringLiteral("Opens Settings Windows to manage parked cards."));
  }
  // Queued: the manager's window must not open inside the button's own signal.
  connect(button, &QAbstractButton::clicked, this, [] { SettingsWindowsManagerWindowController::show(); },
          Qt::QueuedConnection);
  layout()->addWidget(button);
  button->show();
  setVisible(true);
}

// --- Window and controller ----------------------------------------------------------------------

void SettingsPopoutLauncherWindowController::show() {
  QPointer<SettingsPopoutLauncherWindowController>& slot = launcherSlot();
  if (!slot || !slot->window()) {
    if (slot) slot->deleteLater();
    slot = new SettingsPopoutLauncherWindowController(cardWindows());
  }
  slot->present();
}

SettingsPopoutLauncherWindowController* SettingsPopoutLauncherWindowController::current() { return launcherSlot().data(); }

void SettingsPopoutLauncherWindowController::closeIfVisible() {
  SettingsPopoutLauncherWindowController* controller = current();
  if (controller && controller->window() && controller->window()->isVisible()) controller->close();
}

void SettingsPopoutLauncherWindowController::setCardWindows(SettingsCardSliceWindows* cards) { cardWindowsSlot() = cards; }

SettingsPopoutLauncherWindowController::SettingsPopoutLauncherWindowController(SettingsCardSliceWindows& cards)
    : m_cards(cards), m_pinSession(new QuilloraToolkitWindowPinSession(this)) {
  AppSettings& settings = *m_cards.environment().settings;
  auto* window = new QuilloraFrameReportingWindow(this, [this] { windowWillClose(); }, [this] { saveFrame(); });
  window->setObjectName(QStringLiteral("SettingsPopoutLauncherWindow"));
  window->setWindowTitle(QStringLiteral("Settings Sections"));
  applyImmersiveWindowStyle(window);
  window->setMinimumSize(kMinimumSize);
  m_window = window;
  if (!restoreSavedFrame())
    window->setGeometry(SettingsCardWindowFrames::centredOnPrimaryScreen(QSizeF(kDefaultSize)).toRect());
  ThemedRoot::install(window, settings);

  m_hub = new SettingsSectionsHubView(m_cards, SettingsSectionsHubNavigatorCoordinator::shared());
  QuilloraImmersiveBarOptions options;
  options.title = QStringLiteral("Settings Sections");
  QPointer<SettingsPopoutLauncherWindowController> self(this);
  options.onPinToggle = [self] {
    if (self) self->setPinned(!self->m_pinSession->isWindowPinned());
  };
  m_chrome = new QuilloraImmersiveWindowChrome(options, m_hub, new SettingsSectionsHubTitleBarWindowControls(settings),
                                               nullptr, settings, window);
  m_chrome->setMinimumSize(kMinimumSize);
  connect(m_pinSession, &QuilloraToolkitWindowPinSession::isWindowPinnedChanged, m_chrome->titleBar(),
          &QuilloraImmersiveTitleBar::setPinned);
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_chrome);

  m_pinSession->window = window;
  applyPinnedWindowBehavior();
}

SettingsPopoutLauncherWindowController::~SettingsPopoutLauncherWindowController() { delete m_window.data(); }

void SettingsPopoutLauncherWindowController::present() {
  presentSettingsCardWindow(m_window);
  postVisibilityChanged();
}

// Above other applications' windows while pinned (brought to the front), on every workspace.
void SettingsPopoutLauncherWindowController::setPinned(bool pinned) {
  m_pinSession->setPinned(pinned);
  postVisibilityChanged();
}

void SettingsPopoutLauncherWindowController::applyPinnedWindowBehavior() {
  if (m_window) m_pinSession->setPinned(m_pinSession->isWindowPinned());
}

void SettingsPopoutLauncherWindowController::close() {
  if (m_window) m_window->close();
}

bool SettingsPopoutLauncherWindowController::restoreSavedFrame() {
  UserDefaults& defaults = m_cards.environment().settings->defaults();
  const auto frame = WindowFrameGeometry::restorableFrame(defaults.stringValue(QString::fromLatin1(kFrameKey)),
                                                          QSizeF(kMinimumSize), SettingsCardWindowFrames::screenAreas());
  if (!frame || !m_window) return false;
  m_window->setGeometry(frame->toRect());
  return true;
}

void SettingsPopoutLauncherWindowController::saveFrame() {
  if (!m_window) return;
  m_cards.environment().settings->defaults().set(QString::fromLatin1(kFrameKey),
                                                 WindowFrameString::encode(QRectF(m_window->geometry())));
}

void SettingsPopoutLauncherWindowController::windowWillClose() {
  if (m_closing) return;
  m_closing = true;
  saveFrame();
  if (launcherSlot() == this) launcherSlot() = nullptr;
  postVisibilityChanged();
  deleteLater();
}

void SettingsPopoutLauncherWindowController::postVisibilityChanged() {
  NotificationCenter* center = m_cards.environment().center;
  (center ? *center : NotificationCenter::defaultCenter()).post(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"));
}
