#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"
#include "settings/store/appearance_settings.h"
#include "settings/store/setting_descriptor.h"
#include "settings/store/settings_menu_presentation.h"
#include "settings/store/settings_notifications.h"
#include "settings/store/settings_value_rules.h"
#include "settings/store/system_colors.h"

#include <QMutex>
#include <QPointer>
#include <QSet>
#include <algorithm>

namespace {

const QString kAppSettingsChanged = QStringLiteral("AppSettingsChanged");
const QString kUISettingsChanged = QStringLiteral("UISettingsChanged");
const QString kColorblindModeChanged = QStringLiteral("ColorblindModeChanged");
constexpr double kColorTolerance = 0.001;


QString essentialText() { return SettingRules::colorText(essentialAccentColor()); }

// --- colour vision --------------------------------------------------------------------------

template <SettingId Mode, SettingId Other>
void colorVisionHook(AppSettings& s, const QVariant&) {
  const bool on = s.value(Mode).toBool();
  if (on && !AppearanceSettings::themeSupportsColorblindMode(s.uiTheme())) {
    // The theme shows no accents: the mode stays off and true is never stored.
    if (s.isApplyingColorVisionRestriction) return;
    s.isApplyingColorVisionRestriction = true;
    s.setValue(Mode, false);
    s.isApplyingColorVisionRestriction = false;
    return;
  }
  s.defaults().set(AppSettings::keyOf(Mode), on);
  if (on && s.value(Other).toBool()) s.setValue(Other, false);
  s.post(kColorblindModeChanged);
}

// --- accent colours -------------------------------------------------------------------------

QColor colorOr(const QString& text, const QColor& fallback) {
  return SettingRules::colorFromText(text).value_or(fallback);
}

// Unreadable stored colours are reported once per key for the life of the process: the same
// data is read again by every theme switch back from Essential.
QColor storedColor(const UserDefaults& defaults, const QString& key, const QColor& fallback) {
  if (!defaults.hasStoredValue(key)) return fallback;
  const auto text = defaults.stringValue(key);
  if (const auto color = text ? SettingRules::colorFromText(*text) : std::nullopt) return *color;
  static QMutex mutex;
  static QSet<QString> reported;
  QMutexLocker lock(&mutex);
  if (!reported.contains(key)) {
    reported.insert(key);
    qlog(QStringLiteral("⚠️ AppSettings: Stored %1 is not a readable colour; using the default").arg(key));
  }
  return fallback;
}

// Shared tail of both colour hooks: Essential shows (and never stores) its own accent.
void accentColorHook(AppSettings& s, SettingId id, const QString& notification) {
  if (s.uiTheme() == QLatin1String("essential")) {
    if (!s.isApplyingEssentialAccentOverride &&
        !isApproximatelyEqual(colorOr(s.value(id).toString(), QColor()), essentialAccentColor(), kColorTolerance)) {
      s.isApplyingEssentialAccentOverride = true;
      s.setValue(id, essentialText());
      s.isApplyingEssentialAccentOverride = false;
    }
    s.post(notification);
    return;
  }
  if (const auto color = SettingRules::colorFromText(s.value(id).toString()))
    s.defaults().set(AppSettings::keyOf(id), SettingRules::colorText(*color));
  s.post(notification);
}

void iconColorHook(AppSettings& s, const QVariant&) {
  accentColorHook(s, SettingId::iconColor, QStringLiteral("IconColorChanged"));
}

void windowHighlightColorHook(AppSettings& s, const QVariant&) {
  const QColor current = colorOr(s.windowHighlightColor(), QColor());
  const QColor wanted = isBrownColor(current) ? SystemColors::orange() : current;
  if (current.isValid() && !isApproximatelyEqual(wanted, current, kColorTolerance)) {
    s.setWindowHighlightColor(SettingRules::colorText(wanted));
    return;
  }
  accentColorHook(s, SettingId::windowHighlightColor, QStringLiteral("WindowHighlightColorChanged"));
}

QVariant loadIconColor(AppSettings&, UserDefaults& defaults) {
  return SettingRules::colorText(AppearanceSettings::loadStoredAccentColors(defaults).first);
}
QVariant loadWindowHighlightColor(AppSettings&, UserDefaults& defaults) {
  return SettingRules::colorText(AppearanceSettings::loadStoredAccentColors(defaults).second);
}

// --- theme and window styles ------------------------------------------------------------------

QVariant normalizeTheme(const QVariant& value) { return AppearanceSettings::themeFromStoredValue(value.toString()); }

QVariant loadTheme(AppSettings&, UserDefaults& defaults) {
  const QString key = QStringLiteral("QuilloraUITheme");
  const auto stored = defaults.stringValue(key);
  if (!stored) return QStringLiteral("modern");
  const QString theme = AppearanceSettings::themeFromStoredValue(*stored);
  if (theme != *stored) defaults.set(key, theme);
  return theme;
}

void afterThemeChange(AppSettings& s, const QVariant& previous) {
  const QString theme = s.uiTheme();
  AppearanceSettings::handleThemeAccentChange(s, previous.toString(), theme);
  if (theme == QLatin1String("essential") || theme == QLatin1String("highContrast"))
    AppearanceSettings::enforceColorVisionRestriction(s);
}

QVariant normalizeWindowStyle(const QVariant& v) {
  return SettingRules::caseOrFirst<QuilloraSettingsWindowStyle>(v.toString());
}
QVariant normalizeTabBarStyle(const QVariant& v) {
  return SettingRules::caseOrFirst<QuilloraSettingsWindowTabBarStyle>(v.toString());
}
QVariant normalizeBooleanControlStyle(const QVariant& v) {
  return SettingRules::caseOrFirst<QuilloraBooleanControlStyle>(v.toString());
}
QVariant normalizeMenuPresentation(const QVariant& v) {
  return SettingRules::caseOrFirst<SettingsMenuPresentation>(v.toString());
}
QVariant loadWindowStyle(AppSettings&, UserDefaults& d) {
  return normalizeWindowStyle(d.stringOr(QStringLiteral("QuilloraSettingsWindowStyle"), {}));
}
QVariant loadTabBarStyle(AppSettings&, UserDefaults& d) {
  return normalizeTabBarStyle(d.stringOr(QStringLiteral("QuilloraSettingsWindowTabBarStyle"), {}));
}
QVariant loadBooleanControlStyle(AppSettings&, UserDefaults& d) {
  return normalizeBooleanControlStyle(d.stringOr(QStringLiteral("QuilloraBooleanControlStyle"), {}));
}

void tabBarStyleWillChange(AppSettings& s, const QVariant& newValue) {
  if (newValue.toString() != s.settingsWindowTabBarStyle()) s.post(SettingsNotifications::settingsWindowTabBarStyleWillChange());
}

// The menu presentation, or, before it existed, what the three older switches amounted to.
QVariant loadMenuPresentation(AppSettings&, UserDefaults& d) {
  return caseName(SettingsMenuPresentationRules::resolveStored(d));
}

// --- notes, quit protection, taskbar ------------------------------------------------------------

QVariant normalizeQuitProtectionIDs(const QVariant& v) {
  return AppearanceSettings::normalizedQuitProtectionWindowIDs(v.toStringList());
}
QVariant loadQuitProtectionIDs(AppSettings&, UserDefaults& d) {
  const QString key = QStringLiteral("SilentSettingsQuitProtectionSelectedWindowIDs");
  const auto stored = d.stringArrayValue(key);
  if (!stored) return QStringList();
  const QStringList normal = AppearanceSettings::normalizedQuitProtectionWindowIDs(*stored);
  if (normal != *stored) d.set(key, normal);
  return normal;
}

void afterHideFromDock(AppSettings& s, const QVariant&) { AppearanceSettings::applyDockVisibility(s); }

// After the reads: white menu icons never with a colour-vision mode, then the Essential accent,
// then no colour-vision mode under a theme without accents.
void colourFixupsAfterLoad(AppSettings& s) {
  if (s.redGreenColorblindModeEnabled() || s.blueYellowColorblindModeEnabled()) s.setUseWhiteMenuIcons(false);
  if (s.uiTheme() == QLatin1String("essential")) AppearanceSettings::applyEssentialAccentOverride(s);
  AppearanceSettings::enforceColorVisionRestriction(s);
}

}  // namespace

