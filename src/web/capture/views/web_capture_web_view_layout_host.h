#pragma once

#include <QPointer>
#include <QSize>
#include <QWidget>

class QLabel;
class QVBoxLayout;
class QWebEngineView;

// Holds one capture tab's web view, pinned to its edges by its layout.
//
// A full-page snapshot needs the view larger than the window shows it. The view then leaves the
// layout and takes the size the snapshot needs inside the host, which cuts it to its own size
// and covers it with a still picture of what the view showed: the user's window never changes
// size or content, and the web engine still draws the whole view. Ending the snapshot lays the
// view out again.
class WebCaptureWebViewLayoutHost final : public QWidget {
  Q_OBJECT
 public:
  explicit WebCaptureWebViewLayoutHost(QWebEngineView* webView, QWidget* parent = nullptr);
  // The host that holds the view, or null.
  static WebCaptureWebViewLayoutHost* of(const QWebEngineView* view);

  QPointer<QWebEngineView> webView;
  QVBoxLayout* edgeConstraints = nullptr;

  // Covers the view with a still of what it shows now (once; harmless again). Done a turn of the
  // event loop before beginSnapshotView, the two halves of the work never add up to one stall.
  void coverWithStill();
  // True once the view has `size` (points), covered by the still. False at once, with nothing
  // moved, when the view is not this host's or a side is below 2. A second call resizes.
  bool beginSnapshotView(QSize size);
  // Harmless when none is active.
  void endSnapshotView();
  bool isSnapshotViewActive() const { return m_snapshotSize.isValid(); }
  // The view is this host's.
  bool holdsView() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLabel* m_still = nullptr;
  QSize m_snapshotSize;
};
