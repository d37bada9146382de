#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

// One sRGB colour of a browser theme, components in 0...1.
struct WebCaptureThemeColor {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;

  QColor toColor() const { return QColor::fromRgbF(float(red), float(green), float(blue), float(alpha)); }
  bool operator==(const WebCaptureThemeColor&) const = default;
};

struct WebCaptureChromeTokens {
  WebCaptureThemeColor tabStripBackground;
  WebCaptureThemeColor navigationBarBackground;
  WebCaptureThemeColor divider;
  WebCaptureThemeColor primaryText;
  WebCaptureThemeColor secondaryText;
  WebCaptureThemeColor accent;
  WebCaptureThemeColor activeTabFill;

  bool operator==(const WebCaptureChromeTokens&) const = default;
};

struct WebCaptureHomeTokens {
  WebCaptureThemeColor sectionHeader;
  WebCaptureThemeColor searchFieldBackground;
  WebCaptureThemeColor rowBackground;
  WebCaptureThemeColor rowHover;
  WebCaptureThemeColor scrimTop;
  WebCaptureThemeColor scrimBottom;

  bool operator==(const WebCaptureHomeTokens&) const = default;
};

// The browser windows' own chrome theme, chosen apart from the interface theme by
// AppSettings::webCaptureBrowserThemeID. It colours chrome, the home page and what a web view
// shows beyond a page's edges, never the pages or what is captured of them.
struct WebCaptureBrowserTheme {
  QString id;
  QString displayName;
  QString backgroundImageName;
  WebCaptureChromeTokens chrome;
  WebCaptureHomeTokens home;
  WebCaptureThemeColor underPageBackgroundColor;

  bool operator==(const WebCaptureBrowserTheme&) const = default;

  // The eight themes, in the order pickers list them; the first is the fallback.
  static const QList<WebCaptureBrowserTheme>& all();
  // The theme with exactly this id (case-sensitive); Coral Reef for anything else.
  static const WebCaptureBrowserTheme& themeForID(const QString& id);
  // A stored id made valid: one of the eight ids as it is, anything else "coralReef".
  static QString normalizedID(const std::optional<QString>& stored);
  static bool isKnownID(const QString& id);
};
