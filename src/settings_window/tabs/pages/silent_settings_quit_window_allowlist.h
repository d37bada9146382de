#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// One checkbox of the silent quit-protection allowlist: the window identifier it adds to or
// removes from the selection, and the title beside it (shown as written).
struct SilentSettingsQuitAllowlistRow {
  QString persistedID;
  QString title;
  bool operator==(const SilentSettingsQuitAllowlistRow&) const = default;
};

struct SilentSettingsQuitAllowlistGroup {
  QString id;
  QString title;
  QList<SilentSettingsQuitAllowlistRow> rows;
  bool operator==(const SilentSettingsQuitAllowlistGroup&) const = default;
};

// The windows silent settings quit protection can be limited to: the three shell windows, the
// support windows, then one group per settings tab with that tab's cards in card order.
namespace SilentSettingsQuitAllowlistCatalog {

// Built on first use and kept for the process: the help card's row keeps the title the
// administrator flag gave it then.
const QList<SilentSettingsQuitAllowlistGroup>& groups();
// The catalogue as it would be built with the given administrator flag.
QList<SilentSettingsQuitAllowlistGroup> buildGroups(bool isAccountAdmin);
// The selection after checking or unchecking one row; the store normalises and sorts it.
QStringList toggled(const QStringList& selected, const QString& persistedID, bool checked);

}  // namespace SilentSettingsQuitAllowlistCatalog
