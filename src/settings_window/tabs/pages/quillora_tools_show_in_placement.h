#pragma once

#include <QList>
#include <QString>
#include <optional>

class AppSettings;

// Where the Quillora Tools launcher is offered, as the "Show in" picker of the App Behavior tab
// shows it. The raw value is the case name.
enum class QuilloraToolsShowInPlacement { hidden, menuBar, toolkit, menuBarAndToolkit };

namespace QuilloraToolsShowInPlacements {

const QList<QuilloraToolsShowInPlacement>& allCases();
QString rawValue(QuilloraToolsShowInPlacement placement);
// Exactly one of the four raw values (case-sensitive); nothing for any other text.
std::optional<QuilloraToolsShowInPlacement> fromRawValue(const QString& raw);
// "Hidden", "Menu Bar", "Toolkit", "Menu Bar and Toolkit".
QString label(QuilloraToolsShowInPlacement placement);

// The placement the three launcher settings amount to (hidden while the launcher is off).
QuilloraToolsShowInPlacement current(const AppSettings& settings);
// Writes the settings the choice calls for, in the order menu bar, toolkit, enabled, each only
// when its value changes. Hidden only switches the launcher off.
void apply(AppSettings& settings, QuilloraToolsShowInPlacement placement);

}  // namespace QuilloraToolsShowInPlacements
