#pragma once

#include <QString>
#include <array>
#include <optional>

// Which browser family a window belongs to.
enum class BrowserProduct { webCapture, webRecording };

// Which kind of browser window: tabbed (tabs, bookmarks, a remembered session) or standalone
// (one page). The raw values are stored and compared exactly.
enum class BrowserWindowKind { tabbed, standalone };

inline constexpr std::array<BrowserWindowKind, 2> allBrowserWindowKinds{BrowserWindowKind::tabbed,
                                                                         BrowserWindowKind::standalone};

inline QString rawValue(BrowserWindowKind kind) {
  return kind == BrowserWindowKind::tabbed ? QStringLiteral("tabbed") : QStringLiteral("standalone");
}

inline std::optional<BrowserWindowKind> browserWindowKindFromRawValue(const QString& raw) {
  for (BrowserWindowKind kind : allBrowserWindowKinds)
    if (rawValue(kind) == raw) return kind;
  return std::nullopt;
}
