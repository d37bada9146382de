#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct HotkeySettings;

// One searchable shortcut row of the Hot Keys settings tab.
struct HotkeysTabSearchEntry {
  QString action;
  QString title;
  QString detail;
  QString cardTitle;
  QString cardScrollID;
  QStringList searchKeywords;
};

namespace HotkeysTabSearchIndex {

// The tab's 26 rows in their fixed order, each kept only while the settings show it; the
// recording row carries the engine's title.
QList<HotkeysTabSearchEntry> entries(const HotkeySettings& settings);

}  // namespace HotkeysTabSearchIndex
