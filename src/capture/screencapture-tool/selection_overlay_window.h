#pragma once

#include "platform/capture/x11_window_locator.h"

#include <QObject>
#include <QRect>
#include <QWidget>
#include <optional>
#include <vector>

class ScreenSnapshot;
class SelectionOverlayWindow;

// What the user chose on the overlays: a dragged region or a clicked window, in root coordinates.
struct SelectionResult {
  enum class Kind { cancelled, region, window };
  Kind kind = Kind::cancelled;
  QRect area;
  quint32 windowId = 0;
};

// The interactive selection across every monitor: one frameless overlay per screen shows the
// frozen snapshot; dragging draws a region with its size, a click takes the window under the
// pointer, Escape cancels. `finished` is emitted once.
class SelectionSession : public QObject {
  Q_OBJECT
 public:
  SelectionSession(const ScreenSnapshot& snapshot, std::vector<LocatedWindow> windows, QObject* parent = nullptr);
  ~SelectionSession() override;

  void start();

  const ScreenSnapshot& snapshot() const { return m_snapshot; }
  QRect selection() const { return m_selection; }
  std::optional<QRect> hoveredWindow() const;

  // Called by the overlays with global (root) coordinates.
  void press(const QPoint& global);
  void move(const QPoint& global, bool buttonDown);
  void release(const QPoint& global);
  void cancel();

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

 private:
  QPoint toGlobal(const QPointF& local) const;
  SelectionSession& m_session;
  QRect m_screenGeometry;
};
