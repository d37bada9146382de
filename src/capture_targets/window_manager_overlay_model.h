#pragma once

#include "capture/screenshot/window_selection_eligibility.h"
#include "capture_targets/capturable_window_item.h"
#include "capture_targets/window_manager_overlay_session.h"
#include "capture_targets/window_picker_thumbnail_loader.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

class NotificationCenter;
class PickerDesktopStill;
class NotificationObserverSet;
class Scheduler;
class UserDefaults;

// What a picker model reads of the system; tests replace the parts they script.
struct WindowManagerOverlayModelEnvironment {
  struct LoadRequest {
    bool registration = false;
    WindowSelectionEligibility::Context context = WindowSelectionEligibility::Context::windowCapture;
    bool supportsGameClientWindows = false;
    bool includeExpandedRecordingWindows = false;
    QSet<quint32> excludedWindowIDs;
  };
  struct LoadResult {
    QList<CapturableWindowItem> items;
    QHash<quint32, ShareableWindow> scWindowsByID;
    QList<CapturableWindowItem> ownWindows;
  };
  // Loads off the interface thread; `done` runs once, on the main thread, never inside the call.
  std::function<void(const LoadRequest&, std::function<void(LoadResult)> done)> load;
  std::function<QHash<quint32, QString>(const QSet<quint32>&)> onScreenTitles;
  // The open picker's own panel, never listed.
  std::function<std::optional<quint32>()> pickerPanelWindowID;
  // A window picker is open and holds a model (the settings-tab notice counts only then).
  std::function<bool()> isPickerOpen;
  std::function<std::optional<WindowListEntry>(quint32)> windowDescription;
  std::function<bool(const WindowListEntry&, WindowSelectionEligibility::Context, bool admitGameClients)> isEligible;
  std::function<bool(quint32)> isBackgroundOnlyAppWindowID;
  std::function<bool(bool forRecording)> isOwnApplicationExcluded;
  std::function<bool(const WindowListEntry&)> isPickableOwnWindow;
  WindowPickerThumbnailLoader::Capturer capturer;
  // The still of the desktop this opening's thumbnails are cut from, where they are (none on X11).
  std::shared_ptr<PickerDesktopStill> desktopStill;
  Scheduler* scheduler = nullptr;
  NotificationCenter* center = nullptr;           // settings, own windows, screens
  NotificationCenter* workspaceCenter = nullptr;  // application activations, workspaces
  UserDefaults* defaults = nullptr;

  static WindowManagerOverlayModelEnvironment standard();
};

// The state of one open window picker: the listed windows (others' and our own apart), the
// ordered selection, the microphone slot, the search text and the side column's state. Loads the
// catalogue, reloads it (debounced) when the system or the settings change, keeps the thumbnail
// loader told what went stale, and turns the selection into the picker's result. Main thread.
class WindowManagerOverlayModel : public QObject {
  Q_OBJECT
 public:
  using Environment = WindowManagerOverlayModelEnvironment;
  static inline const QString kSidePanelCollapsedKey = QStringLiteral("QuilloraWindowManagerSelectionSidePanelCollapsed");
  static constexpr int kDebounceMs = 300;
  static constexpr int kThumbnailFlushMs = 100;

  struct PendingDebouncedRefresh {
    bool fullReset = false;
    std::optional<qint32> activatedPID;
  };

  WindowManagerOverlayModel(const WindowManagerOverlaySession& session, Environment environment,
                            QObject* parent = nullptr);
  ~WindowManagerOverlayModel() override;

