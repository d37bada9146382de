#pragma once

// What the tests of the application's doors on the Wayland desktops share: a seeded start of the
// real application, the hot keys a fresh installation registers, and the screenshots it saved.
#include "app/tests/quillora_app_process.h"
#include "hotkeys/hotkey_manager.h"
#include "platform/foundation/user_defaults.h"

#include <QDirIterator>
#include <QStringList>
#include <QVariantMap>
#include <memory>

// Named: the area compiles in unity batches.
namespace WaylandDoors {

inline QStringList savedScreenshots(const QString& home) {
  QStringList paths;
  QDirIterator it(home, {QStringLiteral("*Screenshot *.png")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) paths << it.next();
  paths.sort();
  return paths;
}

inline std::unique_ptr<QuilloraAppProcess> startSeededQuillora(const QString& iconColour = {}, const QVariantMap& more = {}) {
  UserDefaults seed(QStringLiteral("com.orbitalquarry.Quillora"),
                    qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/quillora"));
  seed.set(QStringLiteral("DisplayMode"), QStringLiteral("single"));
  seed.set(QStringLiteral("ShowInformationNotes"), false);
  if (!iconColour.isEmpty()) seed.set(QStringLiteral("QuilloraIconColor"), iconColour);
  for (auto it = more.cbegin(); it != more.cend(); ++it) seed.set(it.key(), it.value());
  (void)seed.synchronize();
  return std::make_unique<QuilloraAppProcess>();
}

// The hot keys a fresh installation registers: every default with keys, but the web doors (off
// until the user lets them on the network), and the multi-window companion of the window key.
inline QStringList defaultShortcutIds() {
  const QStringList offline{QStringLiteral("web_capture"), QStringLiteral("web_capture_new_window"),
                            QStringLiteral("web_recording_new_window")};
  QStringList ids{QStringLiteral("screenshot_multi_window")};
  const HotkeyTable defaults = HotkeyManager::defaultHotkeys();
  for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
    if (!it->key.isEmpty() && !it->modifiers.isEmpty() && !offline.contains(it.key()) && !ids.contains(it.key()))
      ids << it.key();
  ids.sort();
  return ids;
}

}  // namespace WaylandDoors
