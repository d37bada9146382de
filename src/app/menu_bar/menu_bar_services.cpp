#include "app/menu_bar/menu_bar_services.h"

#include "capture/screenshot/all_displays_capture.h"
#include "capture/screenshot/screenshot_manager.h"
#include "capture_targets/window_manager_overlay_controller.h"
#include "hotkeys/capture_notifications.h"
#include "hotkeys/hotkey_manager.h"
#include "platform/desktop/system_tray_status_item.h"
#include "platform/desktop/x11_global_hotkeys.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"

#include "settings/store/unpublished_settings.h"
#include "settings_window/cards/settings_parked_companions_store.h"
#include "settings_window/window/settings_window_view.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusVariant>
#include <QScreen>
#include <QVariant>
#include "platform/desktop/x11_application_connection.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QStandardPaths>
#include <QWindow>

namespace {

constexpr quint32 kEscapeKeysym = 0xff1b;

// Sees Escape pressed in any of our windows and lets it through to the window.
class LocalEscapeFilter final : public QObject {
 public:
  explicit LocalEscapeFilter(std::function<void()> onEscape) : m_onEscape(std::move(onEscape)) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~LocalEscapeFilter() override {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Key events reach the window first, then its widgets: act once, on the window's copy.
    if (event->type() == QEvent::KeyPress && watched->isWindowType()) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Escape && !key->isAutoRepeat()) m_onEscape();
    }
    return false;
  }

 private:
  std::function<void()> m_onEscape;
};

// Calls back when the desktop switches between light and dark: the application's palette changed,
// or the desktop portal announced a new "color-scheme".
class AppearanceChangeObserver final : public QObject {
  Q_OBJECT
 public:
  explicit AppearanceChangeObserver(std::function<void()> handler) : m_handler(std::move(handler)) {
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
    QDBusConnection::sessionBus().connect(QStringLiteral("org.freedesktop.portal.Desktop"),
                                          QStringLiteral("/org/freedesktop/portal/desktop"),
                                          QStringLiteral("org.freedesktop.portal.Settings"),
                                          QStringLiteral("SettingChanged"), this,
                                          SLOT(portalSettingChanged(QString,QString,QDBusVariant)));
  }
  ~AppearanceChangeObserver() override {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
  }

 public slots:
  void portalSettingChanged(const QString& group, const QString& key, const QDBusVariant&) {
    if (group == QLatin1String("org.freedesktop.appearance") && key == QLatin1String("color-scheme")) m_handler();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance()) m_handler();
    return false;
  }

 private:
  std::function<void()> m_handler;
};

}  // namespace

// Calls back when a screen is added or removed or one changes its geometry.
std::unique_ptr<QObject> MenuBarServices::displayConfigurationObserver(std::function<void()> handler) {
  auto context = std::make_unique<QObject>();
  if (!qGuiApp) return context;
  QObject* ctx = context.get();
  auto watchScreen = [ctx, handler](QScreen* screen) {
    QObject::connect(screen, &QScreen::geometryChanged, ctx, [handler] { handler(); });
  };
  for (QScreen* screen : QGuiApplication::screens()) watchScreen(screen);
  QObject::connect(qGuiApp, &QGuiApplication::screenAdded, ctx, [handler, watchScreen](QScreen* screen) {
    watchScreen(screen);
    handler();
  });
  QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, ctx, [handler] { handler(); });
  return context;
}

namespace {

void bringOurWindowsForward() {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (!window->isVisible()) continue;
    window->raise();
    window->requestActivate();
  }
}

}  // namespace

