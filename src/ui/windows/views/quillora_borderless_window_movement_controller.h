#pragma once

#include "settings/store/settings_slice_capture_sharing.h"

#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <optional>

class CaptureExclusionRegistry;
class QMouseEvent;
class QWindow;

// Moves the application's borderless and immersive windows when the user drags them and keeps
// them on screen, and gives popped-out settings windows the capture visibility the user chose.
// One application event filter serves every registered window: a left press on a drag handle
// starts a drag at once (the press goes no further) and a press on plain background (where the
// window allows it) once the pointer has moved 4 pixels; either way the window moves only after
// the pointer has travelled those 4 pixels, so a click never nudges it; presses on controls, scroll areas and resize edges are left to
// the window. The mover never resizes a window.
//
// A drag handle is a widget whose property "quilloraDragHandle" is true; a window whose
// property "quilloraMovementSuppressed" is true is neither moved nor re-placed (another area
// sets it while, for example, a lens is attached to the window).
//
// Windows are top-level widgets; a destroyed window unregisters itself. Main thread only.
class QuilloraBorderlessWindowMovementController : public QObject, public SettingsSliceCaptureSharing {
  Q_OBJECT
 public:
  using DragActiveChange = std::function<void(bool active)>;
  enum class DragKind { none, exclusive, armedBackground };

  static constexpr int kDragStartDistance = 4;
  static constexpr int kResizeBorder = 6;
  static constexpr double kMinimumVisibleWidth = 80;
  static constexpr double kMinimumVisibleHeight = 28;
  static constexpr int kAncestorsExamined = 12;
  static const char* const kDragHandleProperty;
  static const char* const kMovementSuppressedProperty;

  // The one mover of the application, reading the store's "HidePoppedOutSettingsSlicesFromCaptures".
  static QuilloraBorderlessWindowMovementController& shared();
  // `hidesSettingsSlices` reads the setting; `exclusions` is where capture exclusion is kept.
  QuilloraBorderlessWindowMovementController(std::function<bool()> hidesSettingsSlices,
                                             CaptureExclusionRegistry& exclusions, QObject* parent = nullptr);
  ~QuilloraBorderlessWindowMovementController() override;

  // Registers `window` (again: replaces its entry, keeps the capture visibility it had when it
  // was first registered). `onDragActiveChange` is told true when a drag of it starts and false
  // when that drag ends.
  void registerWindow(QWidget* window, bool allowsBackgroundDrag = true, bool appliesSettingsSliceCaptureSharing = false,
                      DragActiveChange onDragActiveChange = {});
  void unregisterWindow(QWidget* window);
  bool isRegistered(const QWidget* window) const;
  bool isDragActive() const { return m_dragSession && m_dragSession->notifiedDrag; }

  // Every registered window that follows the setting: excluded from captures while `hidden`,
  // back to its registration-time visibility otherwise.
  void applySettingsSliceCaptureSharingToAll(bool hidden);
  void applySettingsSliceCaptureSharing(bool hidden) override { applySettingsSliceCaptureSharingToAll(hidden); }

  // What a left press at `globalPosition` in the registered `window` would start.
  DragKind dragKind(QWidget* window, const QPoint& globalPosition) const;

  // `frame` kept on the current screens' available areas.
  static QRect constrainedFrame(const QRect& frame);

  static void setMovementSuppressed(QWidget* window, bool suppressed);
  static bool isMovementSuppressed(const QWidget* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Entry {
    QPointer<QWidget> window;
    bool allowsBackgroundDrag = true;
    bool appliesSettingsSliceCaptureSharing = false;
    bool baselineExcluded = false;  // in the capture exclusions at first registration
    quint32 windowId = 0;
    DragActiveChange onDragActiveChange;
    QMetaObject::Connection lifetime;
  };
  struct DragSession {
    const QWidget* identifier = nullptr;
    QPointer<QWidget> window;
    DragKind kind = DragKind::none;
    QPoint startMouse;
    QRect startFrame;
    bool wasKey = false;
    bool wasVisible = false;
    bool notifiedDrag = false;
    bool moved = false;  // the pointer has travelled the drag distance: the window follows it
    DragActiveChange onDragActiveChange;
  };

  // True withholds the event.
  bool handleMouseEvent(QWindow* target, QMouseEvent* event);
  bool handlePress(QWidget* window, Entry& entry, const QPoint& globalPosition);
  void endDrag(bool restoreFocus);
  void forgetWindow(const QWidget* identifier);
  void applySettingsSliceCaptureSharing(Entry& entry, bool hidden);
  void installMonitorsIfNeeded();
  void observeScreen(class QScreen* screen);
  void screensChanged();
  void replaceOnScreens();
  Entry* entryForWindow(const QWindow* window);
  static void setFrame(QWidget* window, const QRect& frame);

  std::function<bool()> m_hidesSettingsSlices;
  CaptureExclusionRegistry& m_exclusions;
  QHash<const QWidget*, Entry> m_entries;
  std::optional<DragSession> m_dragSession;
  bool m_eventMonitorInstalled = false;
  bool m_screenObserverInstalled = false;
  bool m_replacementPending = false;
};
