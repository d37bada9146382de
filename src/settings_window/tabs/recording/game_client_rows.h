#pragma once

#include "settings/store/game_client_list.h"

#include <QList>
#include <QString>

// What the recognised game applications list shows of the registered entries.
namespace GameClientRows {

// A sorted copy, ascending by display name (case-insensitive, under the user's locale); entries
// whose names compare equal keep their stored order, the order they were added in.
QList<UserRecognizedGameClientEntry> sorted(const QList<UserRecognizedGameClientEntry>& entries);
// The identifier and the owner name, those not empty, joined by " · "; else "Registered entry".
QString detailLine(const UserRecognizedGameClientEntry& entry);

}  // namespace GameClientRows
