#include "capture_targets/capturable_window_catalog.h"

#include "capture_targets/game_client_recognition.h"
#include "platform/capture/x11_window_list.h"
#include "platform/desktop/running_applications.h"
#include "platform/foundation/scheduler.h"

#include <QCollator>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMutex>
#include <QThreadPool>
#include <algorithm>
#include <cmath>

namespace {

using Context = CapturableWindowCatalog::Context;

QMutex g_catalogSourcesLock;
CapturableWindowCatalog::Sources* g_catalogSources = nullptr;

CapturableWindowCatalog::Sources catalogSources() {
  QMutexLocker lock(&g_catalogSourcesLock);
  if (!g_catalogSources) g_catalogSources = new CapturableWindowCatalog::Sources(CapturableWindowCatalog::Sources::standard());
  return *g_catalogSources;
}

const QString kFinderBundle = QStringLiteral("com.apple.finder");

CapturableWindowItem itemFromShareable(const ShareableWindow& w) {
  CapturableWindowItem item;
  item.id = w.windowID;
  item.ownerPID = w.owningApplication ? w.owningApplication->processID : 0;
  item.ownerName = w.owningApplication ? w.owningApplication->applicationName : QStringLiteral("Unknown");
  item.title = w.title.value_or(QString());
  item.bundleID = WindowInfoRules::resolvedWindowOwnerBundleID(
      w.owningApplication ? w.owningApplication->bundleIdentifier : std::nullopt, item.ownerName, item.ownerPID);
  item.quartzBounds = w.frame;
  item.windowLayer = 0;
  item.isOnScreen = w.isOnScreen;
  item.sckMatched = true;
  return item;
}

std::optional<CapturableWindowItem> itemFromEntry(const WindowListEntry& e, const QHash<quint32, ShareableWindow>& sc) {
  if (!e.windowNumber || !e.bounds) return std::nullopt;
  CapturableWindowItem item;
  item.id = *e.windowNumber;
  item.ownerPID = e.ownerPID.value_or(0);
  item.ownerName = e.ownerName.value_or(QStringLiteral("Unknown"));
  item.title = e.name.value_or(QString());
  item.bundleID = WindowInfoRules::resolvedWindowOwnerBundleID(e.ownerBundleIdentifier, item.ownerName, item.ownerPID);
  item.quartzBounds = QRectF(e.bounds->x.value_or(0), e.bounds->y.value_or(0), e.bounds->width.value_or(0),
                             e.bounds->height.value_or(0));
  item.windowLayer = e.layer.value_or(0);
  item.isOnScreen = true;
  item.sckMatched = sc.contains(item.id);
  return item;
}

// The supplements' better-item rule: a titled item beats an untitled one, one with an
// identifier beats one without.
bool betterThan(const CapturableWindowItem& fresh, const CapturableWindowItem& old) {
  return (old.title.isEmpty() && !fresh.title.isEmpty()) || (!old.bundleID && fresh.bundleID);
}

void addOrImprove(QHash<quint32, CapturableWindowItem>& windows, const CapturableWindowItem& item) {
  auto found = windows.find(item.id);
  if (found == windows.end()) windows.insert(item.id, item);
  else if (betterThan(item, *found)) *found = item;
}

QList<CapturableWindowItem> catalogOrder(QList<CapturableWindowItem> items) {
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::sort(items.begin(), items.end(), [&](const CapturableWindowItem& a, const CapturableWindowItem& b) {
    if (const int c = collator.compare(a.ownerName, b.ownerName); c != 0) return c < 0;
    const int t = collator.compare(a.title.isEmpty() ? a.ownerName : a.title, b.title.isEmpty() ? b.ownerName : b.title);
    if (t != 0) return t < 0;
    return a.id < b.id;
  });
  return items;
}

CapturableWindowCatalogResult finishCatalogue(QHash<quint32, CapturableWindowItem> windows,
                                     QHash<quint32, ShareableWindow> scWindows, const QSet<quint32>& excluded) {
  for (const quint32 id : excluded) {
    windows.remove(id);
    scWindows.remove(id);
  }
  return {CapturableWindowItem::withListTitles(catalogOrder(windows.values())), scWindows};
}

qint32 ownProcess() { return qint32(QCoreApplication::applicationPid()); }

CapturableWindowCatalogResult loadFrom(const CatalogInputs& in, Context context, bool games, bool expanded,
                                       const QSet<quint32>& excluded) {
  const qint32 own = ownProcess();
  QHash<quint32, CapturableWindowItem> windows;
  QHash<quint32, ShareableWindow> sc;
  if (in.shareableWindows) {
    for (const ShareableWindow& w : *in.shareableWindows) {
      if (!WindowSelectionEligibility::isEligibleSCWindow(w, context, own, games)) continue;
      sc.insert(w.windowID, w);
      windows.insert(w.windowID, itemFromShareable(w));
    }
  }
  // Windows the shareable list missed.
  for (const WindowListEntry& e : in.windowList) {
    if (!e.windowNumber || windows.contains(*e.windowNumber)) continue;
    if (!WindowSelectionEligibility::filterWindowInfos(e, context, own, games)) continue;
    if (auto item = itemFromEntry(e, sc)) windows.insert(item->id, *item);
  }
  // Finder's windows.
  for (const WindowListEntry& e : in.windowList) {
    const QString owner = e.ownerName.value_or(QString());
    const auto resolved = WindowInfoRules::resolvedWindowOwnerBundleID(e.ownerBundleIdentifier, owner, e.ownerPID.value_or(0));
    if (!((resolved && *resolved == kFinderBundle) || owner == QLatin1String("Finder"))) continue;
    if (!WindowSelectionEligibility::filterWindowInfos(e, context, own, false)) continue;
    const auto item = itemFromEntry(e, sc);
    if (!item) continue;
    auto found = windows.find(item->id);
    if (found == windows.end()) windows.insert(item->id, *item);
    else if (betterThan(*item, *found) || (found->ownerName == QLatin1String("Unknown") && item->ownerName == QLatin1String("Finder")))
      *found = *item;
  }
  if (games) {
    for (const WindowListEntry& e : in.windowList) {
      const QString owner = e.ownerName.value_or(QString());
      const qint32 pid = e.ownerPID.value_or(0);
      const auto resolved = WindowInfoRules::resolvedWindowOwnerBundleID(e.ownerBundleIdentifier, owner, pid);
      if (!GameClientRecognition::matchesUserRecognizedGameClient(resolved, pid, owner) &&
          !WindowInfoRules::isRecognizedGameClientWindow(resolved, pid, owner))
        continue;
      if (!WindowSelectionEligibility::filterWindowInfos(e, context, own, true)) continue;
      if (auto item = itemFromEntry(e, sc)) addOrImprove(windows, *item);
    }
    QSet<qint32> knownGamePIDs;
    for (const RunningApplication& app : in.runningApplications)
      if ((app.bundleIdentifier && GameClientRecognition::isKnownGameClientBundleID(*app.bundleIdentifier)) ||
          GameClientRecognition::isLinuxGame(app.bundleIdentifier, app.processIdentifier))
        knownGamePIDs.insert(app.processIdentifier);
    for (const WindowListEntry& e : in.windowList) {
      if (!knownGamePIDs.contains(e.ownerPID.value_or(0))) continue;
      if (!WindowSelectionEligibility::filterWindowInfos(e, context, own, true)) continue;
      if (auto item = itemFromEntry(e, sc)) addOrImprove(windows, *item);
    }
  }
  if (expanded) {
    for (const WindowListEntry& e : in.windowList) {
      if (!WindowSelectionEligibility::filterShareableWindows(e, context, own)) continue;
      if (auto item = itemFromEntry(e, sc)) addOrImprove(windows, *item);
    }
  }
  return finishCatalogue(windows, sc, excluded);
}

CapturableWindowCatalogResult registrationFrom(const CatalogInputs& in, Context context, const QSet<quint32>& excluded) {
  const qint32 own = ownProcess();
  QHash<quint32, CapturableWindowItem> windows;
  for (const WindowListEntry& e : in.windowList) {
    if (!e.windowNumber || excluded.contains(*e.windowNumber)) continue;
    if (!WindowSelectionEligibility::filterShareableWindows(e, context, own)) continue;
    if (auto item = itemFromEntry(e, {})) windows.insert(item->id, *item);
  }
  return finishCatalogue(windows, {}, excluded);
}

// Off the interface thread: the load, the window icons its items will need; then on the main
// thread the icon step and the completion.
void runLoad(std::function<CapturableWindowCatalogResult(const CatalogInputs&)> build, CapturableWindowCatalog::Completion completion,
             Scheduler* scheduler) {
  Scheduler* target = scheduler ? scheduler : &Scheduler::main();
  QThreadPool::globalInstance()->start([build = std::move(build), completion = std::move(completion), target] {
    const CapturableWindowCatalog::Sources sources = catalogSources();
    const CatalogInputs inputs = sources.read ? sources.read() : CatalogInputs{};
    CapturableWindowCatalogResult result = build(inputs);
    QHash<quint32, QImage> windowIcons;
    for (const CapturableWindowItem& item : result.items)
      if (inputs.iconNames.value(item.id).isEmpty() && sources.windowIcon) windowIcons.insert(item.id, sources.windowIcon(item.id));
    const QHash<quint32, QString> iconNames = inputs.iconNames;
    target->async([result = std::move(result), windowIcons, iconNames, completion]() mutable {
      for (CapturableWindowItem& item : result.items)
        item.appIcon = CapturableWindowCatalog::resolveAppIcon(iconNames.value(item.id), windowIcons.value(item.id),
                                                               item.bundleID.value_or(item.ownerName));
      if (completion) completion(std::move(result));
    });
  });
}

}  // namespace

