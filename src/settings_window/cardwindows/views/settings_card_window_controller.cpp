#include "settings_window/cardwindows/views/settings_card_window_controller.h"

#include "platform/foundation/notification_center.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"
#include "settings/store/unpublished_settings.h"
#include "settings_window/cards/views/settings_card_pop_in_control.h"
#include "settings_window/cards/views/settings_slice_card_content.h"
#include "settings_window/cardwindows/settings_card_window_frames.h"
#include "settings_window/cardwindows/settings_card_window_session.h"
#include "settings_window/cardwindows/views/settings_window_presenting.h"
#include "ui/controls/views/settings_text.h"
#include "support/backend/support_admin_session.h"
#include "ui/theme/views/settings_card_host.h"
#include "ui/theme/views/themed_root.h"
#include "ui/windows/views/immersive_window_style.h"
#include "ui/windows/views/quillora_borderless_window_movement_controller.h"
#include "ui/windows/views/quillora_immersive_window_chrome.h"
#include "ui/windows/views/quillora_toolkit_window_pin_session.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace settings_card_window_detail {

// The slice window: hands its closing, activation and the user's resizing to its controller.
class SettingsCardWindow : public QWidget {
 public:
  explicit SettingsCardWindow(SettingsCardWindowController* controller) : m_controller(controller) {}

 protected:
  void closeEvent(QCloseEvent* event) override {
    if (m_controller) m_controller->windowWillClose();
    QWidget::closeEvent(event);
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    // Only the window system's resizing (the user's hand) is remembered as it happens.
    if (m_controller && isVisible() && event->spontaneous()) m_controller->windowResizedByUser();
  }
  void changeEvent(QEvent* event) override {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_controller) m_controller->windowBecameKey();
  }

 private:
  QPointer<SettingsCardWindowController> m_controller;
};

}  // namespace settings_card_window_detail

using namespace settings_card_window_detail;

SettingsCardWindowController::SettingsCardWindowController(SettingsPopoutCardID cardID,
                                                           const SettingsCardWindowEnvironment& environment,
                                                           QObject* parent)
    : QObject(parent),
      m_cardID(cardID),
      m_env(environment),
      m_session(new SettingsCardWindowSession(cardID, this)),
      m_pinSession(new QuilloraToolkitWindowPinSession(this)) {
  const QSize minimum = SettingsPopoutCardIDs::minimumWindowSize(cardID);
  auto* window = new SettingsCardWindow(this);
  window->setObjectName(QStringLiteral("settingsCardWindow:") + SettingsPopoutCardIDs::rawValue(cardID));
  window->setAttribute(Qt::WA_DeleteOnClose);
  applyImmersiveWindowStyle(window);
  window->setMinimumSize(minimum);
  window->setMaximumSize(SettingsPopoutCardIDs::maximumWindowSize(cardID));
  m_window = window;
  if (!restoreFrame()) {
    window->setGeometry(
        SettingsCardWindowFrames::centredOnPrimaryScreen(QSizeF(SettingsPopoutCardIDs::defaultWindowSize(cardID))).toRect());
  }
  ThemedRoot::install(window, *m_env.settings);

  auto* allSettings = new QPushButton(tr("All Settings…"));
  allSettings->setObjectName(QStringLiteral("SettingsCardWindowAllSettingsButton"));
  allSettings->setToolTip(tr("Open the full Settings window on the tab for this section"));
  connect(allSettings, &QPushButton::clicked, this, &SettingsCardWindowController::openAllSettings);

  m_scroll = new QScrollArea;
  m_scroll->setWidgetResizable(true);
  m_scroll->setFrameShape(QFrame::NoFrame);
  QuilloraImmersiveBarOptions options;
  options.title = SettingsPopoutCardIDs::title(cardID);
  options.onPinToggle = [self = QPointer<SettingsCardWindowController>(this)] {
    if (self) self->setPinned(!self->m_session->isWindowPinned());
  };
  m_chrome = new QuilloraImmersiveWindowChrome(options, m_scroll, nullptr, allSettings, *m_env.settings, window);
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_chrome);
  refreshTitle();
  rebuildContent();

  if (m_env.adminSession)
    connect(m_env.adminSession, &SupportAdminSession::isAccountAdminChanged, this,
            &SettingsCardWindowController::refreshTitle);
  connect(m_session, &SettingsCardWindowSession::isCardUndockedChanged, this,
          &SettingsCardWindowController::rebuildContent);
  connect(m_session, &SettingsCardWindowSession::isWindowPinnedChanged, m_chrome->titleBar(),
          &QuilloraImmersiveTitleBar::setPinned);

  m_pinSession->window = window;
  applyWindowLevel();
  if (m_env.mover)
    m_env.mover->registerWindow(window, /*allowsBackgroundDrag=*/false, /*appliesSettingsSliceCaptureSharing=*/true);
}

SettingsCardWindowController::~SettingsCardWindowController() {
  if (m_env.recordingManager) m_env.recordingManager->unregisterSettingsCardWindowController(this);
  delete m_window.data();
}

bool SettingsCardWindowController::isVisible() const { return m_window && m_window->isVisible(); }

QString SettingsCardWindowController::quitProtectionWindowID() const {
  return QStringLiteral("card:") + SettingsPopoutCardIDs::rawValue(m_cardID);
}