  const WindowManagerOverlaySession& session() const { return m_session; }
  const QList<CapturableWindowItem>& windows() const { return m_windows; }
  const QList<CapturableWindowItem>& ownAppWindows() const { return m_ownAppWindows; }
  bool isLoadingCatalog() const { return m_isLoadingCatalog; }
  const QList<quint32>& selectedWindowIDs() const { return m_selectedWindowIDs; }
  void setSelectedWindowIDs(const QList<quint32>& ids);
  int micSelectionIndex() const { return m_micSelectionIndex; }
  void setMicSelectionIndex(int index);
  int focusedWindowIndex() const { return m_focusedWindowIndex; }
  void setFocusedWindowIndex(int index);
  bool recordingPickShowAllWindows() const { return m_recordingPickShowAllWindows; }
  void setRecordingPickShowAllWindows(bool on);
  const QString& windowSearchText() const { return m_windowSearchText; }
  // A different text also clears the keyboard focus.
  void setWindowSearchText(const QString& text);
  bool isSelectionSidePanelCollapsed() const { return m_isSelectionSidePanelCollapsed; }
  // Stored under kSidePanelCollapsedKey.
  void setSelectionSidePanelCollapsed(bool collapsed);
  WindowPickerThumbnailLoader& thumbnailLoader() { return *m_thumbnailLoader; }
  // Why a window whose thumbnail failed has none, when the desktop still it is cut from says.
  QString thumbnailFailureNotice(quint32 windowID) const;
  const QHash<quint32, ShareableWindow>& scWindowsByID() const { return m_scWindowsByID; }
  int catalogGeneration() const { return m_catalogGeneration; }
  const QHash<quint32, QString>& lastKnownTitlesByWindowID() const { return m_lastKnownTitlesByWindowID; }
  const PendingDebouncedRefresh& pendingDebouncedRefresh() const { return m_pendingDebouncedRefresh; }

  void refreshCatalog(bool fullReset, bool refreshThumbnails, std::optional<qint32> activatedPID);
  void scheduleDebouncedRefresh(bool fullReset, std::optional<qint32> activatedPID);
  void pollWindowTitles();
  std::optional<QList<quint32>> resolvedSelection() const;
  int gameWindowSelectionStatus() const;

  bool isSelected(quint32 windowID) const { return m_selectedWindowIDs.contains(windowID); }
  std::optional<int> selectionNumber(quint32 windowID) const;
  bool canSelectMore(quint32 windowID) const;
  void toggleSelection(quint32 windowID);
  void deselect(quint32 windowID);
  void clampMicSelectionIndex();
  // Swaps neighbouring selection entries (the side column's reordering); out of range: nothing.
  void moveSelection(int from, int to);
  bool isListed(quint32 windowID) const;
  bool isStillSelectable(quint32 windowID, WindowSelectionEligibility::Context context) const;
  QString displayTitle(quint32 windowID) const;
  QList<CapturableWindowItem> filteredWindows() const;
  QList<CapturableWindowItem> filteredOwnAppWindows() const;
  // Own windows first, then the others.
  QList<quint32> listedWindowIDs() const;
  void scheduleThumbnailInvalidation(const QSet<quint32>& windowIDs);
  void resetSelectionSidePanelCollapsed();

  // The picker closed: stops listening and loading at once (the model itself may go later).
  void shutDown();

  static bool matchesSearch(const CapturableWindowItem& item, const QString& text);

 signals:
  // Any published state changed (thumbnails included).
  void changed();

 private:
  void applyLoadResult(Environment::LoadResult result, bool fullReset);
  void finishLoad(Environment::LoadResult result, bool fullReset, bool refreshThumbnails,
                  std::optional<qint32> activatedPID);
  void installObservers();
  bool isOwnWindow(quint32 windowID) const;
  bool ownWindowAcceptable(quint32 windowID) const;
  bool otherWindowAcceptable(quint32 windowID, WindowSelectionEligibility::Context context) const;
  bool dropsBackgroundOnly() const;

  WindowManagerOverlaySession m_session;
  Environment m_env;
  QList<CapturableWindowItem> m_windows;
  QList<CapturableWindowItem> m_ownAppWindows;
  bool m_isLoadingCatalog = false;
  QList<quint32> m_selectedWindowIDs;
  int m_micSelectionIndex = 1;
  int m_focusedWindowIndex = -1;
  bool m_recordingPickShowAllWindows = false;
  QString m_windowSearchText;
  bool m_isSelectionSidePanelCollapsed = false;
  std::unique_ptr<WindowPickerThumbnailLoader> m_thumbnailLoader;
  QHash<quint32, ShareableWindow> m_scWindowsByID;
  quint64 m_refreshWorkItem = 0;  // the pending debounced refresh; 0: none
  int m_catalogGeneration = 0;
  std::unique_ptr<NotificationObserverSet> m_observers;
  std::unique_ptr<NotificationObserverSet> m_workspaceObservers;
  QSet<quint32> m_pendingThumbnailInvalidations;
  quint64 m_thumbnailFlushWorkItem = 0;
  quint64 m_workItems = 0;
  QHash<quint32, QString> m_lastKnownTitlesByWindowID;
  PendingDebouncedRefresh m_pendingDebouncedRefresh;
};
