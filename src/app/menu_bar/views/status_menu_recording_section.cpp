// The recording section of the status menu: the engine's state line, the camera and microphone
// toggles, the start block or the engine's own window, and their refresh between openings.
#include "app/menu_bar/views/status_menu_builder.h"

#include "colour_vision/colour_vision_mapping.h"
#include "app/menu_bar/views/status_menu_item.h"
#include "platform/foundation/user_defaults.h"
#include "recording/manager/recording_display_order.h"
#include "recording/manager/recording_manager.h"
#include "recording/manager/recording_target_catalog.h"
#include "settings/store/app_settings.h"
#include "settings/store/settings_keys_displays.h"
#include "web/browser/browser_window_directory.h"

#include <QMenu>

namespace RecordingSection {

const QString kTargetLine = QStringLiteral("RecordingTargetStatusItem");
const QString kAppCoreLine = QStringLiteral("AppCoreEngineStatusItem");
const QString kCameraCoreLine = QStringLiteral("CameraCoreEngineStatusItem");
const QString kStartItem = QStringLiteral("QuilloraMenuStartRecording");
const QString kOpenBrowserItem = QStringLiteral("WebRecordingOpenBrowserItem");
const QString kNewBrowserItem = QStringLiteral("WebRecordingNewBrowserWindowItem");
const QString kPauseItem = QStringLiteral("QuilloraMenuPauseResumeRecording");
const QString kBringItem = QStringLiteral("BringRecordingWindowToFrontItem");
const QString kAppCoreWindowItem = QStringLiteral("AppCoreAudioOpenCaptureWindowItem");
const QString kStopTitle = QStringLiteral("Stop Recording");
const QString kRecordingToggle = QStringLiteral("recording_toggle");
const QString kOpenBrowserTooltip =
    QStringLiteral("Opens the Recording Browser — navigate to a page, then record from the browser bar");

bool isEngine(const QString& engine, const char* name) { return engine == QLatin1String(name); }

int openWebRecordingWindows() {
  const auto* browsers = BrowserWindowDirectory::installed();
  return browsers ? browsers->openWebRecordingWindowCount() : 0;
}

void showOrClear(const StatusMenuBuilder& builder, QAction* item, bool shown, const QString& hotkeyAction) {
  item->setVisible(shown);
  if (shown) builder.applyHotkeyKeyEquivalent(hotkeyAction, item);
  else StatusMenuItem::clearKeyEquivalent(item);
}

void insertAt(QMenu* menu, int index, QAction* item) {
  const QList<QAction*> items = menu->actions();
  if (index < 0 || index >= items.size()) menu->addAction(item);
  else menu->insertAction(items.at(index), item);
}

void replaceAt(QMenu* menu, QAction* old, QAction* replacement) {
  const int index = StatusMenuItem::indexOf(menu, old);
  menu->removeAction(old);
  old->deleteLater();
  insertAt(menu, index, replacement);
}

}  // namespace RecordingSection

using namespace RecordingSection;

QString StatusMenuBuilder::resolvedRecordingTarget(const QString& engine, bool store) const {
  AppSettings& settings = *m_context.settings;
  QString target = settings.recordingTarget();
  if (!target.isEmpty()) return target;
  const bool appCore = isEngine(engine, "appcore");
  const QString key = appCore ? QStringLiteral("LastAppCoreRecordingTarget") : QStringLiteral("LastMobilityCoreRecordingTarget");
  target = settings.defaults().stringValue(key).value_or(appCore ? QStringLiteral("main") : QStringLiteral("current"));
  if (store) settings.setRecordingTarget(target);
  return target;
}

QString StatusMenuBuilder::recordingTargetStatusTitle(const QString& engineLabel, const QString& target, bool paused) const {
  const AppSettings& settings = *m_context.settings;
  const QString pausedSuffix = paused ? QStringLiteral(" — Paused") : QString();
  if (engineLabel == QLatin1String("AppCore") && isAppCoreAudioOnlyCapture(settings))
    return QStringLiteral("AppCore • Audio Only") + pausedSuffix;
  const bool singleFile = settings.isAllDisplaysRecordingMode() && !settings.allDisplaysDuplicateAudioToAllFiles();
  return engineLabel + QStringLiteral(" • ") +
         RecordingTargetCatalog::targetLabel(target, settings.displayMode(), singleFile) + pausedSuffix;
}

