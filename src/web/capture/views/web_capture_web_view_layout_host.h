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
// window for a window of its own that no screen shows (its stage), sized exactly as the snapshot
// needs, while the host shows a still picture of what the view showed: the user's window never
// changes size or content, and the interface thread never draws a view larger than asked for.
// Ending the snapshot gives the view back to the layout. The view counts as the host's while it
// is on the stage.
class WebCaptureWebViewLayoutHost final : public QWidget {
  Q_OBJECT
 public:
  explicit WebCaptureWebViewLayoutHost(QWebEngineView* webView, QWidget* parent = nullptr);
  // The host that holds the view (laid out in it or on its stage), or null.
  static WebCaptureWebViewLayoutHost* of(const QWebEngineView* view);
  // A view still on the stage leaves it (without a parent, hidden) before the stage goes.
  ~WebCaptureWebViewLayoutHost() override;

  QPointer<QWebEngineView> webView;
  QVBoxLayout* edgeConstraints = nullptr;

  // True once the view, on the stage, has `size` (points). False at once, with nothing moved,
  // when the view is not laid out in this host or a side is below 2. A second call resizes.
  bool beginOffscreenSnapshot(QSize size);
  // Harmless when none is active.
  void endOffscreenSnapshot();
  bool isSnapshotOffscreen() const { return !m_stage.isNull(); }
  // The view is this host's: laid out in it, or on its stage.
  bool holdsView() const;
  // The window the view is drawn in meanwhile (tests look at it).
  QWidget* snapshotStage() const { return m_stage; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QPointer<QWidget> m_stage;
  QLabel* m_still = nullptr;
  bool m_viewHadFocus = false;
};
