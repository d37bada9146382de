#include "web/browser/web_capture_browser_theme.h"

#include <QSet>

namespace {

using Color = WebCaptureThemeColor;

// One row of the chrome table: the six opaque colours and the alpha of the active-tab fill.
struct BrowserThemeRow {
  const char* id;
  const char* displayName;
  const char* imageName;
  Color tabStrip, navigationBar, divider, primaryText, secondaryText, accent;
  double activeTabAlpha;
};

WebCaptureBrowserTheme makeBrowserTheme(const BrowserThemeRow& row, bool lightHome, const Color* underPage) {
  WebCaptureBrowserTheme theme;
  theme.id = QString::fromUtf8(row.id);
  theme.displayName = QString::fromUtf8(row.displayName);
  theme.backgroundImageName = QString::fromUtf8(row.imageName);
  Color activeTab = row.accent;
  activeTab.alpha = row.activeTabAlpha;
  theme.chrome = {row.tabStrip, row.navigationBar, row.divider, row.primaryText, row.secondaryText, row.accent, activeTab};
  const double shade = lightHome ? 1.0 : 0.0;
  theme.home.sectionHeader = row.primaryText;
  theme.home.searchFieldBackground = {shade, shade, shade, lightHome ? 0.78 : 0.48};
  theme.home.rowBackground = {shade, shade, shade, lightHome ? 0.72 : 0.42};
  theme.home.rowHover = {shade, shade, shade, lightHome ? 0.86 : 0.56};
  theme.home.scrimTop = {0, 0, 0, 0.08};
  theme.home.scrimBottom = {0, 0, 0, 0.62};
  theme.underPageBackgroundColor = underPage ? *underPage : row.tabStrip;
  return theme;
}

QList<WebCaptureBrowserTheme> makeAllBrowserThemes() {
  const BrowserThemeRow rows[] = {
      {"coralReef", "Coral Reef", "WebCaptureTheme.CoralReef", {0.04, 0.18, 0.28}, {0.06, 0.22, 0.32},
       {0.14, 0.36, 0.44}, {0.94, 0.98, 0.99}, {0.68, 0.86, 0.90}, {0.98, 0.52, 0.38}, 0.28},
      {"winterCottage", "Winter Cottage", "WebCaptureTheme.WinterCottage", {0.14, 0.20, 0.30}, {0.18, 0.26, 0.36},
       {0.30, 0.38, 0.48}, {0.96, 0.97, 0.99}, {0.72, 0.78, 0.86}, {0.92, 0.68, 0.32}, 0.26},
      {"studyDesk", "Study Desk", "WebCaptureTheme.StudyDesk", {0.20, 0.16, 0.14}, {0.26, 0.20, 0.17},
       {0.40, 0.32, 0.26}, {0.98, 0.96, 0.92}, {0.78, 0.70, 0.62}, {0.88, 0.56, 0.28}, 0.24},
      {"summerApricots", "Summer Apricots", "WebCaptureTheme.SummerApricots", {0.28, 0.18, 0.10},
       {0.34, 0.22, 0.12}, {0.48, 0.34, 0.22}, {0.16, 0.10, 0.06}, {0.42, 0.30, 0.20}, {0.92, 0.48, 0.18}, 0.22},
      {"sushiWasabi", "Sushi & Wasabi", "WebCaptureTheme.SushiWasabi", {0.08, 0.16, 0.12}, {0.10, 0.20, 0.15},
       {0.20, 0.34, 0.26}, {0.94, 0.98, 0.95}, {0.66, 0.78, 0.70}, {0.32, 0.78, 0.48}, 0.26},
      {"oceanWave", "Ocean Wave", "WebCaptureTheme.OceanWave", {0.06, 0.14, 0.26}, {0.08, 0.18, 0.32},
       {0.16, 0.30, 0.46}, {0.94, 0.97, 0.99}, {0.68, 0.80, 0.90}, {0.36, 0.76, 0.96}, 0.28},
      {"autumnPark", "Autumn Park", "WebCaptureTheme.AutumnPark", {0.20, 0.14, 0.10}, {0.26, 0.18, 0.12},
       {0.40, 0.28, 0.20}, {0.98, 0.94, 0.90}, {0.78, 0.62, 0.48}, {0.94, 0.52, 0.18}, 0.24},
      {"mountainLake", "Mountain Lake", "WebCaptureTheme.MountainLake", {0.10, 0.16, 0.22}, {0.12, 0.20, 0.28},
       {0.22, 0.32, 0.42}, {0.94, 0.97, 0.99}, {0.68, 0.78, 0.86}, {0.40, 0.74, 0.58}, 0.26},
  };
  // Summer Apricots alone has dark text, light home rows and its own under-page brown.
  const Color apricotUnderPage{0.30, 0.20, 0.12};
  QList<WebCaptureBrowserTheme> themes;
  for (const BrowserThemeRow& row : rows) {
    const bool apricots = qstrcmp(row.id, "summerApricots") == 0;
    themes << makeBrowserTheme(row, apricots, apricots ? &apricotUnderPage : nullptr);
  }
  return themes;
}

}  // namespace

const QList<WebCaptureBrowserTheme>& WebCaptureBrowserTheme::all() {
  static const QList<WebCaptureBrowserTheme> themes = makeAllBrowserThemes();
  return themes;
}

const WebCaptureBrowserTheme& WebCaptureBrowserTheme::themeForID(const QString& id) {
  for (const WebCaptureBrowserTheme& theme : all())
    if (theme.id == id) return theme;
  return all().first();
}

bool WebCaptureBrowserTheme::isKnownID(const QString& id) {
  static const QSet<QString> ids = [] {
    QSet<QString> set;
    for (const WebCaptureBrowserTheme& theme : all()) set.insert(theme.id);
    return set;
  }();
  return ids.contains(id);
}

QString WebCaptureBrowserTheme::normalizedID(const std::optional<QString>& stored) {
  if (stored && isKnownID(*stored)) return *stored;
  return all().first().id;
}