void StatusMenuBuilder::refreshRecordingTargetStatusTooltip(QAction* item) const {
  const AppSettings& settings = *m_context.settings;
  if (settings.isAllDisplaysRecordingMode() && !settings.allDisplaysDuplicateAudioToAllFiles() && settings.showMenuTooltips())
    StatusMenuItem::setToolTip(item, recordingAudioTargetDescription(settings.allDisplaysAudioDisplayID()));
  else
    StatusMenuItem::setToolTip(item, std::nullopt);
}

void StatusMenuBuilder::addCameraAndMicrophoneItems(QMenu* menu) const {
  AppSettings& settings = *m_context.settings;
  const QString engine = settings.recordingEngine();
  const bool selection = RecordingTargetCatalog::isSelectionTarget(settings.recordingTarget());
  const bool tooltips = showMenuTooltips();
  if (isEngine(engine, "sc") && !selection) {
    QAction* camera = addItem(menu, {"Camera", "toggleCameraEnabled", "camera_toggle", "video", "camera", false,
                                     "MobilityCoreCameraPowerItem", QString()},
                              SystemColors::green());
    camera->setData(QVariant());
    camera->setCheckable(true);
    camera->setChecked(settings.cameraEnabled());
    StatusMenuItem::showsCheckMark(camera);
    if (tooltips)
      StatusMenuItem::setToolTip(camera, QStringLiteral("Enable or disable the camera picture-in-picture overlay for "
                                                        "screen recordings • Requires camera permission when first enabled"));
  }
  if (isEngine(engine, "appcore") && !selection && !isAppCoreAudioOnlyCapture(settings)) {
    QAction* camera = addItem(menu, {"Camera", "toggleAppCoreCamera", nullptr, "video", nullptr, true,
                                     "AppCoreCameraPowerItem", QString()},
                              SystemColors::green());
    camera->setData(QVariant());
    camera->setCheckable(true);
    camera->setChecked(settings.appCoreCameraEnabled());
    StatusMenuItem::showsCheckMark(camera);
    if (tooltips)
      StatusMenuItem::setToolTip(camera, QStringLiteral("Enable or disable camera picture-in-picture for AppCore recordings"));
  }
  if (QAction* microphone = makeMicrophoneMenuItem(menu)) menu->addAction(microphone);
}

QAction* StatusMenuBuilder::makeMicrophoneMenuItem(QMenu* menu) const {
  AppSettings& settings = *m_context.settings;
  const QString engine = settings.recordingEngine();
  if (!isEngine(engine, "sc") && !isEngine(engine, "appcore")) return nullptr;
  QAction* item = makeItem(menu, {"Microphone", "toggleMicrophone", nullptr, "mic", "mic.fill", false, "MicrophoneMenuItem",
                                  QStringLiteral("Includes microphone audio in the recording")},
                           SystemColors::green());
  item->setCheckable(true);
  StatusMenuItem::showsCheckMark(item);
  if (isEngine(engine, "sc")) {
    item->setChecked(settings.recordMicrophone());
  } else if (isAppCoreAudioOnlyCapture(settings)) {
    // Audio-only recordings always take the microphone.
    if (!settings.appCoreMicrophoneEnabled()) settings.setAppCoreMicrophoneEnabled(true);
    item->setChecked(true);
    item->setEnabled(false);
  } else {
    item->setChecked(settings.appCoreMicrophoneEnabled());
  }
  if (showMenuTooltips()) StatusMenuItem::setToolTip(item, QStringLiteral("Include microphone audio in the recording"));
  return item;
}

QAction* StatusMenuBuilder::makeBringRecordingWindowItem(QMenu* menu) const {
  QAction* item = makeItem(menu, {"Bring Window to Front", "bringRecordingWindowToFront", nullptr, "macwindow.on.rectangle",
                                  nullptr, true, "BringRecordingWindowToFrontItem",
                                  QStringLiteral("Activates Quillora and brings the recording window to the front")},
                           SystemColors::blue());
  refreshBringRecordingWindowItem(item);
  return item;
}

