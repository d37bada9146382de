#include "capture_targets/capturable_window_item.h"

#include "capture_targets/game_client_recognition.h"

#include <QCollator>
#include <QHash>
#include <algorithm>

namespace {

QCollator listTitleCollator() {
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  return collator;
}

QString displayNameOf(const CapturableWindowItem& item) { return item.title.isEmpty() ? item.ownerName : item.title; }

QString roleSuffix(const CapturableWindowItem& item) {
  const bool raised = item.windowLayer >= 1;
  if (item.bundleID && !item.bundleID->isEmpty() && GameClientRecognition::isKnownGameClientBundleID(*item.bundleID)) {
    if (raised) return QStringLiteral(" (Game)");
    const QString lower = item.bundleID->toLower();
    for (const char* word : {"launcher", "bootstrap", "login", "patch"})
      if (lower.contains(QLatin1String(word))) return QStringLiteral(" (Launcher)");
    return QStringLiteral(" (Game)");
  }
  if (raised || GameClientRecognition::isLinuxGame(item.bundleID, item.ownerPID)) return QStringLiteral(" (Game)");
  return QString();
}

}  // namespace

bool CapturableWindowItem::operator==(const CapturableWindowItem& o) const {
  return id == o.id && ownerPID == o.ownerPID && ownerName == o.ownerName && title == o.title && bundleID == o.bundleID &&
         quartzBounds == o.quartzBounds && windowLayer == o.windowLayer && appIcon.cacheKey() == o.appIcon.cacheKey() &&
         appDisplayName == o.appDisplayName && windowDisplayTitle == o.windowDisplayTitle && listTitle == o.listTitle &&
         isOnScreen == o.isOnScreen && sckMatched == o.sckMatched;
}

QString CapturableWindowItem::accessibilityLabel() const {
  return windowDisplayTitle.isEmpty() ? appDisplayName : appDisplayName + QStringLiteral(", ") + windowDisplayTitle;
}

QList<CapturableWindowItem> CapturableWindowItem::withListTitles(const QList<CapturableWindowItem>& items) {
  const QCollator collator = listTitleCollator();
  QList<CapturableWindowItem> sorted = items;
  std::stable_sort(sorted.begin(), sorted.end(), [&](const CapturableWindowItem& a, const CapturableWindowItem& b) {
    const int byOwner = collator.compare(a.ownerName, b.ownerName);
    if (byOwner != 0) return byOwner < 0;
    return collator.compare(displayNameOf(a), displayNameOf(b)) < 0;
  });

  QStringList titles;
  QHash<QString, QList<int>> groups;
  QStringList groupOrder;
  for (int i = 0; i < sorted.size(); ++i) {
    const CapturableWindowItem& item = sorted.at(i);
    titles << item.title;
    const QString key = item.bundleID && !item.bundleID->isEmpty() ? QStringLiteral("bundle:") + *item.bundleID
                                                                    : QStringLiteral("owner:") + item.ownerName;
    if (!groups.contains(key)) groupOrder << key;
    groups[key] << i;
  }

  for (const QString& key : groupOrder) {
    QList<int> positions = groups.value(key);
    if (positions.size() < 2) continue;
    // Numbered only when the titles that are there cannot tell the windows apart.
    QString shared;
    bool indistinct = true;
    for (int at : positions) {
      const QString& title = sorted.at(at).title;
      if (title.isEmpty()) continue;
      if (shared.isEmpty()) shared = title;
      else if (title != shared) indistinct = false;
    }
    if (!indistinct) continue;
    std::stable_sort(positions.begin(), positions.end(), [&](int a, int b) {
      const int byName = collator.compare(displayNameOf(sorted.at(a)), displayNameOf(sorted.at(b)));
      if (byName != 0) return byName < 0;
      return sorted.at(a).id < sorted.at(b).id;
    });
    for (int n = 0; n < positions.size(); ++n) {
      const int at = positions.at(n);
      titles[at] = sorted.at(at).title + QStringLiteral(" (%1)").arg(n + 1);
    }
  }

  for (int i = 0; i < sorted.size(); ++i) {
    CapturableWindowItem& item = sorted[i];
    const QString suffix = roleSuffix(item);
    if (!suffix.isEmpty()) {
      const QString base = titles.at(i).isEmpty() ? item.ownerName : titles.at(i);
      titles[i] = base + suffix;
    }
    item.appDisplayName = item.ownerName;
    item.windowDisplayTitle = titles.at(i);
    item.listTitle = titles.at(i).isEmpty() ? item.ownerName : item.ownerName + QStringLiteral(", ") + titles.at(i);
  }
  return sorted;
}
