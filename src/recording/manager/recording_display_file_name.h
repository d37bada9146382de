#pragma once

#include <QList>
#include <QString>
#include <optional>

struct ScreenDescription;

// How a display is named inside a recording's file name.

// White space trimmed; empty gives "Display"; every character other than a letter, a digit, "-"
// or "_" becomes "_", runs of "_" collapse to one, and the result is cut to 48 characters.
QString recordingDisplayNameSanitizer(const QString& name);

// The name of the screen showing display `displayID`, else `fallbackName`, else "Display", made
// file-name safe. The first form reads the screen list (main thread only); workers pass the
// screens they were given.
QString recordingDisplayFileNameSegment(quint32 displayID, const std::optional<QString>& fallbackName = std::nullopt);
QString recordingDisplayFileNameSegment(quint32 displayID, const std::optional<QString>& fallbackName,
                                        const QList<ScreenDescription>& screens);