MenuBarServices MenuBarServices::standard() {
  MenuBarServices s;
  s.settings = &AppSettings::shared();
  s.defaults = &UserDefaults::standard();
  s.center = &NotificationCenter::defaultCenter();
  s.scheduler = &Scheduler::main();
  s.recording = &RecordingManager::shared();

  s.makeStatusItem = [] { return std::make_unique<SystemTrayStatusItem>(); };

  s.hotkey = [](const QString& action) -> std::optional<HotkeyConfig> {
    // A key another application holds never reaches us: the item shows none.
    if (HotkeyManager::shared().isHeldElsewhere(action)) return std::nullopt;
    const HotkeyTable& table = HotkeyManager::shared().hotkeys();
    const auto found = table.constFind(action);
    if (found == table.constEnd()) return std::nullopt;
    return *found;
  };
  s.multiWindowCompanionShortcut = [] { return HotkeyManager::shared().multiWindowCompanionShortcut(); };

  s.isScreenshotBlockedByRecording = [] { return ScreenshotManager::shared().isScreenshotBlocked(); };
  s.takeScreenshotWithInstructions = [](const QString& kind) {
    ScreenshotManager::shared().takeScreenshotWithInstructions(kind);
  };
  s.takeFocusDisplayScreenshot = [] { ScreenshotManager::shared().takeFocusDisplayScreenshot(); };
  s.startWindowScreenshot = [](bool shadow) { ScreenshotManager::shared().takeWindowScreenshot(shadow); };
  s.startMultiWindowScreenshot = [](bool shadow) { ScreenshotManager::shared().takeMultiWindowScreenshot(shadow); };
  s.captureAllDisplays = [] { AllDisplaysCapture::shared().captureAllDisplaysFromMenu(); };
  s.isScreenshotOperationRunning = [] {
    return ScreenshotManager::shared().isInteractiveCaptureRunning() ||
           WindowManagerOverlayController::shared().isSelectionActive();
  };
  s.isRecordingPickerActive = [] {
    const WindowManagerOverlayController& picker = WindowManagerOverlayController::shared();
    const auto session = picker.session();
    return picker.isSelectionActive() && session && !session->isScreenshot() &&
           session->kind != WindowManagerOverlaySession::Kind::registerGameClientPick;
  };
  s.cancelAllScreenshotOperations = [] { ScreenshotManager::shared().cancelAllScreenshotOperations(); };
  s.showCaptureNotification = [](const QString& title, const QString& body) { ::showCaptureNotification(title, body); };

  s.screenEngineState = [] { return RecordingManager::shared().mobilityCoreState(); };
  s.activateApplication = bringOurWindowsForward;

  s.addGlobalEscapeMonitor = [](std::function<void()> onEscape) -> std::unique_ptr<GlobalHotkeyRegistration> {
    X11GlobalHotkeys& keys = X11GlobalHotkeys::shared();
    if (!keys.isConnected()) return nullptr;
    return keys.addKeyDownMonitor([onEscape](quint32 keysym, quint8) {
      if (keysym == kEscapeKeysym) onEscape();
    });
  };
  s.addLocalEscapeMonitor = [](std::function<void()> onEscape) -> std::unique_ptr<QObject> {
    if (!QCoreApplication::instance()) return nullptr;
    return std::make_unique<LocalEscapeFilter>(std::move(onEscape));
  };
  s.observeApplicationActivation = [](QObject* context, std::function<void(bool)> handler) {
    if (!qGuiApp) return;
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, context, [handler](Qt::ApplicationState state) {
      if (state == Qt::ApplicationActive) handler(true);
      else if (state == Qt::ApplicationInactive) handler(false);
    });
  };
  s.toolTargets = [] { return HotkeyManager::shared().actionTargets(); };
  s.observeParkedCards = [](QObject* context, std::function<void()> handler) {
    QObject::connect(&SettingsParkedCompanionsStore::shared(), &SettingsParkedCompanionsStore::openCardIDsChanged, context,
                     [handler] { handler(); });
  };
  s.makeSettingsWindowView = [](SettingsTab tab) -> QWidget* {
    return new SettingsWindowView(tab, AppSettings::shared(), NotificationCenter::defaultCenter());
  };
  s.screenAreas = [] {
    QList<QRect> areas;
    if (!qGuiApp) return areas;
    // The primary screen first: windows without a stored frame open centred on it.
    if (QScreen* primary = QGuiApplication::primaryScreen()) areas << primary->availableGeometry();
    for (QScreen* screen : QGuiApplication::screens())
      if (screen != QGuiApplication::primaryScreen()) areas << screen->availableGeometry();
    return areas;
  };
  s.observeAppearanceChange = [](std::function<void()> handler) -> std::unique_ptr<QObject> {
    return std::make_unique<AppearanceChangeObserver>(std::move(handler));
  };
  s.observeDisplayConfiguration = displayConfigurationObserver;
  s.isCompositing = X11ApplicationConnection::compositingManagerRunning;
  s.isLoginLaunch = [] {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QFileInfo::exists(QDir(config).filePath(QStringLiteral("autostart/quillora.desktop")));
  };
  return s;
}

#include "menu_bar_services.moc"