void StatusMenuBuilder::refreshBringRecordingWindowItem(QAction* item) const {
  const AppSettings& settings = *m_context.settings;
  const QString engine = settings.recordingEngine();
  bool shown = false;
  if (isEngine(engine, "cameracore") && m_context.recording && m_context.recording->isCameraCoreWindowVisible()) {
    StatusMenuItem::setTitle(item, QStringLiteral("Bring Camera Window to Front"));
    StatusMenuItem::clearKeyEquivalent(item);
    shown = true;
  } else if (isEngine(engine, "sc") &&
             settings.normalizedRecordingTarget(settings.recordingTarget()) == QLatin1String("webRecording")) {
    const int windows = openWebRecordingWindows();
    const auto* browsers = BrowserWindowDirectory::installed();
    const bool soleInFront = windows == 1 && browsers && browsers->isSoleWebRecordingWindowFrontmost();
    shown = windows > 0 && !soleInFront;
    if (shown) {
      StatusMenuItem::setTitle(item, QStringLiteral("Bring Browser Window to Front"));
      applyHotkeyKeyEquivalent(kRecordingToggle, item);
    } else {
      StatusMenuItem::clearKeyEquivalent(item);
    }
  } else {
    StatusMenuItem::clearKeyEquivalent(item);
  }
  item->setVisible(shown);
  StatusMenuItem::setToolTip(item, shown && showMenuTooltips()
                                       ? std::optional<QString>(QStringLiteral("Activates Quillora and brings the window to the front"))
                                       : std::nullopt);
}

void StatusMenuBuilder::addRecordingSection(QMenu* menu) const {
  AppSettings& settings = *m_context.settings;
  const QString engine = settings.recordingEngine();
  const bool tooltips = showMenuTooltips();
  if (isEngine(engine, "sc")) {
    const QString shown = settings.normalizedRecordingTarget(resolvedRecordingTarget(engine, true));
    const bool paused = shown == QLatin1String("webRecording") && m_context.recording &&
                        m_context.recording->isWebRecordingPaused();
    QAction* line = makeHeaderItem(menu, recordingTargetStatusTitle(QStringLiteral("MobilityCore"), shown, paused));
    line->setObjectName(kTargetLine);
    refreshRecordingTargetStatusTooltip(line);
    menu->addAction(line);
    addCameraAndMicrophoneItems(menu);
  } else if (isEngine(engine, "cameracore")) {
    QAction* line = makeHeaderItem(menu, QStringLiteral("CameraCore"));
    line->setObjectName(kCameraCoreLine);
    line->setData(QVariant());
    menu->addAction(line);
    QAction* open = addItem(menu, {"Open Capture Window", "showCameraCoreWindow", "recording_toggle",
                                   "rectangle.inset.filled.and.person.filled", "person", false,
                                   "CameraCoreOpenCaptureWindowItem", QString()},
                            SystemColors::green());
    open->setData(QVariant());
    if (tooltips)
      StatusMenuItem::setToolTip(open, QStringLiteral("Opens the CameraCore window — start and stop recording from within that window"));
    menu->addAction(makeBringRecordingWindowItem(menu));
    menu->addSeparator();
    return;
  } else if (isEngine(engine, "appcore")) {
    QString target = resolvedRecordingTarget(engine, true);
    if (target == QLatin1String("active")) {
      target = QStringLiteral("current");
      settings.setRecordingTarget(target);
    }
    QAction* line = makeHeaderItem(
        menu, recordingTargetStatusTitle(QStringLiteral("AppCore"), settings.normalizedRecordingTarget(target), false));
    line->setObjectName(kAppCoreLine);
    refreshRecordingTargetStatusTooltip(line);
    menu->addAction(line);
    addCameraAndMicrophoneItems(menu);
    if (isAppCoreAudioOnlyCapture(settings)) {
      QAction* open = addItem(menu, {"Open Capture Window", "showAppCoreAudioWindow", "recording_toggle", "record.circle",
                                     "circle", false, "AppCoreAudioOpenCaptureWindowItem",
                                     QStringLiteral("Opens the Audio Capture window — start and stop recording from within that window")},
                              SystemColors::red());
      if (tooltips)
        StatusMenuItem::setToolTip(open, QStringLiteral("Opens the Audio Capture window — verify input levels, then record from within that window"));
    }
  }

  // The start block, for every engine but the camera's (also for an engine text we do not know).
  const QColor red = SystemColors::red();
  addItem(menu, {"Start Recording", "startRecording", "recording_toggle", "record.circle", "circle", false,
                 "QuilloraMenuStartRecording", QStringLiteral("Starts screen recording using the selected recording engine")},
          red);
  QAction* openBrowser = addItem(menu, {"Open Recording Browser", "showWebRecordingBrowser", "recording_toggle",
                                        "record.circle", "circle", false, "WebRecordingOpenBrowserItem",
                                        QStringLiteral("Opens the Recording Browser — start and stop recording from within that window")},
                                 red);
  openBrowser->setVisible(false);
  if (tooltips) StatusMenuItem::setToolTip(openBrowser, kOpenBrowserTooltip);
  QAction* newBrowser = addItem(menu, {"New Recording Browser Window…", "openNewWebRecordingBrowserWindow",
                                       "web_recording_new_window", "record.circle", "circle", false,
                                       "WebRecordingNewBrowserWindowItem",
                                       QStringLiteral("Opens another tabbed or standalone Recording Browser window")},
                                red);
  newBrowser->setVisible(false);
  QAction* pause = addItem(menu, {"Pause Recording", "togglePauseResumeRecording", "recording_pause_toggle", "pause.circle",
                                  "pause", false, "QuilloraMenuPauseResumeRecording",
                                  QStringLiteral("Pauses or resumes the current screen recording — paused time is excluded from the saved file")},
                           red);
  pause->setVisible(false);
  pause->setEnabled(false);
  // The key that started the recording stops it.
  QAction* stop = addItem(menu, {"Stop Recording", "stopRecording", "recording_toggle", "stop.circle", "stop", false, nullptr,
                                 QStringLiteral("Stops the current screen recording and saves the file")},
                          red);
  stop->setVisible(false);
  stop->setEnabled(false);
  menu->addAction(makeBringRecordingWindowItem(menu));
  refreshRecordingStartItems(menu);
  refreshAppCoreAudioItems(menu);
  menu->addSeparator();
}

