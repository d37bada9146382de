#pragma once

#include "ui/theme/quillora_ui_theme.h"

#include <QByteArray>
#include <QJsonObject>

// A theme's definition and semantic colours as JSON (colours "#RRGGBBAA"), for the theme-dump
// tool and its golden files.
namespace ThemeDump {
QJsonObject toJson(QuilloraUITheme theme, ColorScheme scheme);
QByteArray toText(QuilloraUITheme theme, ColorScheme scheme);  // indented, keys sorted
QString fileName(QuilloraUITheme theme, ColorScheme scheme);   // "modern-light.json"
QString colorText(const QColor& color);
}  // namespace ThemeDump
