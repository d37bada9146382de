#include "web/capture/views/web_capture_web_view_layout_host.h"

#include <QEvent>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <QWebEngineView>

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

WebCaptureWebViewLayoutHost* WebCaptureWebViewLayoutHost::of(const QWebEngineView* view) {
  auto* host = view ? qobject_cast<WebCaptureWebViewLayoutHost*>(view->parentWidget()) : nullptr;
  return host && host->webView == view ? host : nullptr;
}

bool WebCaptureWebViewLayoutHost::holdsView() const { return webView && webView->parentWidget() == this; }

void WebCaptureWebViewLayoutHost::coverWithStill() {
  if (m_still || !holdsView()) return;
  // What the user sees stays: a still of the view, over it, until the snapshot ends.
  m_still = new QLabel(this);
  m_still->setObjectName(QStringLiteral("webCaptureSnapshotStill"));
  m_still->setPixmap(webView->grab());
  m_still->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  m_still->setAutoFillBackground(true);
  m_still->setGeometry(rect());
  m_still->show();
  m_still->raise();
}

bool WebCaptureWebViewLayoutHost::beginSnapshotView(QSize size) {
  if (!holdsView() || size.width() < 2 || size.height() < 2) return false;
  coverWithStill();
  if (!m_snapshotSize.isValid()) edgeConstraints->removeWidget(webView);
  m_snapshotSize = size;
  // A child may reach past its host: the host cuts it, the engine draws it whole.
  webView->setGeometry(QRect(QPoint(0, 0), size));
  return webView->size() == size;
}

void WebCaptureWebViewLayoutHost::endSnapshotView() {
  delete m_still;
  m_still = nullptr;
  if (!m_snapshotSize.isValid()) return;
  m_snapshotSize = QSize();
  if (holdsView()) {
    edgeConstraints->addWidget(webView);
    edgeConstraints->activate();
    webView->setGeometry(contentsRect());
  }
}

bool WebCaptureWebViewLayoutHost::eventFilter(QObject* watched, QEvent* event) {
  // Whatever moves the view during a snapshot (the view's own layout requests) is undone.
  if (watched == webView && m_snapshotSize.isValid() && (event->type() == QEvent::Resize || event->type() == QEvent::Move) &&
      webView->geometry() != QRect(QPoint(0, 0), m_snapshotSize)) {
    webView->setGeometry(QRect(QPoint(0, 0), m_snapshotSize));
  }
  return QWidget::eventFilter(watched, event);
}

void WebCaptureWebViewLayoutHost::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (m_still) m_still->setGeometry(rect());
}