void SettingsCardWindowController::present() {
  if (m_env.isCardParked && m_env.isCardParked(m_cardID)) {
    hideWindow();
    if (m_env.bringParkedPanelToFront) m_env.bringParkedPanelToFront(m_cardID);
    return;
  }
  if (!m_window) return;
  presentSettingsCardWindow(m_window);
  if (m_env.recordingManager) m_env.recordingManager->registerSettingsCardWindowController(this);
  postVisibilityChanged();
}

void SettingsCardWindowController::hideWindow() {
  if (m_window) {
    saveFrame();
    m_window->hide();
  }
  if (m_env.recordingManager) m_env.recordingManager->unregisterSettingsCardWindowController(this);
  postVisibilityChanged();
}

void SettingsCardWindowController::setPinned(bool pinned) {
  m_session->setWindowPinned(pinned);
  applyWindowLevel();
  // Brought to the front, whoever is active, unless the card is parked (its window stays hidden).
  if (pinned && !m_session->isCardUndocked() && m_window && m_window->isVisible()) m_window->raise();
  postVisibilityChanged();
}

void SettingsCardWindowController::applyWindowLevel() { m_pinSession->setPinned(m_session->isWindowPinned()); }

void SettingsCardWindowController::setCardUndocked(bool undocked) { m_session->setCardUndocked(undocked); }

void SettingsCardWindowController::close() {
  if (m_window) m_window->close();
}

void SettingsCardWindowController::saveFrame() {
  if (!m_window || !m_env.settings) return;
  SettingsCardWindowFrames::save(m_env.settings->defaults(), m_cardID, QRectF(m_window->geometry()));
}

void SettingsCardWindowController::windowBecameKey() {
  if (m_env.isCardParked && m_env.isCardParked(m_cardID)) {
    hideWindow();
    if (m_env.bringParkedPanelToFront) m_env.bringParkedPanelToFront(m_cardID);
  }
}

void SettingsCardWindowController::windowWillClose() {
  if (m_closing) return;
  m_closing = true;
  saveFrame();
  if (m_env.recordingManager) m_env.recordingManager->unregisterSettingsCardWindowController(this);
  // The window deletes itself once closed; the controller goes with it.
  m_window = nullptr;
  emit closed(m_cardID);
  postVisibilityChanged();
  deleteLater();
}

void SettingsCardWindowController::windowResizedByUser() { saveFrame(); }

bool SettingsCardWindowController::restoreFrame() {
  if (!m_env.settings || !m_window) return false;
  const auto frame = SettingsCardWindowFrames::restore(m_env.settings->defaults(), m_cardID, SettingsCardWindowFrames::screenAreas());
  if (!frame) return false;
  m_window->setGeometry(frame->toRect());
  return true;
}

void SettingsCardWindowController::rebuildContent() {
  auto* holder = new QWidget;
  holder->setObjectName(QStringLiteral("SettingsCardWindowContent"));
  auto* column = new QVBoxLayout(holder);
  // The card draws its own shadow margin at the sides: more here would leave a narrow window
  // too little room for a card's header.
  column->setContentsMargins(16, 24, 16, 24);
  const bool undocked = m_session->isCardUndocked();
  SettingsCardHost::setHostMode(holder, undocked ? SettingsCardPopoutHostMode::sliceUndocked
                                                 : SettingsCardPopoutHostMode::sliceDocked);
  if (undocked) {
    auto* placeholder = new QWidget(holder);
    placeholder->setObjectName(QStringLiteral("SettingsSliceUndockedPlaceholder"));
    auto* row = new QHBoxLayout(placeholder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    auto* text = new SettingsText(tr("This card is parked on the display"), SettingsTextStyle::subheadline,
                                  QFont::Normal, SettingsText::Tone::secondary, placeholder);
    row->addWidget(text, 1);
    const SettingsPopoutCardID card = m_cardID;
    AppSettings* settings = m_env.settings;
    auto popIn = m_env.popIn;
    row->addWidget(new SettingsCardPopInControl(*settings, [card, settings, popIn] {
      if (popIn) popIn(card, !settings->hideSliceWindowWhenPoppingCardIn());
    }));
    column->addWidget(placeholder);
  } else {
    column->addWidget(new SettingsSliceCardContent(m_cardID, m_env.adminSession, m_env.account, holder));
  }
  column->addStretch(1);
  m_scroll->setWidget(holder);  // deletes the previous content
}

void SettingsCardWindowController::refreshTitle() {
  const QString title = SettingsPopoutCardIDs::title(m_cardID);
  if (m_window) m_window->setWindowTitle(title);
  if (m_chrome) m_chrome->titleBar()->setTitle(title);
}

void SettingsCardWindowController::postVisibilityChanged() {
  NotificationCenter* center = m_env.center ? m_env.center : &NotificationCenter::defaultCenter();
  center->post(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"));
}

void SettingsCardWindowController::openAllSettings() {
  if (m_env.openSettingsWindow) m_env.openSettingsWindow(SettingsPopoutCardIDs::settingsTab(m_cardID));
  if (m_cardID == SettingsPopoutCardID::recordingTarget) {
    NotificationCenter* center = m_env.center ? m_env.center : &NotificationCenter::defaultCenter();
    center->post(QStringLiteral("QuilloraScrollToRecordingTargetCard"));
  }
}
