// The one door to the settings window: created once, or brought forward on a tab; its frame kept
// as the user moves, resizes and closes it; its chrome following the settings-window styles.
#include "app/menu_bar/menu_bar_manager.h"

#include "app/menu_bar/views/settings_window_host.h"
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "settings/store/app_settings.h"
#include "settings/store/settings_notifications.h"
#include "settings/store/unpublished_settings.h"
#include "settings_window/window/settings_window_frame.h"
#include "settings_window/window/settings_window_view.h"
#include "settings_window/window/views/settings_window_title_bar_tab_bars.h"
#include "ui/windows/views/quillora_immersive_window_chrome.h"
#include "ui/theme/views/themed_root.h"

#include <QPointer>
#include <QWidget>
#include <cmath>

namespace {

constexpr int kScrollToRecordingTargetDelayMs = 200;
constexpr int kScrollToGameAppsDelayMs = 250;

// A number as the log shows it: "899.0" for whole numbers.
QString frameNumberText(double value) {
  if (std::floor(value) == value) return QString::number(value, 'f', 1);
  return QString::number(value, 'g', 15);
}

QString frameSizeText(const QRect& frame) {
  return frameNumberText(frame.width()) + QLatin1Char('x') + frameNumberText(frame.height());
}

SettingsWindowHost* hostOf(QWidget* window) { return qobject_cast<SettingsWindowHost*>(window); }

}  // namespace

QWidget* MenuBarManager::settingsWindow() const { return m_settingsWindow.data(); }

