#pragma once

#include <QString>

// The one call through which captures, recordings, the menu and the hot-key dispatcher announce
// a capture. A title containing "Failed", "Error" or "Not Saved" (case-sensitive) marks a
// failure; the body is never examined. Returns at once; never fails toward the caller.
void showCaptureNotification(const QString& title, const QString& body);

bool captureNotificationIsFailure(const QString& title);
