#include "web/capture/views/web_capture_web_view_layout_host.h"

#include <QEvent>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <cmath>

WebCaptureWebViewLayoutHost::WebCaptureWebViewLayoutHost(QWebEngineView* view, QWidget* parent)
    : QWidget(parent), webView(view), edgeConstraints(new QVBoxLayout(this)) {
  edgeConstraints->setContentsMargins(0, 0, 0, 0);
  edgeConstraints->setSpacing(0);
  // A view mounted before (the tab shown in another host) leaves that host's layout as it moves.
  if (view) {
    edgeConstraints->addWidget(view);
    view->installEventFilter(this);
  }
}

bool WebCaptureWebViewLayoutHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched == webView && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) reapplySnapshotFrame();
  return QWidget::eventFilter(watched, event);
}

void WebCaptureWebViewLayoutHost::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  reapplySnapshotFrame();
}

void WebCaptureWebViewLayoutHost::reapplySnapshotFrame() {
  if (!isSnapshotResizing || m_isApplyingSnapshotFrame || !webView || webView->parentWidget() != this) return;
  if (!(snapshotSize.width() > 1) || !(snapshotSize.height() > 1)) return;
  const QRectF wanted(0, 0, std::ceil(snapshotSize.width()), std::ceil(snapshotSize.height()));
  const QRectF actual(webView->geometry());
  if (std::abs(actual.x() - wanted.x()) <= 0.5 && std::abs(actual.y() - wanted.y()) <= 0.5 &&
      std::abs(actual.width() - wanted.width()) <= 0.5 && std::abs(actual.height() - wanted.height()) <= 0.5) {
    return;
  }
  m_isApplyingSnapshotFrame = true;
  webView->setGeometry(wanted.toRect());
  m_isApplyingSnapshotFrame = false;
}

bool WebCaptureWebViewLayoutHost::beginSnapshotResize(QSizeF size) {
  if (!webView || webView->parentWidget() != this) return false;
  if (!std::isfinite(size.width()) || !std::isfinite(size.height()) || !(size.width() > 1) || !(size.height() > 1)) {
    return false;
  }
  snapshotSize = size;
  if (!isSnapshotResizing) {
    edgeConstraints->removeWidget(webView);
    isSnapshotResizing = true;
  }
  // A child may reach past its host: the enlarged view draws and grabs in full.
  webView->setGeometry(0, 0, int(std::ceil(size.width())), int(std::ceil(size.height())));
  enlargeWindowForView();
  layoutSubtreeIfNeeded();
  if (webView->width() > 1 && webView->height() > 1) return true;
  endSnapshotResize();
  return false;
}

void WebCaptureWebViewLayoutHost::endSnapshotResize() {
  if (!isSnapshotResizing) return;
  isSnapshotResizing = false;
  snapshotSize = QSizeF();
  restoreWindow();
  if (webView && webView->parentWidget() == this) {
    edgeConstraints->addWidget(webView);
    layoutSubtreeIfNeeded();
  }
}

void WebCaptureWebViewLayoutHost::layoutSubtreeIfNeeded() {
  edgeConstraints->activate();
  if (!isSnapshotResizing && webView && webView->parentWidget() == this) webView->setGeometry(contentsRect());
}

void WebCaptureWebViewLayoutHost::enlargeWindowForView() {
  QWidget* top = window();
  if (!top || !webView) return;
  const QRect viewInWindow(webView->mapTo(top, QPoint(0, 0)), webView->size());
  const QSize needed = top->size().expandedTo(QSize(viewInWindow.right() + 1, viewInWindow.bottom() + 1));
  if (needed == top->size()) return;
  if (!m_windowGeometry) {
    m_windowGeometry = top->geometry();
    m_windowMinimumSize = top->minimumSize();
    m_windowMaximumSize = top->maximumSize();
  }
  top->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  top->resize(needed);
}

void WebCaptureWebViewLayoutHost::restoreWindow() {
  if (!m_windowGeometry) return;
  const QRect geometry = *m_windowGeometry;
  m_windowGeometry.reset();
  QWidget* top = window();
  if (!top) return;
  top->setGeometry(geometry);
  top->setMinimumSize(m_windowMinimumSize);
  top->setMaximumSize(m_windowMaximumSize);
}
