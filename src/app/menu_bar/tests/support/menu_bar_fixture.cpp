#include "support/menu_bar_fixture.h"

#include <QMenu>

namespace {

class FixtureRegistration final : public GlobalHotkeyRegistration {
 public:
  explicit FixtureRegistration(std::function<void()>* slot) : m_slot(slot) {}
  ~FixtureRegistration() override { *m_slot = nullptr; }

 private:
  std::function<void()>* m_slot;
};

}  // namespace

MenuBarFixture::MenuBarFixture() {
  recording.setSettings(settings.get());
  settings->setDisplayMode(QStringLiteral("single"));
}

MenuBarServices MenuBarFixture::services() {
  MenuBarServices s;
  s.settings = settings.get();
  s.defaults = defaults.get();
  s.center = &center;
  s.scheduler = &scheduler;
  s.recording = &recording;
  s.makeStatusItem = [this] {
    auto item = std::make_unique<RecordingStatusItem>();
    item->trayAvailable = trayAvailable;
    items << item.get();
    return std::unique_ptr<StatusItem>(std::move(item));
  };
  s.hotkey = [this](const QString& action) -> std::optional<HotkeyConfig> {
    if (!hotkeys.contains(action)) return std::nullopt;
    return hotkeys.value(action);
  };
  s.multiWindowCompanionShortcut = [this] { return companion; };
  s.isScreenshotBlockedByRecording = [this] {
    return recording.isRecording() && !settings->allowScreenshotsDuringRecording();
  };
  s.takeScreenshotWithInstructions = [this](const QString& kind) { calls << QStringLiteral("take:") + kind; };
  s.takeFocusDisplayScreenshot = [this] { calls << QStringLiteral("focusDisplay"); };
  s.startWindowScreenshot = [this](bool shadow) { calls << QStringLiteral("window:%1").arg(shadow); };
  s.startMultiWindowScreenshot = [this](bool shadow) { calls << QStringLiteral("multiWindow:%1").arg(shadow); };
  s.captureAllDisplays = [this] { calls << QStringLiteral("allDisplays"); };
  s.isScreenshotOperationRunning = [this] { return operationRunning; };
  s.isRecordingPickerActive = [this] { return operationRunning && recordingPicker; };
  s.cancelAllScreenshotOperations = [this] {
    calls << QStringLiteral("cancelAll");
    operationRunning = false;
  };
  s.showCaptureNotification = [this](const QString& title, const QString& body) { notifications << QStringList{title, body}; };
  s.screenEngineState = [this] { return recording.mobilityCoreState(); };
  s.activateApplication = [this] { calls << QStringLiteral("activate"); };
  s.addGlobalEscapeMonitor = [this](std::function<void()> onEscape) -> std::unique_ptr<GlobalHotkeyRegistration> {
    globalEscape = std::move(onEscape);
    return std::make_unique<FixtureRegistration>(&globalEscape);
  };
  s.addLocalEscapeMonitor = [this](std::function<void()> onEscape) -> std::unique_ptr<QObject> {
    localEscape = std::move(onEscape);
    return std::make_unique<QObject>();
  };
  s.observeApplicationActivation = [this](QObject*, std::function<void(bool)> handler) { activation = std::move(handler); };
  s.isLoginLaunch = [] { return false; };
  s.toolTargets = [this] { return targets; };
  s.screenAreas = [this] { return screens; };
  s.observeAppearanceChange = [this](std::function<void()> handler) -> std::unique_ptr<QObject> {
    appearanceChanged = std::move(handler);
    return std::make_unique<QObject>();
  };
  s.observeDisplayConfiguration = [this](std::function<void()> handler) -> std::unique_ptr<QObject> {
    displayChanged = std::move(handler);
    auto token = std::make_unique<QObject>();
    ++displayObservers;
    QObject::connect(token.get(), &QObject::destroyed, [this] { --displayObservers; });
    return token;
  };
  s.isCompositing = [] { return false; };
  return s;
}

StatusMenuContext MenuBarFixture::menuContext(QObject* target) {
  StatusMenuContext context;
  const MenuBarServices s = services();
  context.settings = settings.get();
  context.recording = &recording;
  context.hotkey = s.hotkey;
  context.multiWindowCompanionShortcut = s.multiWindowCompanionShortcut;
  context.isScreenshotBlockedByRecording = s.isScreenshotBlockedByRecording;
  context.target = target;
  RecordingManager* manager = &recording;
  AppSettings* store = settings.get();
  context.quitProtectionReasons = [manager, store] { return quitProtectionReasons(*manager, *store); };
  return context;
}

int MenuBarFixture::notificationCount(const QString& title) const {
  int n = 0;
  for (const QStringList& notification : notifications)
    if (notification.value(0) == title) ++n;
  return n;
}

void announceMenuShown(QMenu* menu) { emit menu->aboutToShow(); }
void announceMenuHidden(QMenu* menu) { emit menu->aboutToHide(); }
