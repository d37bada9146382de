#pragma once

#include <QString>

// The limit of 10 windows per browser window kind, and of 10 recorded tabs per recording window.
inline constexpr int kBrowserWindowLimit = 10;
inline constexpr int kWebRecordingTabLimit = 10;

// Tells the user that no further window of this kind can open ("Web Capture", "Standalone Web
// Capture", "Recording Browser", "Standalone Recording"). The callers count their windows.
void presentBrowserWindowLimitAlert(const QString& windowKind);
// Tells the user that a recording window records at most 10 tabs at once.
void presentWebRecordingTabLimitAlert();