void StatusMenuBuilder::refreshRecordingStartItems(QMenu* menu) const {
  QAction* start = StatusMenuItem::withIdentifier(menu, kStartItem);
  QAction* openBrowser = StatusMenuItem::withIdentifier(menu, kOpenBrowserItem);
  if (!start && !openBrowser) return;
  const AppSettings& settings = *m_context.settings;
  const QString engine = settings.recordingEngine();
  const bool webMode = isEngine(engine, "sc") &&
                       settings.normalizedRecordingTarget(resolvedRecordingTarget(engine, false)) == QLatin1String("webRecording") &&
                       settings.webRecordingNetworkEnabled();
  const int open = openWebRecordingWindows();
  if (start) showOrClear(*this, start, !webMode, kRecordingToggle);
  if (openBrowser) {
    showOrClear(*this, openBrowser, webMode && open == 0, kRecordingToggle);
    if (showMenuTooltips())
      StatusMenuItem::setToolTip(openBrowser, webMode ? std::optional<QString>(kOpenBrowserTooltip) : std::nullopt);
  }
  if (QAction* item = StatusMenuItem::withIdentifier(menu, kNewBrowserItem)) {
    const auto* browsers = BrowserWindowDirectory::installed();
    showOrClear(*this, item, webMode && browsers && browsers->canOpenAnotherWebRecordingWindow(),
                QStringLiteral("web_recording_new_window"));
  }
}

void StatusMenuBuilder::refreshAppCoreAudioItems(QMenu* menu) const {
  const bool audioOnly = isAppCoreAudioOnlyCapture(*m_context.settings);
  if (QAction* item = StatusMenuItem::withIdentifier(menu, kAppCoreWindowItem)) showOrClear(*this, item, audioOnly, kRecordingToggle);
  if (!audioOnly) return;
  // Recordings of this mode start in the Audio Capture window.
  if (QAction* start = StatusMenuItem::withIdentifier(menu, kStartItem)) {
    start->setVisible(false);
    StatusMenuItem::clearKey(start);
  }
}

