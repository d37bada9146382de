#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The desktop tools session tests drive and read the screen with (xdotool, xwininfo, xprop,
// xrandr), run by explicit name with a bounded wait.
namespace SessionTools {

// Standard output of `program arguments`; empty when it does not finish within `timeoutMs`.
QString output(const QString& program, const QStringList& arguments, int timeoutMs = 10000);

// The X ids of the shown windows titled exactly `title`.
QStringList visibleWindowsTitled(const QString& title);
// A window's frame as xdotool reports it: "X", "Y", "WIDTH", "HEIGHT" (and "SCREEN").
QHash<QString, int> windowGeometry(const QString& windowID);

}  // namespace SessionTools
