#include "capture_targets/app_info.h"

#include "capture_targets/installed_application_index.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {

const QCollator& appInfoNameCollator() {
  // Built once: a collator per comparison would dominate the sort of a long list.
  static const QCollator collator = [] {
    QCollator c;
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
  }();
  return collator;
}

}  // namespace

QIcon AppInfo::iconNamed(const QString& iconName) {
  if (iconName.isEmpty()) return QIcon();
  if (QDir::isAbsolutePath(iconName)) return QFileInfo(iconName).isFile() ? QIcon(iconName) : QIcon();
  return QIcon::hasThemeIcon(iconName) ? QIcon::fromTheme(iconName) : QIcon();
}

AppInfo AppInfo::resolve(const QString& bundleID, const QList<RunningApplication>& runningApps) {
  for (const RunningApplication& app : runningApps) {
    if (app.bundleIdentifier != bundleID) continue;
    return {bundleID, app.localizedName.isEmpty() ? bundleID : app.localizedName, iconNamed(app.iconName)};
  }
  if (const std::optional<DesktopEntry> entry = InstalledApplicationIndex::shared().entry(bundleID))
    return {bundleID, entry->displayName(), iconNamed(entry->icon)};
  return {bundleID, bundleID, QIcon()};
}

bool AppInfo::isOrderedBefore(const AppInfo& a, const AppInfo& b) {
  return appInfoNameCollator().compare(a.name, b.name) < 0;
}

void AppInfo::sortByName(QList<AppInfo>& apps) { std::stable_sort(apps.begin(), apps.end(), &AppInfo::isOrderedBefore); }
