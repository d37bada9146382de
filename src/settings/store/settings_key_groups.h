#pragma once

// Every key group of the settings store, in declaration order (which is also the order in which
// the stored keys are read at load). See app_settings.h for how to add a group.

#include "settings/store/settings_keys_capture.h"
#include "settings/store/settings_keys_web.h"
#include "settings/store/settings_keys_recording.h"
#include "settings/store/settings_keys_camera.h"
#include "settings/store/settings_keys_camera_overlay.h"
#include "settings/store/settings_keys_camera_core.h"
#include "settings/store/settings_keys_appcore.h"
#include "settings/store/settings_keys_displays.h"
#include "settings/store/settings_keys_interface.h"
#include "settings/store/settings_keys_appearance.h"
#include "settings/store/settings_keys_toolkit.h"
#include "settings/store/settings_keys_game_clients.h"

#define QUILLORA_ALL_SETTINGS(X) \
  QUILLORA_SETTINGS_CAPTURE(X)   \
  QUILLORA_SETTINGS_WEB(X)       \
  QUILLORA_SETTINGS_RECORDING(X) \
  QUILLORA_SETTINGS_CAMERA(X)    \
  QUILLORA_SETTINGS_CAMERA_OVERLAY(X) \
  QUILLORA_SETTINGS_CAMERA_CORE(X) \
  QUILLORA_SETTINGS_APPCORE(X)   \
  QUILLORA_SETTINGS_DISPLAYS(X)  \
  QUILLORA_SETTINGS_INTERFACE(X) \
  QUILLORA_SETTINGS_APPEARANCE(X) \
  QUILLORA_SETTINGS_TOOLKIT(X) \
  QUILLORA_SETTINGS_GAME_CLIENTS(X)

// One entry per group: G(Name) calls describeNameSettings(SettingDescriptorTable&), defined in
// settings_keys_<name>.cpp, in this order.
#define QUILLORA_SETTING_GROUPS(G) \
  G(Capture)                       \
  G(Web)                           \
  G(Recording)                     \
  G(Camera)                        \
  G(CameraOverlay)                 \
  G(CameraCore)                    \
  G(AppCore)                       \
  G(Displays)                      \
  G(Interface)                     \
  G(Appearance)                    \
  G(Toolkit)                       \
  G(GameClients)                   \
  G(Loading) /* load steps and legacy load rules (settings_migrations.cpp): keep last */
