#pragma once

#include "capture/screenshot/window_selection_eligibility.h"
#include "capture_targets/capturable_window_item.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <functional>
#include <optional>

struct RunningApplication;
class Scheduler;

// What one catalogue load reads of the system, all from one read of the window server.
struct CatalogInputs {
  std::optional<QList<ShareableWindow>> shareableWindows;  // none: the query failed
  QList<WindowListEntry> windowList;                      // the on-screen windows, top-most first
  QList<RunningApplication> runningApplications;
  QHash<quint32, QString> iconNames;  // the owner's theme icon (or icon path) by window
};

struct CapturableWindowCatalogResult {
  QList<CapturableWindowItem> items;
  QHash<quint32, ShareableWindow> scWindowsByID;
};

struct CapturableWindowCatalogDiff {
  QSet<quint32> removedIDs;
  QList<CapturableWindowItem> added;
  QList<CapturableWindowItem> updated;
  QSet<quint32> frameChangedIDs;
  QSet<quint32> titleChangedIDs;
};

// The windows a user may pick right now: the shareable windows and the on-screen window list,
// with the Finder, game-client and expanded-recording supplements, without our own windows,
// each with its owner's icon, in list order and with list titles. Stateless: every load reads
// the system afresh.
namespace CapturableWindowCatalog {

using Context = WindowSelectionEligibility::Context;
using Completion = std::function<void(CapturableWindowCatalogResult)>;

// Tests replace the system reads (and the icon of a window without a theme icon).
struct Sources {
  std::function<CatalogInputs()> read;
  std::function<QImage(quint32 windowID)> windowIcon;  // the window's own icon; worker thread
  static Sources standard();
};
void setSources(const Sources& sources);

// Runs off the interface thread; the completion runs once on the main thread (through
// `scheduler`), after the icon step. Never fails.
void load(Context context, bool supportsGameClientWindows, bool includeExpandedRecordingWindows,
          const QSet<quint32>& excludedWindowIDs, Completion completion, Scheduler* scheduler = nullptr);
void loadRegistrationPick(Context context, const QSet<quint32>& excludedWindowIDs, Completion completion,
                          Scheduler* scheduler = nullptr);

// The same loads, blocking, without the icon step (no icons): for worker threads and benchmarks.
CapturableWindowCatalogResult loadNow(Context context, bool supportsGameClientWindows,
                                      bool includeExpandedRecordingWindows, const QSet<quint32>& excludedWindowIDs);
CapturableWindowCatalogResult loadRegistrationPickNow(Context context, const QSet<quint32>& excludedWindowIDs);

CapturableWindowCatalogDiff diff(const QList<CapturableWindowItem>& oldItems, const QList<CapturableWindowItem>& newItems);

// The owner's icon: the theme icon (or icon file) named by its desktop entry, else the window's
// own icon, else the generic application icon. Main thread. Icons are kept per name, so one
// application shows the same icon object across loads.
QIcon resolveAppIcon(const QString& iconName, const QImage& windowIcon, const QString& ownerKey);

}  // namespace CapturableWindowCatalog
