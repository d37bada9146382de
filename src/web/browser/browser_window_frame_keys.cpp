#include "web/browser/browser_window_frame_keys.h"

#include "platform/foundation/user_defaults.h"

namespace BrowserWindowFrameKeys {

QString key(const QString& prefix, const QUuid& windowID) {
  return prefix + windowID.toString(QUuid::WithoutBraces).toUpper();
}

void forget(UserDefaults& defaults, const QString& prefix, const QUuid& windowID) {
  defaults.remove(key(prefix, windowID));
}

void removeStale(UserDefaults& defaults, const QString& prefix, const QList<QUuid>& openWindowIDs) {
  QStringList keep;
  for (const QUuid& id : openWindowIDs) keep.append(key(prefix, id));
  for (const QString& stored : defaults.storedKeys()) {
    if (!stored.startsWith(prefix) || keep.contains(stored)) continue;
    // Only "<prefix><UUID>": another key that merely shares the beginning is left alone.
    if (QUuid::fromString(QStringView(stored).mid(prefix.size())).isNull()) continue;
    defaults.remove(stored);
  }
}

}  // namespace BrowserWindowFrameKeys