namespace AppearanceSettings {

QString themeFromStoredValue(const QString& stored) {
  if (caseNamed<QuilloraUITheme>(stored)) return stored;
  static const QHash<QString, QString> older = {
      {"clarity", "terrace"},     {"enclave", "terrace"},     {"aurora", "folio"},
      {"contrast", "highContrast"}, {"lite", "performance"},  {"mono", "performance"},
      {"plain", "performance"},   {"native", "performance"},  {"classicLite", "performance"},
      {"wireframe", "performance"}, {"terminal", "performance"}};
  return older.value(stored, QStringLiteral("modern"));
}

bool themeSupportsColorblindMode(const QString& theme) {
  return theme != QLatin1String("essential") && theme != QLatin1String("highContrast");
}

QColor defaultIconColor() { return essentialAccentColor(); }
QColor defaultWindowHighlightColor() { return QColor::fromRgbF(0.0f, 0.6f, 1.0f, 1.0f); }

QColor iconColor(const AppSettings& s) { return colorOr(s.iconColor(), defaultIconColor()); }
QColor windowHighlightColor(const AppSettings& s) {
  return colorOr(s.windowHighlightColor(), defaultWindowHighlightColor());
}
void setIconColor(AppSettings& s, const QColor& color) { s.setIconColor(SettingRules::colorText(color)); }
void setWindowHighlightColor(AppSettings& s, const QColor& color) {
  s.setWindowHighlightColor(SettingRules::colorText(color));
}

std::pair<QColor, QColor> loadStoredAccentColors(const UserDefaults& defaults) {
  const QColor icon = storedColor(defaults, QStringLiteral("IconColor"), defaultIconColor());
  QColor highlight = storedColor(defaults, QStringLiteral("WindowHighlightColor"), defaultWindowHighlightColor());
  if (isBrownColor(highlight)) highlight = SystemColors::orange();
  return {icon, highlight};
}

void enforceColorVisionRestriction(AppSettings& s) {
  if (themeSupportsColorblindMode(s.uiTheme())) return;
  if (!s.redGreenColorblindModeEnabled() && !s.blueYellowColorblindModeEnabled()) return;
  s.isApplyingColorVisionRestriction = true;
  s.setRedGreenColorblindModeEnabled(false);
  s.setBlueYellowColorblindModeEnabled(false);
  s.isApplyingColorVisionRestriction = false;
}

void applyEssentialAccentOverride(AppSettings& s) {
  s.isApplyingEssentialAccentOverride = true;
  s.setIconColor(essentialText());
  s.setWindowHighlightColor(essentialText());
  s.isApplyingEssentialAccentOverride = false;
}

void restoreStoredAccentColors(AppSettings& s) {
  // Essential never stored its accent, so the keys still hold the colours chosen before it.
  const auto [icon, highlight] = loadStoredAccentColors(s.defaults());
  s.isApplyingEssentialAccentOverride = true;
  s.setIconColor(SettingRules::colorText(icon));
  s.setWindowHighlightColor(SettingRules::colorText(highlight));
  s.isApplyingEssentialAccentOverride = false;
}

void handleThemeAccentChange(AppSettings& s, const QString& oldTheme, const QString& newTheme) {
  if (newTheme == QLatin1String("essential")) {
    applyEssentialAccentOverride(s);
  } else if (oldTheme == QLatin1String("essential")) {
    restoreStoredAccentColors(s);
  }
}

void applyDockVisibility(AppSettings& s) {
  QPointer<AppSettings> weak(&s);
  s.scheduler().async([weak] {
    if (!weak) return;
    if (auto* taskbar = TaskbarPresenceControl::installed()) taskbar->setShownInTaskbar(!weak->hideFromDock());
  });
}

QStringList normalizedQuitProtectionWindowIDs(const QStringList& ids) {
  static const QStringList fixed = {"settings", "settingsSections", "settingsWindowStyle"};
  static const QStringList supportWindows = {"account", "submitTicket", "trackTicket", "liveChat", "vulnerability", "admin"};
  QStringList result;
  for (const QString& id : ids) {
    bool keep = fixed.contains(id);
    if (id.startsWith(QLatin1String("support:"))) keep = supportWindows.contains(id.mid(8));
    if (id.startsWith(QLatin1String("card:"))) {
      const QString card = id.mid(5);
      const auto* catalog = SettingsPopoutCardCatalog::installed();
      keep = catalog ? catalog->isCardID(card) : !card.isEmpty();
    }
    if (keep && !result.contains(id)) result.append(id);
  }
  std::sort(result.begin(), result.end());
  return result;
}

}  // namespace AppearanceSettings

