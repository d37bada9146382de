#include "web/capture/views/web_capture_web_view_layout_host.h"

#include <QGuiApplication>
#include <QLabel>
#include <QResizeEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace {

// Left of and above every screen, with a margin: the stage's window is mapped (the web engine
// draws only into a window that is), yet no screen shows any of it.
QPoint offscreenStageOrigin(QSize size) {
  QRect desktop;
  for (const QScreen* screen : QGuiApplication::screens()) desktop |= screen->geometry();
  return QPoint(desktop.left() - size.width() - 200, desktop.top() - size.height() - 200);
}

}  // namespace

WebCaptureWebViewLayoutHost::WebCaptureWebViewLayoutHost(QWebEngineView* view, QWidget* parent)
    : QWidget(parent), webView(view), edgeConstraints(new QVBoxLayout(this)) {
  edgeConstraints->setContentsMargins(0, 0, 0, 0);
  edgeConstraints->setSpacing(0);
  // A view mounted before (the tab shown in another host) leaves that host's layout as it moves.
  if (view) edgeConstraints->addWidget(view);
}

WebCaptureWebViewLayoutHost::~WebCaptureWebViewLayoutHost() {
  if (!m_stage) return;
  if (webView && webView->parentWidget() == m_stage) {
    webView->hide();
    webView->setParent(nullptr);
  }
  delete m_stage.data();
}

WebCaptureWebViewLayoutHost* WebCaptureWebViewLayoutHost::of(const QWebEngineView* view) {
  QWidget* parent = view ? view->parentWidget() : nullptr;
  auto* host = qobject_cast<WebCaptureWebViewLayoutHost*>(parent);
  // On the stage: the stage knows its host.
  if (!host && parent) host = qobject_cast<WebCaptureWebViewLayoutHost*>(parent->property("webCaptureHost").value<QObject*>());
  return host && host->webView == view && host->holdsView() ? host : nullptr;
}

bool WebCaptureWebViewLayoutHost::holdsView() const {
  return webView && (webView->parentWidget() == this || (m_stage && webView->parentWidget() == m_stage));
}

bool WebCaptureWebViewLayoutHost::beginOffscreenSnapshot(QSize size) {
  if (!webView || size.width() < 2 || size.height() < 2) return false;
  if (!m_stage) {
    if (webView->parentWidget() != this) return false;
    // What the user sees stays: a still of the view, in its place, until the view is back.
    m_still = new QLabel(this);
    m_still->setObjectName(QStringLiteral("webCaptureSnapshotStill"));
    m_still->setPixmap(webView->grab());
    m_still->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_still->setGeometry(rect());
    m_still->show();
    m_still->raise();
    m_viewHadFocus = webView->hasFocus() || (webView->focusWidget() && webView->focusWidget()->hasFocus());

    m_stage = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                                       Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput);
    m_stage->setObjectName(QStringLiteral("webCaptureSnapshotStage"));
    m_stage->setAttribute(Qt::WA_ShowWithoutActivating);
    m_stage->setAttribute(Qt::WA_X11DoNotAcceptFocus);
    m_stage->setWindowTitle(QStringLiteral("Web Capture snapshot"));
    m_stage->setProperty("webCaptureHost", QVariant::fromValue<QObject*>(this));
    edgeConstraints->removeWidget(webView);
    webView->setParent(m_stage);
  }
  m_stage->setGeometry(QRect(offscreenStageOrigin(size), size));
  webView->setGeometry(QRect(QPoint(0, 0), size));
  webView->show();
  m_stage->show();
  return webView->size() == size;
}

void WebCaptureWebViewLayoutHost::endOffscreenSnapshot() {
  if (!m_stage) return;
  if (webView && webView->parentWidget() == m_stage) {
    webView->setParent(this);
    edgeConstraints->addWidget(webView);
    webView->show();
    edgeConstraints->activate();
    if (m_viewHadFocus) webView->setFocus(Qt::OtherFocusReason);
  }
  delete m_stage.data();
  delete m_still;
  m_still = nullptr;
}

void WebCaptureWebViewLayoutHost::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (m_still) m_still->setGeometry(rect());
}
