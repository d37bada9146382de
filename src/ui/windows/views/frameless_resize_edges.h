#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <Qt>

class QMouseEvent;
class QWidget;
class QWindow;

// Frameless windows resize from a thin band along their edges; the window manager does the drag.
namespace FramelessResizeEdges {

// The band the application's frameless windows keep for resizing, in pixels.
inline constexpr int kBand = 6;

// The edges within `band` pixels of `point` (the window's own coordinates).
Qt::Edges at(const QWidget* window, const QPoint& point, int band);
// A left press on an edge starts the window manager's resize; true when it took the press.
bool startOnPress(QWidget* window, QMouseEvent* press, int band);
// From now on a left press in the band of the frameless top-level `window` (resizable: its
// minimum and maximum sizes differ, and not maximised) hands the resize to the window manager,
// and the pointer takes the resize shape over the band. Once per window; windows that resize
// themselves (QuilloraWindowResizeEdgeProviding) are left alone.
void install(QWidget* window, int band = kBand);

}  // namespace FramelessResizeEdges

// What install() puts on a window: it watches the native window, where every press arrives
// before any widget sees it, whichever child lies at the edge.
class FramelessResizeGrip final : public QObject {
  Q_OBJECT
 public:
  FramelessResizeGrip(QWidget* window, int band);
  ~FramelessResizeGrip() override;
  Qt::Edges edgesAt(const QPoint& windowPoint) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void attach();
  void setEdgeCursor(Qt::Edges edges);
  QPointer<QWidget> m_window;
  QPointer<QWindow> m_handle;
  int m_band;
  bool m_cursorShown = false;
};
