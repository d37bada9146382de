#pragma once

#include "platform/desktop/running_applications.h"

#include <QIcon>
#include <QList>
#include <QString>

// An application as the lists show it (the game-client lists, the capture exclusion editors and
// their removal lists): its identifier (desktop-file id, else its window class), its name and,
// when it has one, its icon. Two records stand for the same row when their identifiers are equal.
struct AppInfo {
  QString bundleID;
  QString name;
  QIcon icon;  // null when the application has none

  // The record of an identifier: the first running application with exactly that identifier
  // (its name, else the identifier; its icon); else the installed desktop entry of that id (its
  // name for the user's locale and its icon, from the installed-application index); else the
  // identifier named by itself, without icon. Never fails.
  static AppInfo resolve(const QString& bundleID, const QList<RunningApplication>& runningApps);
  // The one order of application lists: ascending by name, case-insensitive under the user's
  // locale, stable (equal names keep the order they came in).
  static void sortByName(QList<AppInfo>& apps);
  static bool isOrderedBefore(const AppInfo& a, const AppInfo& b);
  // An Icon= value: a theme icon name or an absolute path; null when neither gives an image.
  static QIcon iconNamed(const QString& iconName);
};
