#pragma once

// The factory reset: every published setting back to its factory value in one fixed order of
// ordinary writes (each hook runs and posts), the default accent colours, then the components
// that keep state of their own (menu icon, shortcuts, update schedule, App Behaviour sections,
// window picker side panel, capture-run history, support account). Migration flags, the
// remembered settings tab and every key the reset does not name keep their values.

#include <QStringList>
#include <memory>

class AppSettings;
class UserDefaults;

// Refused, with false and nothing changed, while a recording runs, the MobilityCore engine is
// busy or the CameraCore window is open. Main thread.
bool applyFactoryDefaults(AppSettings& settings);

// An empty private defaults store: reading a setting from it gives the value a first launch
// loads. Nothing is ever written to the user's own domain through it.
std::unique_ptr<UserDefaults> makeEmptyScratchDefaults();

// Names in the reset's table that no key group of this build declares (they are left out).
QStringList undeclaredFactoryResetSettings();
