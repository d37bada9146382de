#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class AppSettings;

// What the Interface Theme card says: theme names and notes, and the read-only summary of the
// settings window and menu settings.
namespace InterfaceThemeSummary {

// "modern" … "highContrast" in the picker's order.
const QStringList& pickerThemes();
QString themeDisplayName(const QString& theme);
// The five themes other than Default and Classic have a note.
std::optional<QString> themeNote(const QString& theme);
QString generalNote();

// "Quit protection overlay: Off", or "On (Ns)" with the fraction dropped; a duration that is not
// a finite number, or too large for whole seconds, reads "On".
QString quitProtectionOverlaySummary(const AppSettings& settings);
// The eleven lines, in order.
QStringList summaryLines(const AppSettings& settings);

}  // namespace InterfaceThemeSummary
