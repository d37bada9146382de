#include "settings_window/tabs/recording/game_client_rows.h"

#include <QObject>
#include <algorithm>

namespace GameClientRows {

QList<UserRecognizedGameClientEntry> sorted(const QList<UserRecognizedGameClientEntry>& entries) {
  QList<UserRecognizedGameClientEntry> copy = entries;
  std::stable_sort(copy.begin(), copy.end(), [](const UserRecognizedGameClientEntry& a, const UserRecognizedGameClientEntry& b) {
    return QString::localeAwareCompare(a.displayName().toCaseFolded(), b.displayName().toCaseFolded()) < 0;
  });
  return copy;
}

QString detailLine(const UserRecognizedGameClientEntry& entry) {
  QStringList parts;
  if (entry.bundleID && !entry.bundleID->isEmpty()) parts << *entry.bundleID;
  if (!entry.ownerName.isEmpty()) parts << entry.ownerName;
  return parts.isEmpty() ? QObject::tr("Registered entry") : parts.join(QStringLiteral(" · "));
}

}  // namespace GameClientRows
