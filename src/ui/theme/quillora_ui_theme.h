#pragma once

#include "settings/store/setting_enums.h"  // QuilloraUITheme, the stored setting
#include "ui/theme/quillora_ui_theme_definition.h"

#include <QList>
#include <QString>
#include <optional>

// The seven interface themes, in declaration order (also the order of allCases()).

namespace QuilloraUIThemes {

QList<QuilloraUITheme> allCases();
QString rawValue(QuilloraUITheme theme);
// Exactly one of the seven raw values (case-sensitive); nothing for anything else.
std::optional<QuilloraUITheme> fromRawValue(const QString& raw);
// Never fails: retired names map to their successors, anything else to modern. The table is the
// settings store's (AppearanceSettings::themeFromStoredValue), so the two can never disagree.
QuilloraUITheme fromStoredValue(const QString& stored);

// The theme's definition for a colour scheme, built afresh (colour-vision mapping applied now).
QuilloraUIThemeDefinition definition(QuilloraUITheme theme, ColorScheme scheme);

bool supportsColorblindMode(QuilloraUITheme theme);

QString rawValue(QuilloraUIThemeChromeProfile profile);
// Exactly one of the seven case names (case-sensitive); nothing for any other text.
std::optional<QuilloraUIThemeChromeProfile> chromeProfileFromRawValue(const QString& raw);
QString rawValue(QuilloraUIThemeTogglePresentation presentation);
QString rawValue(QuilloraSettingsIconMode mode);
QString rawValue(ColorScheme scheme);

}  // namespace QuilloraUIThemes

// The classic theme's toggle-on colour: adjusted orange at 80 %, fixed at its first use.
QColor classicToggleOnColor();

// The folio theme's paper and rule colours (its window background and border), fixed at first use.
QColor folioPaperColor(ColorScheme scheme);
QColor folioRuleColor(ColorScheme scheme);
