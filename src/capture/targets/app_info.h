#pragma once

#include <QIcon>
#include <QString>

// An application as the game-client lists show it: its identifier (desktop-file id, else its
// window class), its name and, when it has one, its icon.
struct AppInfo {
  QString bundleID;
  QString name;
  QIcon icon;  // null when the application has none
};
