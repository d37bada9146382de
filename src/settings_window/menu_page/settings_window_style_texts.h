#pragma once

#include <QList>
#include <QString>

// The display texts of the "Settings Window & Menu" page's choices: each stored case name with its
// button text and the caption shown while it is selected, in the order the buttons stand.
struct SettingsWindowStyleChoice {
  QString value;
  QString buttonText;
  QString caption;
};

namespace SettingsWindowStyleTexts {

const QList<SettingsWindowStyleChoice>& frameStyles();
const QList<SettingsWindowStyleChoice>& tabBarStyles();
const QList<SettingsWindowStyleChoice>& booleanControlStyles();
// The caption of `value` in `choices`; the first choice's when it names none.
QString captionOf(const QList<SettingsWindowStyleChoice>& choices, const QString& value);

// The page's anchors in page order: "intro" for the whole page, then the twelve sections.
const QList<QString>& sectionAnchors();

}  // namespace SettingsWindowStyleTexts