void StatusMenuBuilder::refreshRecordingSection(QMenu* menu) const {
  AppSettings& settings = *m_context.settings;
  const QString engine = settings.recordingEngine();
  const bool recording = m_context.recording && m_context.recording->isRecording();
  // A start parked behind the last save takes a pause and a stop as a running recording would.
  // So does one waiting for its engine (an AppCore start is not counted as recording until then),
  // and one whose target is being chosen (its stop closes the picker).
  const bool parked = m_context.recording && m_context.recording->hasStartUnderWay();
  const bool screenOrAppCore = isEngine(engine, "sc") || isEngine(engine, "appcore");
  // Once Stop was pressed the recording (or its start) is ending: the tray offers what the
  // recording key does from then on, Start, which waits for the save. A start parked behind that
  // save is still the user's to stop.
  const bool stopUnderWay = m_context.recording && m_context.recording->isStopUnderWay();
  const bool waitingForSave = m_context.recording && m_context.recording->hasStartWaitingForStop();
  const bool running = waitingForSave || ((recording || parked) && !stopUnderWay);

  if (QAction* bring = StatusMenuItem::withIdentifier(menu, kBringItem)) refreshBringRecordingWindowItem(bring);
  if (QAction* stop = StatusMenuItem::withTitle(menu, kStopTitle)) {
    const bool shown = screenOrAppCore && running;
    showOrClear(*this, stop, shown, kRecordingToggle);
    // Gone once the stop is under way, but a panel may show the menu it had a moment longer: a
    // click there still reaches the recording, which says it is stopping already, or once it is
    // saved that nothing is left to stop. A disabled entry would drop the click without a word.
    stop->setEnabled(screenOrAppCore);
    // While it stops the recording the key is Stop's alone.
    if (QAction* start = StatusMenuItem::withIdentifier(menu, kStartItem); start && shown)
      StatusMenuItem::clearKeyEquivalent(start);
  }
  if (QAction* pause = StatusMenuItem::withIdentifier(menu, kPauseItem)) {
    const bool applies = isEngine(engine, "appcore") ||
                         (isEngine(engine, "sc") && settings.recordingTarget() != QLatin1String("webRecording"));
    pause->setVisible(applies && running);
    // Gone with Stop, but a click from a menu the panel still shows reaches the recording, which
    // says why it changes nothing: a disabled entry would drop it without a word.
    pause->setEnabled(applies && (running || stopUnderWay));
    const bool enginePaused = m_context.recording && (m_context.recording->mobilityCoreState() == MobilityCoreState::paused ||
                                                      m_context.recording->isPauseHeld());
    StatusMenuItem::setTitle(pause, enginePaused ? QStringLiteral("Resume Recording") : QStringLiteral("Pause Recording"));
    applyHotkeyKeyEquivalent(QStringLiteral("recording_pause_toggle"), pause);
  }

  QAction* line = StatusMenuItem::withIdentifier(menu, kTargetLine);
  if (!isEngine(engine, "sc")) {
    if (line) {
      menu->removeAction(line);
      line->deleteLater();
    }
  } else {
    const QString target = resolvedRecordingTarget(engine, true);
    const QString shown = settings.normalizedRecordingTarget(target);
    // Stored once; the write's own notice recreates the menu, which then finds nothing to correct.
    if (shown != settings.recordingTarget()) settings.setRecordingTarget(shown);
    const bool paused = shown == QLatin1String("webRecording") && m_context.recording &&
                        m_context.recording->isWebRecordingPaused();
    const QString text = recordingTargetStatusTitle(QStringLiteral("MobilityCore"), shown, paused);
    if (line) {
      if (line->data().toString() != text) {
        QAction* replacement = makeHeaderItem(menu, text);
        replacement->setObjectName(kTargetLine);
        replaceAt(menu, line, replacement);
        line = replacement;
      }
      positionRecordingTargetStatusItem(menu);
    } else {
      line = makeHeaderItem(menu, text);
      line->setObjectName(kTargetLine);
      const std::optional<int> anchor = recordingSectionAnchorIndex(menu);
      insertAt(menu, anchor ? recordingTargetStatusInsertionIndex(menu, *anchor) : -1, line);
    }
    refreshRecordingTargetStatusTooltip(line);
  }

  if (isEngine(engine, "appcore")) {
    QString target = resolvedRecordingTarget(engine, true);
    if (target == QLatin1String("active")) {
      target = QStringLiteral("current");
      settings.setRecordingTarget(target);
    }
    const QString text = recordingTargetStatusTitle(QStringLiteral("AppCore"), settings.normalizedRecordingTarget(target), false);
    if (QAction* appCoreLine = StatusMenuItem::withIdentifier(menu, kAppCoreLine)) {
      if (appCoreLine->data().toString() != text) {
        QAction* replacement = makeHeaderItem(menu, text);
        replacement->setObjectName(kAppCoreLine);
        replaceAt(menu, appCoreLine, replacement);
        appCoreLine = replacement;
      }
      refreshRecordingTargetStatusTooltip(appCoreLine);
    }
  }

  if (QAction* camera = StatusMenuItem::withIdentifier(menu, QStringLiteral("MobilityCoreCameraPowerItem")))
    camera->setChecked(settings.cameraEnabled());
  if (QAction* camera = StatusMenuItem::withIdentifier(menu, QStringLiteral("AppCoreCameraPowerItem")))
    camera->setChecked(settings.appCoreCameraEnabled());
}