void MenuBarManager::openSettingsWindow(std::optional<SettingsTab> requested, bool scrollToRecordingTarget) {
  const bool isNew = !m_settingsWindow;
  SettingsTab tab = SettingsTab::screenshots;
  if (requested) {
    tab = *requested == SettingsTab::about ? SettingsTab::support : *requested;
  } else {
    // The Settings Sections launcher is not part of this build: never on screen.
    tab = m_services.settings->restoredSettingsTab(isNew, true);
  }
  QVariantMap userInfo{{SettingsNotifications::settingsTabRawValueKey(), settingsTabRawValue(tab)}};

  if (isNew) {
    createSettingsWindow(tab);
  } else {
    m_isSuppressingSettingsFramePersistence = true;
    applySettingsWindowChrome();
    QWidget* window = m_settingsWindow.data();
    window->showNormal();
    window->raise();
    window->activateWindow();
    scheduleSettingsWindowTabBarChrome(false);
    if (m_services.activateApplication) m_services.activateApplication();
    if (requested) m_services.center->post(SettingsNotifications::selectSettingsTab(), QVariant(), userInfo);
    m_services.center->post(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"));
    m_isSuppressingSettingsFramePersistence = false;
  }

  if (scrollToRecordingTarget && tab == SettingsTab::recording) {
    NotificationCenter* center = m_services.center;
    m_services.scheduler->after(kScrollToRecordingTargetDelayMs, [center] {
      center->post(QStringLiteral("QuilloraScrollToRecordingTargetCard"));
    });
  }
}

void MenuBarManager::openSettingsToRecognizedGameApps() {
  openSettingsWindow(SettingsTab::recording);
  NotificationCenter* center = m_services.center;
  m_services.scheduler->after(kScrollToGameAppsDelayMs, [center] {
    center->post(QStringLiteral("QuilloraScrollToRecognizedGameAppsCard"));
  });
}

void MenuBarManager::createSettingsWindow(SettingsTab tab) {
  AppSettings& settings = *m_services.settings;
  QWidget* view = m_services.makeSettingsWindowView ? m_services.makeSettingsWindowView(tab) : new QWidget;
  view->setAccessibleName(QStringLiteral("Settings"));
  QPointer<MenuBarManager> self(this);
  SettingsWindowHost::Callbacks callbacks;
  callbacks.didResize = [self](bool live) {
    if (self) self->settingsWindowDidResize(live);
  };
  callbacks.didEndLiveResize = [self] {
    if (self) self->settingsWindowDidEndLiveResize();
  };
  callbacks.didMove = [self] {
    if (self) self->settingsWindowDidMove();
  };
  callbacks.willClose = [self] {
    if (self) self->settingsWindowWillClose();
  };
  auto* window = new SettingsWindowHost(view, settings, std::move(callbacks));
  // The view's toolbar row sits in the drawn title bar, after the window buttons.
  if (auto* settingsView = qobject_cast<SettingsWindowView*>(view))
    window->chrome()->titleBar()->setLeadingAccessory(settingsView->toolbar());
  const QList<QRect> screens = m_services.screenAreas ? m_services.screenAreas() : QList<QRect>{};
  // The window opens inside the screen at every interface scale, though smaller than it would be.
  window->setMinimumSize(SettingsWindowFrame::minimumSizeOn(screens));
  window->setMaximumSize(SettingsWindowFrame::maximumSize);
  m_settingsWindow = window;
  m_isSuppressingSettingsFramePersistence = true;

  const QRect frame = SettingsWindowFrame::restoredFrameForWindow(*m_services.defaults, window->minimumSize(),
                                                                   window->maximumSize(), screens);
  window->setFrameByCode(frame);

  applySettingsWindowChrome();
  window->show();
  window->raise();
  window->activateWindow();
  // Once more now that the window manager has placed it.
  window->setFrameByCode(frame);
  scheduleSettingsWindowTabBarChrome(false);
  if (m_services.activateApplication) m_services.activateApplication();
  m_services.center->post(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"));
  m_isSuppressingSettingsFramePersistence = false;
}

void MenuBarManager::saveSettingsWindowFrameUnlessSuppressed() {
  if (m_isSuppressingSettingsFramePersistence || !m_settingsWindow) return;
  SettingsWindowFrame::saveSettingsWindowFrame(*m_services.settings, m_settingsWindow->geometry());
}

void MenuBarManager::settingsWindowDidResize(bool live) {
  if (!live || !m_settingsWindow) return;
  saveSettingsWindowFrameUnlessSuppressed();
  qlog(QStringLiteral("💾 MenuBarManager: Saved settings window size: ") + frameSizeText(m_settingsWindow->geometry()));
}

void MenuBarManager::settingsWindowDidEndLiveResize() { saveSettingsWindowFrameUnlessSuppressed(); }

void MenuBarManager::settingsWindowDidMove() {
  if (!m_settingsWindow || !m_settingsWindow->isVisible()) return;
  saveSettingsWindowFrameUnlessSuppressed();
}

void MenuBarManager::settingsWindowWillClose() {
  if (!m_settingsWindow) return;
  saveSettingsWindowFrameUnlessSuppressed();
  qlog(QStringLiteral("💾 MenuBarManager: Saved settings window frame on close: ") + frameSizeText(m_settingsWindow->geometry()));
  m_settingsWindow = nullptr;
  m_services.center->post(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"));
}

void MenuBarManager::persistSettingsWindowFrame() {
  if (!m_settingsWindow || !m_settingsWindow->isVisible()) return;
  saveSettingsWindowFrameUnlessSuppressed();
  qlog(QStringLiteral("💾 MenuBarManager: Saved settings window frame (window is open)"));
}

// --- Chrome -----------------------------------------------------------------------------------

void MenuBarManager::applySettingsWindowChrome() {
  SettingsWindowHost* window = hostOf(m_settingsWindow.data());
  if (!window) return;
  const QuilloraSettingsWindowTabBarStyle style = m_services.settings->settingsWindowTabBarStyleCase();
  // "glassy": see-through where a compositor draws it; every other style is opaque.
  const bool glassy = style == QuilloraSettingsWindowTabBarStyle::glassy && m_services.isCompositing &&
                      m_services.isCompositing();
  window->setAttribute(Qt::WA_TranslucentBackground, glassy);
  window->setAutoFillBackground(!glassy);
  // "underline" chooses tabs in the window's content: its title bar carries no toolbar.
  if (auto* view = qobject_cast<SettingsWindowView*>(window->rootView())) {
    if (SettingsWindowTitleBarToolbar* toolbar = view->toolbar())
      toolbar->setVisible(style != QuilloraSettingsWindowTabBarStyle::underline);
  }
  applySettingsWindowToolbarDisplayMode(window, style);
  window->update();
}

void MenuBarManager::applySettingsWindowChromeFromNotification() {
  if (!m_settingsWindow || !m_settingsWindow->isVisible()) return;
  m_isSuppressingSettingsFramePersistence = true;
  applySettingsWindowChrome();
  m_isSuppressingSettingsFramePersistence = false;
}

void MenuBarManager::applySettingsWindowChromeAfterUIThemeChange() {
  applySettingsWindowChromeFromNotification();
  if (!m_settingsWindow || !m_settingsWindow->isVisible()) return;
  scheduleSettingsWindowTabBarChrome(true);
}

void MenuBarManager::scheduleSettingsWindowTabBarChrome(bool resetAppearance) {
  QPointer<MenuBarManager> self(this);
  QPointer<QWidget> window(m_settingsWindow.data());
  m_services.scheduler->async([self, window, resetAppearance] {
    if (!self || !window || window != self->m_settingsWindow) return;
    self->applySettingsWindowChrome();
    // A dark palette forced on the window gives way to the desktop's scheme, except under high
    // contrast, which keeps its own.
    AppSettings& settings = *self->m_services.settings;
    if (resetAppearance && settings.uiThemeCase() != QuilloraUITheme::highContrast) {
      if (ThemedRoot* root = ThemedRoot::of(window)) root->applyUITheme(settings.uiThemeCase());
      window->update();
    }
  });
}

// --- Quit protection --------------------------------------------------------------------------

QSet<QString> MenuBarManager::openQuitProtectionWindowIDs() const {
  QSet<QString> ids;
  // Visible or minimised; the other guarded windows join as they are built.
  if (m_settingsWindow && (m_settingsWindow->isVisible() || m_settingsWindow->isMinimized()))
    ids.insert(QStringLiteral("settings"));
  return ids;
}

bool MenuBarManager::isSettingsWindowVisible() const {
  return m_settingsWindow && m_settingsWindow->isVisible() && !m_settingsWindow->isMinimized();
}