namespace CapturableWindowCatalog {

Sources Sources::standard() {
  Sources s;
  s.read = [] {
    const WindowServerSnapshot snapshot = X11WindowList::read();
    CatalogInputs in;
    QList<ShareableWindow> shareable;
    for (const WindowServerWindow& w : snapshot.windows) {
      if (w.onScreen) in.windowList << WindowListEntry::from(w);
      if (!w.ownerIconName.isEmpty()) in.iconNames.insert(w.id, w.ownerIconName);
      if (!w.managed) continue;  // the shareable windows are the window manager's
      // Of a window whose process is unknown only an ordinary one (not a dock or the desktop).
      if (w.pid <= 0 && w.layer != 0 && w.layer != 3) continue;
      ShareableWindow sw;
      sw.windowID = w.id;
      sw.frame = QRectF(w.frame);
      sw.title = w.title;
      sw.isOnScreen = w.onScreen;
      if (w.pid > 0 || !w.ownerName.isEmpty())
        sw.owningApplication = ShareableWindow::Owner{w.pid, w.ownerName, w.ownerBundleIdentifier};
      shareable << sw;
    }
    in.shareableWindows = shareable;
    in.runningApplications = snapshot.applications;
    return in;
  };
  s.windowIcon = [](quint32 id) { return X11WindowList::windowIcon(id, 64); };
  return s;
}

void setSources(const Sources& sources) {
  QMutexLocker lock(&g_catalogSourcesLock);
  delete g_catalogSources;
  g_catalogSources = new Sources(sources);
}

void load(Context context, bool games, bool expanded, const QSet<quint32>& excluded, Completion completion,
          Scheduler* scheduler) {
  runLoad([=](const CatalogInputs& in) { return loadFrom(in, context, games, expanded, excluded); }, std::move(completion),
          scheduler);
}

void loadRegistrationPick(Context context, const QSet<quint32>& excluded, Completion completion, Scheduler* scheduler) {
  runLoad([=](const CatalogInputs& in) { return registrationFrom(in, context, excluded); }, std::move(completion), scheduler);
}

CapturableWindowCatalogResult loadNow(Context context, bool games, bool expanded, const QSet<quint32>& excluded) {
  const Sources sources = catalogSources();
  return loadFrom(sources.read ? sources.read() : CatalogInputs{}, context, games, expanded, excluded);
}

CapturableWindowCatalogResult loadRegistrationPickNow(Context context, const QSet<quint32>& excluded) {
  const Sources sources = catalogSources();
  return registrationFrom(sources.read ? sources.read() : CatalogInputs{}, context, excluded);
}

CapturableWindowCatalogDiff diff(const QList<CapturableWindowItem>& oldItems, const QList<CapturableWindowItem>& newItems) {
  CapturableWindowCatalogDiff d;
  QHash<quint32, const CapturableWindowItem*> oldByID, newByID;
  for (const auto& item : oldItems) oldByID.insert(item.id, &item);
  for (const auto& item : newItems) newByID.insert(item.id, &item);
  for (auto it = oldByID.cbegin(); it != oldByID.cend(); ++it)
    if (!newByID.contains(it.key())) d.removedIDs.insert(it.key());
  for (const auto& item : newItems)
    if (!oldByID.contains(item.id)) d.added << item;
  for (auto it = newByID.cbegin(); it != newByID.cend(); ++it) {
    const CapturableWindowItem* o = oldByID.value(it.key());
    if (!o) continue;
    const CapturableWindowItem& n = *it.value();
    const QRectF& a = o->quartzBounds;
    const QRectF& b = n.quartzBounds;
    if (std::abs(a.x() - b.x()) > 1 || std::abs(a.y() - b.y()) > 1 || std::abs(a.width() - b.width()) > 1 ||
        std::abs(a.height() - b.height()) > 1) {
      d.frameChangedIDs.insert(it.key());
      continue;
    }
    if (*o == n) continue;
    d.updated << n;
    if (o->title != n.title) d.titleChangedIDs.insert(it.key());
  }
  return d;
}

QIcon resolveAppIcon(const QString& iconName, const QImage& windowIcon, const QString& ownerKey) {
  static QHash<QString, QIcon> icons;  // main thread only
  if (!iconName.isEmpty()) {
    const QString key = QStringLiteral("name:") + iconName;
    auto found = icons.find(key);
    if (found == icons.end()) {
      QIcon icon = QFileInfo(iconName).isAbsolute() ? QIcon(iconName) : QIcon::fromTheme(iconName);
      found = icons.insert(key, icon);
    }
    if (!found->isNull()) return *found;
  }
  if (!windowIcon.isNull()) {
    const QString key = QStringLiteral("window:") + ownerKey;
    auto found = icons.find(key);
    if (found == icons.end()) found = icons.insert(key, QIcon(QPixmap::fromImage(windowIcon)));
    return *found;
  }
  const QString key = QStringLiteral("generic");
  auto found = icons.find(key);
  if (found == icons.end()) {
    QIcon icon = QIcon::fromTheme(QStringLiteral("application-x-executable"));
    if (icon.isNull()) {
      QImage plain(32, 32, QImage::Format_ARGB32_Premultiplied);
      plain.fill(QColor(128, 128, 128));
      icon = QIcon(QPixmap::fromImage(plain));
    }
    found = icons.insert(key, icon);
  }
  return *found;
}

}  // namespace CapturableWindowCatalog
