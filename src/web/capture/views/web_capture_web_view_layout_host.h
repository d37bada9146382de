#pragma once

#include <QPointer>
#include <QRect>
#include <QSizeF>
#include <QWidget>
#include <optional>

class QVBoxLayout;
class QWebEngineView;

// Holds one capture tab's web view, pinned to its edges by its layout. For a full-document
// snapshot the view can be taken out of the layout and given the whole document's size; the
// host keeps its own size meanwhile, and ending the resize gives the view back to the layout.
// The web engine draws only the part of a view inside its window, so while the view is larger
// than the window the window grows to hold it, and gets its geometry back at the end.
class WebCaptureWebViewLayoutHost final : public QWidget {
  Q_OBJECT
 public:
  explicit WebCaptureWebViewLayoutHost(QWebEngineView* webView, QWidget* parent = nullptr);

  QPointer<QWebEngineView> webView;
  QVBoxLayout* edgeConstraints = nullptr;
  bool isSnapshotResizing = false;
  QSizeF snapshotSize;  // empty unless a resize is active

  // True when the view now has `size` (points, rounded up). False at once when the view is not
  // this host's child or a dimension is not a finite number above 1.
  bool beginSnapshotResize(QSizeF size);
  // Harmless when no resize is active.
  void endSnapshotResize();
  // Lays the host and its view out now.
  void layoutSubtreeIfNeeded();
  bool isApplyingSnapshotFrame() const { return m_isApplyingSnapshotFrame; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // While resizing for a snapshot: the view's top-anchored frame put back when anything moved
  // it by more than half a point.
  void reapplySnapshotFrame();

  void enlargeWindowForView();
  void restoreWindow();

  bool m_isApplyingSnapshotFrame = false;
  std::optional<QRect> m_windowGeometry;
  QSize m_windowMinimumSize;
  QSize m_windowMaximumSize;
};
