#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

struct HotkeySettings;

// One searchable shortcut row of the Hot Keys settings tab. Its identity is the action; two
// entries are equal when every field is, the keywords compared in order.
struct HotkeysTabSearchEntry {
  QString action;
  QString title;
  QString detail;
  QString cardTitle;
  QString cardScrollID;
  QStringList searchKeywords;  // normalised, no repeats, in no fixed order

  bool operator==(const HotkeysTabSearchEntry&) const = default;
};

namespace HotkeysTabSearchIndex {

// Title, detail and extra keywords that replace a row's own under some settings.
struct RowMetadata {
  QString title;
  QString detail;
  QStringList keywords;
};

// One row of the tab's fixed table: the action, the texts a card and the search show for it, the
// card that holds it, its search words and the condition under which the row exists at all.
struct RowSpec {
  QString action;
  QString title;
  QString detail;
  QString cardTitle;
  QString cardScrollID;
  QStringList searchKeywords;
  std::function<bool(const HotkeySettings&)> isVisible;
  std::function<std::optional<RowMetadata>(const HotkeySettings&)> dynamicMetadata;
};

// The 26 rows in the order the tab's cards show them.
const QList<RowSpec>& rows();
// Every entry also carries these: "keyboard shortcut", "hotkey", "global shortcut", "shortcuts".
const QStringList& commonKeywords();
// What the recording row is called under the current engine and target.
RowMetadata recordingToggleMetadata(const HotkeySettings& settings);

// The rows the settings show, in table order, with the dynamic texts applied and the keywords
// normalised. The Quick Actions launcher lists exactly these.
QList<HotkeysTabSearchEntry> entries(const HotkeySettings& settings);

}  // namespace HotkeysTabSearchIndex
