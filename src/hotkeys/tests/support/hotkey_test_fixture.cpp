#include "support/hotkey_test_fixture.h"

namespace {

class FakeRegistration final : public GlobalHotkeyRegistration {
 public:
  explicit FakeRegistration(std::function<void()> end) : m_end(std::move(end)) {}
  ~FakeRegistration() override { m_end(); }

 private:
  std::function<void()> m_end;
};

}  // namespace

GlobalHotkeyFacility::Result FakeHotkeyFacility::registerHotkey(quint32 keysym, quint8 modifiers,
                                                               Precedence precedence, ReleasedHandler onReleased) {
  Result result;
  if (heldElsewhere.contains({keysym, modifiers})) {
    result.error = QStringLiteral("another application holds this shortcut");
    return result;
  }
  const int id = nextId++;
  live[id] = Live{keysym, modifiers, precedence, std::move(onReleased)};
  result.registration = std::make_unique<FakeRegistration>([this, id] { live.erase(id); });
  return result;
}

std::unique_ptr<GlobalHotkeyRegistration> FakeHotkeyFacility::addKeyDownMonitor(KeyDownHandler handler) {
  if (!monitorsAvailable) return nullptr;
  const int id = nextId++;
  monitors[id] = std::move(handler);
  return std::make_unique<FakeRegistration>([this, id] { monitors.erase(id); });
}

bool FakeHotkeyFacility::release(quint32 keysym, quint8 modifiers) {
  int normal = 0, fallback = 0;
  for (const auto& [id, l] : live)
    if (l.keysym == keysym && l.modifiers == modifiers) (l.precedence == Precedence::normal ? normal : fallback) = id;
  const int chosen = normal ? normal : fallback;
  if (!chosen) return false;
  live[chosen].handler();
  return true;
}

HotkeyActionTargets RecordingTargets::make() {
  HotkeyActionTargets t;
  auto call = [this](const char* name) { return [this, name] { calls.append(QString::fromLatin1(name)); }; };
  auto ask = [this](const char* name) {
    return [this, name] { return yes.contains(QString::fromLatin1(name)); };
  };
  t.isScreenshotBlocked = ask("isScreenshotBlocked");
  t.takeScreenshotWithInstructions = [this](const QString& mode) { calls.append(QStringLiteral("takeScreenshot:") + mode); };
  t.takeWindowScreenshot = [this](bool shadow) { calls.append(QStringLiteral("takeWindowScreenshot:%1").arg(shadow)); };
  t.takeMultiWindowScreenshot = [this](bool shadow) {
    calls.append(QStringLiteral("takeMultiWindowScreenshot:%1").arg(shadow));
  };
  t.takeFocusDisplayScreenshot = call("takeFocusDisplayScreenshot");
  t.refreshedOrderedDisplays = [this] { return displays; };
  t.captureDisplays = [this](const QList<quint32>& d) { calls.append(QStringLiteral("captureDisplays:%1").arg(d.size())); };
  t.openWebCapture = call("openWebCapture");
  t.openWebRecording = call("openWebRecording");
  t.canOpenAnotherWebCaptureWindow = ask("canOpenAnotherWebCaptureWindow");
  t.openNewWebCaptureWindow = call("openNewWebCaptureWindow");
  t.canOpenAnotherWebRecordingWindow = ask("canOpenAnotherWebRecordingWindow");
  t.openNewRecordingBrowserWindow = call("openNewRecordingBrowserWindow");
  t.hasRunningWebTabCapture = ask("hasRunningWebTabCapture");
  t.stopWebRecordingInFrontmostWindow = [this] {
    calls.append(QStringLiteral("stopWebRecordingInFrontmostWindow"));
    return yes.contains(QStringLiteral("stopWebRecordingInFrontmostWindow"));
  };
  t.startScreenRecordingFromHotkey = call("startScreenRecordingFromHotkey");
  t.stopRecording = call("stopRecording");
  t.pauseRecording = call("pauseRecording");
  t.resumeRecording = call("resumeRecording");
  t.screenEngineState = [this] { return engineState; };
  t.showAudioOnlyWindow = call("showAudioOnlyWindow");
  t.setMobilityCoreCameraEnabled = [this](bool v, const QString& why) {
    calls.append(QStringLiteral("setMobilityCoreCameraEnabled:%1:").arg(v) + why);
  };
  t.setAppCoreCameraEnabled = [this](bool v, const QString& why) {
    calls.append(QStringLiteral("setAppCoreCameraEnabled:%1:").arg(v) + why);
  };
  t.presentMicrophoneStatus = call("presentMicrophoneStatus");
  t.isWindowPickerActive = ask("isWindowPickerActive");
  t.dismissWindowPicker = call("dismissWindowPicker");
  t.isRegionSelectionActive = ask("isRegionSelectionActive");
  t.cancelRegionSelection = call("cancelRegionSelection");
  t.activateApplication = call("activateApplication");
  t.openSettingsWindow = call("openSettingsWindow");
  t.toggleFloatingToolkit = call("toggleFloatingToolkit");
  t.openMediaStudioArchive = call("openMediaStudioArchive");
  t.magnifierAvailable = ask("magnifierAvailable");
  t.toggleMagnifier = call("toggleMagnifier");
  t.showMagnifierControls = call("showMagnifierControls");
  t.magnifierZoomIn = [this](double step) { calls.append(QStringLiteral("magnifierZoomIn:%1").arg(step)); };
  t.magnifierZoomOut = [this](double step) { calls.append(QStringLiteral("magnifierZoomOut:%1").arg(step)); };
  t.magnifierToggleFocusMode = call("magnifierToggleFocusMode");
  t.isMagnifierEnabled = ask("isMagnifierEnabled");
  t.magnifierToggleFreeze = call("magnifierToggleFreeze");
  t.showSettingsPopoutLauncher = call("showSettingsPopoutLauncher");
  t.presentSettingsWindowsManager = call("presentSettingsWindowsManager");
  t.showToolsLauncher = call("showToolsLauncher");
  t.showCaptureNotification = [this](const QString& title, const QString& body) {
    calls.append(QStringLiteral("notify:") + title + QLatin1Char('|') + body);
  };
  return t;
}

HotkeyManager& HotkeyFixture::make(const HotkeySettings& settings) {
  manager.reset();
  manager = std::make_unique<HotkeyManager>(*defaults, center, scheduler, &facility, recording);
  manager->setSettings(settings);
  manager->setActionTargets(targets.make());
  return *manager;
}

void HotkeyFixture::storeJson(const QByteArray& json) { defaults->set(QStringLiteral("CustomHotkeys"), json); }

QByteArray HotkeyFixture::storedJson() const {
  return defaults->dataValue(QStringLiteral("CustomHotkeys")).value_or(QByteArray());
}
