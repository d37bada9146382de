#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The names desktops give the screenshots their portal backends write for a request, and the
// folder words the user is told them in.
namespace DesktopScreenshotNames {

// GNOME's: Screenshot.png, Screenshot-<N>.png.
bool isGnomeName(const QString& name);
// KDE's: Screenshot_<yyyyMMdd>_<HHmmss>.png, for the second it saves (local time).
QString kdeName(const QDateTime& second);
// The second a name of KDE's is for; none for any other name.
std::optional<QDateTime> kdeSecond(const QString& name);

// A folder by its canonical path (as given, cleaned, when it does not exist).
QString canonicalFolder(const QString& folder);
// The folder of `path` as the user is told it: "Pictures" for theirs, else the path.
QString folderWords(const QString& path);

}  // namespace DesktopScreenshotNames
