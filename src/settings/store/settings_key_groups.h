#pragma once

// Every key group of the settings store, in declaration order (which is also the order in which
// the stored keys are read at load). See app_settings.h for how to add a group.

#include "settings/store/settings_keys_capture.h"
#include "settings/store/settings_keys_web.h"
#include "settings/store/settings_keys_recording.h"
#include "settings/store/settings_keys_camera.h"
#include "settings/store/settings_keys_appcore.h"
#include "settings/store/settings_keys_interface.h"
#include "settings/store/settings_keys_game_clients.h"

#define QUILLORA_ALL_SETTINGS(X) \
  QUILLORA_SETTINGS_CAPTURE(X)   \
  QUILLORA_SETTINGS_WEB(X)       \
  QUILLORA_SETTINGS_RECORDING(X) \
  QUILLORA_SETTINGS_CAMERA(X)    \
  QUILLORA_SETTINGS_APPCORE(X)   \
  QUILLORA_SETTINGS_INTERFACE(X) \
  QUILLORA_SETTINGS_GAME_CLIENTS(X)

// One entry per group: G(Name) calls describeNameSettings(SettingDescriptorTable&), defined in
// settings_keys_<name>.cpp, in this order.
#define QUILLORA_SETTING_GROUPS(G) \
  G(Capture)                       \
  G(Web)                           \
  G(Recording)                     \
  G(Camera)                        \
  G(AppCore)                       \
  G(Interface)                     \
  G(GameClients)                   \
  G(Loading) /* load steps and legacy load rules (settings_migrations.cpp): keep last */
