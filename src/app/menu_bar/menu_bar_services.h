#pragma once

#include "hotkeys/hotkey_action_targets.h"
#include "hotkeys/hotkey_config.h"
#include "recording/engine/mobility_core_state.h"

#include <QList>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class AppSettings;
class QObject;
class QWidget;
enum class SettingsTab : quint8;
class GlobalHotkeyRegistration;
class NotificationCenter;
class RecordingManager;
class Scheduler;
class StatusItem;
class UserDefaults;

// Everything the menu-bar manager reaches outside itself. standard() wires the application's
// real services; tests build their own with doubles.
struct MenuBarServices {
  AppSettings* settings = nullptr;
  UserDefaults* defaults = nullptr;  // icon colour, cached item positions
  NotificationCenter* center = nullptr;
  Scheduler* scheduler = nullptr;
  RecordingManager* recording = nullptr;

  std::function<std::unique_ptr<StatusItem>()> makeStatusItem;

  // Hot-key registry: the record of an action, and the multi-window companion's display text.
  std::function<std::optional<HotkeyConfig>(const QString& action)> hotkey;
  std::function<std::optional<QString>()> multiWindowCompanionShortcut;

  // Screenshot service.
  std::function<bool()> isScreenshotBlockedByRecording;
  std::function<void(const QString& kind)> takeScreenshotWithInstructions;  // "full", "selection"
  std::function<void()> takeFocusDisplayScreenshot;
  std::function<void(bool includeShadow)> startWindowScreenshot;
  std::function<void(bool includeShadow)> startMultiWindowScreenshot;
  std::function<void()> captureAllDisplays;
  // Our selection helper or our window pick is running.
  std::function<bool()> isScreenshotOperationRunning;
  // The running pick is the one of a recording (which window to record), not of a screenshot.
  std::function<bool()> isRecordingPickerActive;
  // Ends our pick and stops our own helper by its PID.
  std::function<void()> cancelAllScreenshotOperations;
  std::function<void(const QString& title, const QString& body)> showCaptureNotification;

  // The screen engine's state (paused means a paused recording).
  std::function<MobilityCoreState()> screenEngineState;
  // Brings the application's windows forward.
  std::function<void()> activateApplication;
  // The tool windows and recorders the menu opens (the hot-key targets the start-up fills).
  std::function<HotkeyActionTargets()> toolTargets;
  // The settings window's root view for a tab; empty: a plain widget.
  std::function<QWidget*(SettingsTab tab)> makeSettingsWindowView;
  // The screens' available areas, for the settings window's frame.
  std::function<QList<QRect>()> screenAreas;
  // The light/dark switch of the desktop (palette change, the portal's colour scheme) and the
  // display configuration (screen added, removed, resized): each observer lives as long as the
  // object returned.
  std::function<std::unique_ptr<QObject>(std::function<void()> handler)> observeAppearanceChange;
  std::function<std::unique_ptr<QObject>(std::function<void()> handler)> observeDisplayConfiguration;
  // A compositing manager draws the desktop (see-through windows are possible).
  std::function<bool()> isCompositing;

  // Escape pressed anywhere on the desktop, observed without taking it away; null when the
  // desktop offers no way.
  std::function<std::unique_ptr<GlobalHotkeyRegistration>(std::function<void()> onEscape)> addGlobalEscapeMonitor;
  // Escape pressed in one of our own windows; the key still reaches the window. Lives as long as
  // the returned object.
  std::function<std::unique_ptr<QObject>(std::function<void()> onEscape)> addLocalEscapeMonitor;
  // The application became active (true) or stopped being active (false).
  std::function<void(QObject* context, std::function<void(bool active)> handler)> observeApplicationActivation;
  // The list of parked settings cards changed; empty until the settings cards are built.
  std::function<void(QObject* context, std::function<void()> handler)> observeParkedCards;
  // The autostart entry exists (the start may be a login start).
  std::function<bool()> isLoginLaunch;

  // Every service above by name, with whether it is filled in: visit(const char* name, bool set).
  // A member added above must be added here too (the size check below the struct says so).
  template <class Visit>
  void forEachService(Visit&& visit) const;
  static constexpr int kObjectCount = 5;
  static constexpr int kCallCount = 26;

  static MenuBarServices standard();
  // The desktop's own observer of screens added, removed or resized.
  static std::unique_ptr<QObject> displayConfigurationObserver(std::function<void()> handler);
};

static_assert(sizeof(MenuBarServices) == MenuBarServices::kObjectCount * sizeof(void*) +
                                             MenuBarServices::kCallCount * sizeof(std::function<void()>),
              "every member of MenuBarServices is listed in forEachService");

template <class Visit>
void MenuBarServices::forEachService(Visit&& visit) const {
#define QUILLORA_VISIT_SERVICE(member) visit(#member, member != nullptr)
  QUILLORA_VISIT_SERVICE(settings);
  QUILLORA_VISIT_SERVICE(defaults);
  QUILLORA_VISIT_SERVICE(center);
  QUILLORA_VISIT_SERVICE(scheduler);
  QUILLORA_VISIT_SERVICE(recording);
  QUILLORA_VISIT_SERVICE(makeStatusItem);
  QUILLORA_VISIT_SERVICE(hotkey);
  QUILLORA_VISIT_SERVICE(multiWindowCompanionShortcut);
  QUILLORA_VISIT_SERVICE(isScreenshotBlockedByRecording);
  QUILLORA_VISIT_SERVICE(takeScreenshotWithInstructions);
  QUILLORA_VISIT_SERVICE(takeFocusDisplayScreenshot);
  QUILLORA_VISIT_SERVICE(startWindowScreenshot);
  QUILLORA_VISIT_SERVICE(startMultiWindowScreenshot);
  QUILLORA_VISIT_SERVICE(captureAllDisplays);
  QUILLORA_VISIT_SERVICE(isScreenshotOperationRunning);
  QUILLORA_VISIT_SERVICE(isRecordingPickerActive);
  QUILLORA_VISIT_SERVICE(cancelAllScreenshotOperations);
  QUILLORA_VISIT_SERVICE(showCaptureNotification);
  QUILLORA_VISIT_SERVICE(screenEngineState);
  QUILLORA_VISIT_SERVICE(activateApplication);
  QUILLORA_VISIT_SERVICE(toolTargets);
  QUILLORA_VISIT_SERVICE(makeSettingsWindowView);
  QUILLORA_VISIT_SERVICE(screenAreas);
  QUILLORA_VISIT_SERVICE(observeAppearanceChange);
  QUILLORA_VISIT_SERVICE(observeDisplayConfiguration);
  QUILLORA_VISIT_SERVICE(isCompositing);
  QUILLORA_VISIT_SERVICE(addGlobalEscapeMonitor);
  QUILLORA_VISIT_SERVICE(addLocalEscapeMonitor);
  QUILLORA_VISIT_SERVICE(observeApplicationActivation);
  QUILLORA_VISIT_SERVICE(observeParkedCards);
  QUILLORA_VISIT_SERVICE(isLoginLaunch);
#undef QUILLORA_VISIT_SERVICE
}