void describeAppearanceSettings(SettingDescriptorTable& t) {
  t[SettingId::enableQuitProtectionOverlay].defaults(true).posts(kAppSettingsChanged);
  t[SettingId::quitProtectionOverlayDuration].defaults(5.0).posts(kAppSettingsChanged);
  t[SettingId::showInformationNotes].defaults(true).posts(kAppSettingsChanged);
  t[SettingId::recordingEngineGuideExpanded].defaults(true).posts(kAppSettingsChanged);
  t[SettingId::showMenuTooltips].defaults(true).posts(kAppSettingsChanged);
  t[SettingId::showOverlaySizeControls].posts(kUISettingsChanged);
  t[SettingId::settingsWindowWidth].defaults(899.0).posts(kUISettingsChanged);
  t[SettingId::settingsWindowHeight].defaults(751.0).posts(kUISettingsChanged);
  t[SettingId::hideFromDock].defaults(true).thenRun(&afterHideFromDock);
  t[SettingId::quitProtectionEnabled].defaults(true).posts(QStringLiteral("QuitProtectionSettingChanged"));
  t[SettingId::silentSettingsQuitProtectionAllWindows].defaults(true);
  t[SettingId::silentSettingsQuitProtectionSelectedWindowIDs]
      .loadWith(&loadQuitProtectionIDs)
      .normalizeWith(&normalizeQuitProtectionIDs);
  t[SettingId::useWhiteMenuIcons].posts(QStringLiteral("MenuIconColorChanged"));
  t[SettingId::redGreenColorblindModeEnabled]
      .hookWith(&colorVisionHook<SettingId::redGreenColorblindModeEnabled, SettingId::blueYellowColorblindModeEnabled>);
  t[SettingId::blueYellowColorblindModeEnabled].hookWith(
      &colorVisionHook<SettingId::blueYellowColorblindModeEnabled, SettingId::redGreenColorblindModeEnabled>);
  t[SettingId::blueYellowColorPreference].defaults(QStringLiteral("purple")).posts(kColorblindModeChanged);
  t[SettingId::keepGreenAsGreenInBlueYellowMode].posts(kColorblindModeChanged);
  t[SettingId::changeRedToBlueInRedGreenMode].posts(kColorblindModeChanged);
  t[SettingId::hideRecordingOverlay].posts(QStringLiteral("RecordingOverlaySettingChanged"));
  t[SettingId::hideRecordingOverlayWindowAndRegion].posts(QStringLiteral("RecordingOverlaySettingChanged"));
  t[SettingId::iconColor].loadWith(&loadIconColor).hookWith(&iconColorHook);
  t[SettingId::windowHighlightColor].loadWith(&loadWindowHighlightColor).hookWith(&windowHighlightColorHook);
  t[SettingId::uiTheme]
      .defaults(QStringLiteral("modern"))
      .loadWith(&loadTheme)
      .normalizeWith(&normalizeTheme)
      .reactsOnlyToChange()
      .thenRun(&afterThemeChange)
      .posts(SettingsNotifications::uiThemeChanged());
  t[SettingId::settingsWindowStyle]
      .defaults(QStringLiteral("standard"))
      .loadWith(&loadWindowStyle)
      .normalizeWith(&normalizeWindowStyle)
      .reactsOnlyToChange()
      .posts(SettingsNotifications::settingsWindowStyleChanged());
  t[SettingId::settingsWindowTabBarStyle]
      .defaults(QStringLiteral("standard"))
      .loadWith(&loadTabBarStyle)
      .normalizeWith(&normalizeTabBarStyle)
      .beforeStore(&tabBarStyleWillChange)
      .reactsOnlyToChange()
      .posts(SettingsNotifications::settingsWindowTabBarStyleChanged());
  t[SettingId::booleanControlStyle]
      .defaults(QStringLiteral("switchTrack"))
      .loadWith(&loadBooleanControlStyle)
      .normalizeWith(&normalizeBooleanControlStyle)
      .reactsOnlyToChange();
  t[SettingId::settingsMenuPresentation]
      .defaults(QStringLiteral("fullSettingsOnly"))
      .loadWith(&loadMenuPresentation)
      .normalizeWith(&normalizeMenuPresentation)
      .reactsOnlyToChange()
      .posts(kAppSettingsChanged);
  t.addLoadStep(LoadStage::afterReads, LoadOrder::colourFixups, &colourFixupsAfterLoad);
}
