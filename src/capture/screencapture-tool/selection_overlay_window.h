#pragma once

#include "capture/screencapture-tool/recording_keys.h"
#include "platform/capture/x11_window_locator.h"

#include <QObject>
#include <QRect>
#include <QWidget>
#include <optional>
#include <utility>
#include <vector>
#include <xcb/xcb_keysyms.h>

class ScreenSnapshot;
class SelectionOverlayWindow;

// What the user chose on the overlays: a dragged region or a clicked window, in root coordinates.
struct SelectionResult {
  enum class Kind { cancelled, region, window };
  Kind kind = Kind::cancelled;
  QRect area;
  quint32 windowId = 0;
  // Cancelled by one of the recording keys: the action to hand to the running application.
  std::optional<RecordingKey> handOn;
};

// The interactive selection across every monitor: one frameless overlay per screen shows the
// frozen snapshot; dragging draws a region with its size, a click takes the window under the
// pointer, Escape cancels. One of the recording keys given also cancels, handing its action on:
// the overlay's keyboard grab keeps the application's own grabs of them from firing, and the
// user's recording must not wait on a screenshot. `finished` is emitted once.
class SelectionSession : public QObject {
  Q_OBJECT
 public:
  SelectionSession(const ScreenSnapshot& snapshot, std::vector<LocatedWindow> windows, QObject* parent = nullptr);
  ~SelectionSession() override;

  void start();
  void setRecordingKeys(std::vector<RecordingKey> keys) { m_recordingKeys = std::move(keys); }

  const ScreenSnapshot& snapshot() const { return m_snapshot; }
  QRect selection() const { return m_selection; }
  std::optional<QRect> hoveredWindow() const;

  // Called by the overlays with global (root) coordinates.
  void press(const QPoint& global);
  void move(const QPoint& global, bool buttonDown);
  void release(const QPoint& global);
  void cancel();
  // An X key event on the overlays; true when it was one of the recording keys (then taken). The
  // selection ends at the key's release, as the application's grabs act, so that the release
  // does not reach whatever has the keyboard next.
  bool key(quint32 keycode, quint32 state, bool pressed, bool autoRepeat);

 signals:
  void finished(const SelectionResult& result);

 private:
  void finish(const SelectionResult& result);
  void refresh();

  const ScreenSnapshot& m_snapshot;
  std::vector<LocatedWindow> m_windows;
  std::vector<SelectionOverlayWindow*> m_overlays;
  std::optional<QPoint> m_pressAt;
  QPoint m_pointer;
  QRect m_selection;
  bool m_dragging = false;
  bool m_done = false;
  std::vector<RecordingKey> m_recordingKeys;
  xcb_key_symbols_t* m_keySymbols = nullptr;
  std::optional<std::pair<quint32, RecordingKey>> m_heldKey;  // keycode, its binding
};

class SelectionOverlayWindow : public QWidget {
  Q_OBJECT
 public:
  SelectionOverlayWindow(SelectionSession& session, const QRect& screenGeometry);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  QPoint toGlobal(const QPointF& local) const;
  SelectionSession& m_session;
  QRect m_screenGeometry;
};
