#include "settings_window/cards/interface_theme_summary.h"

#include "settings/store/app_settings.h"

#include <cmath>

namespace InterfaceThemeSummary {

namespace {
QString onOff(bool on) { return on ? QStringLiteral("On") : QStringLiteral("Off"); }

QString pick(const QString& value, std::initializer_list<std::pair<const char*, const char*>> names) {
  for (const auto& [raw, text] : names)
    if (value == QLatin1String(raw)) return QString::fromUtf8(text);
  return QString::fromUtf8(names.begin()->second);
}
}  // namespace

const QStringList& pickerThemes() {
  static const QStringList themes{QStringLiteral("modern"),      QStringLiteral("classic"),
                                  QStringLiteral("folio"),       QStringLiteral("terrace"),
                                  QStringLiteral("performance"), QStringLiteral("essential"),
                                  QStringLiteral("highContrast")};
  return themes;
}

QString themeDisplayName(const QString& theme) {
  return pick(theme, {{"modern", "Default"},
                      {"classic", "Classic"},
                      {"folio", "Folio"},
                      {"performance", "Performance"},
                      {"essential", "Essential"},
                      {"terrace", "Terrace"},
                      {"highContrast", "High Contrast"}});
}

std::optional<QString> themeNote(const QString& theme) {
  if (theme == QLatin1String("folio"))
    return QStringLiteral("Folio uses warm newsprint tones, bold section rails, ruled dividers, and flat editorial "
                          "typography — no gradients or glow.");
  if (theme == QLatin1String("performance"))
    return QStringLiteral("Performance uses filled gray panels, blue accent icons in Settings, and a clean low-effect "
                          "layout for smoother rendering.");
  if (theme == QLatin1String("essential"))
    return QStringLiteral("Essential uses system colors, hairline outlines instead of filled panels, and monochrome "
                          "icons in Settings. Color Vision (colorblind modes) isn't available in this mode. Default, "
                          "Classic, Folio, Performance, and Terrace fully support Color Vision.");
  if (theme == QLatin1String("terrace"))
    return QStringLiteral("Terrace uses warm stone surfaces with strong elevation contrast, violet selection fills, "
                          "and rectangular green pill toggles — distinct layers instead of a single tint.");
  if (theme == QLatin1String("highContrast"))
    return QStringLiteral("High Contrast uses bold double-frame panels, square bordered switches, and maximum text "
                          "contrast for readability. Color Vision (colorblind modes) isn't available in this mode. "
                          "Default, Classic, Folio, Performance, and Terrace fully support Color Vision.");
  return std::nullopt;
}

QString generalNote() {
  return QStringLiteral(
      "The interface theme applies immediately across Quillora windows. Folio uses editorial newsprint styling. "
      "Terrace uses warm stone surfaces with layered elevation and violet selection fills. Performance uses filled "
      "gray panels; Essential uses outline-only sections and monochrome Settings icons. High Contrast uses bold "
      "double-frame panels and square bordered switches for maximum legibility. Capture and recording settings are "
      "not changed.");
}

QString quitProtectionOverlaySummary(const AppSettings& s) {
  if (!s.enableQuitProtectionOverlay()) return QStringLiteral("Quit protection overlay: Off");
  const double seconds = s.quitProtectionOverlayDuration();
  if (!std::isfinite(seconds) || std::abs(seconds) >= 1e15) return QStringLiteral("Quit protection overlay: On");
  return QStringLiteral("Quit protection overlay: On (") + QString::number(qint64(std::trunc(seconds))) +
         QStringLiteral("s)");
}

QStringList summaryLines(const AppSettings& s) {
  return {
      QStringLiteral("Boolean controls: ") +
          pick(s.booleanControlStyle(), {{"switchTrack", "Switch"}, {"onOffCircles", "On–Off circles"}}),
      QStringLiteral("Frame: ") + pick(s.settingsWindowStyle(), {{"standard", "Standard Settings Window"},
                                                                 {"reduced", "Balanced Window"},
                                                                 {"light", "Light Settings Window"},
                                                                 {"open", "Open Frame"}}),
      QStringLiteral("Title bar & tabs: ") + pick(s.settingsWindowTabBarStyle(), {{"standard", "Standard"},
                                                                                 {"glassy", "Glass"},
                                                                                 {"balanced", "Balanced"},
                                                                                 {"light", "Light"},
                                                                                 {"underline", "In-Window Tabs"}}),
      QStringLiteral("Settings in the system tray: ") + pick(s.settingsMenuPresentation(),
                                                          {{"fullSettingsOnly", "Settings only"},
                                                           {"settingsSectionsOnly", "Settings Sections only"},
                                                           {"both", "Both"},
                                                           {"none", "Neither"}}),
      QStringLiteral("Last tab: ") + onOff(s.restoreLastSettingsTabOnOpen()),
      QStringLiteral("On-Screen Toolkit: ") + onOff(s.showFloatingToolkit()),
      QStringLiteral("Multi-Region session panel: ") + onOff(s.showMultiRegionSessionPanel()),
      QStringLiteral("What appears in recordings: wallpaper, taskbar, top bar, session bar"),
      quitProtectionOverlaySummary(s),
      QStringLiteral("Don't open the slice window on pop-in: ") + onOff(s.hideSliceWindowWhenPoppingCardIn()),
      QStringLiteral("Tips and guidance: optional help in Settings and the system tray"),
  };
}

}  // namespace InterfaceThemeSummary
