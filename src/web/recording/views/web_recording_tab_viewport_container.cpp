#include "web/recording/views/web_recording_tab_viewport_container.h"

#include "web/recording/views/web_recording_home_view.h"
#include "web/recording/web_recording_view_model.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QTimer>

WebRecordingTabViewportContainer::WebRecordingTabViewportContainer(WebRecordingViewModel& viewModel,
                                                                   const WebCaptureBrowserTheme& theme,
                                                                   WebRecordingBookmarkStore& bookmarks, QWidget* parent)
    : QWidget(parent), m_viewModel(&viewModel), m_theme(theme) {
  setObjectName(QStringLiteral("webRecordingViewport"));
  // Accepting drag events here is what lets the area refuse them itself.
  setAcceptDrops(true);
  m_overlay = new WebRecordingHomeView(theme, viewModel, bookmarks, this);
  connect(&viewModel, &WebRecordingViewModel::changed, this, &WebRecordingTabViewportContainer::queueRefresh);
  refresh();
}

void WebRecordingTabViewportContainer::queueRefresh() {
  if (m_refreshQueued) return;
  m_refreshQueued = true;
  QTimer::singleShot(0, this, [this] {
    m_refreshQueued = false;
    refresh();
  });
}

void WebRecordingTabViewportContainer::setTheme(const WebCaptureBrowserTheme& theme) {
  m_theme = theme;
  m_overlay->setTheme(theme);
  refresh();
}

void WebRecordingTabViewportContainer::refresh() {
  syncMountedWebViews();
  m_overlay->setVisible(shouldShowHomeOverlay());
  m_overlay->raise();
  layoutContent();
}

void WebRecordingTabViewportContainer::syncMountedWebViews() {
  if (!m_viewModel) return;
  WebRecordingViewModel& model = *m_viewModel;
  const QList<QUuid> live = model.liveViewportTabIDs();
  const std::optional<QUuid> active = model.activeTabID();
  QWidget* activeView = nullptr;
  for (const QUuid& tab : live) {
    QWidget* view = model.engine().webView(tab);
    if (!view) continue;
    QPointer<QWidget>& mounted = m_mountedWebViews[tab];
    if (mounted != view) {
      // The engine replaced the tab's view: the old one leaves the area.
      if (mounted && mounted->parentWidget() == this) mounted->setParent(nullptr);
      mounted = view;
      view->setParent(this);
      view->setGeometry(rect());
      view->show();
    }
    const bool isActive = active == tab;
    view->setAttribute(Qt::WA_TransparentForMouseEvents, !isActive);
    if (isActive) {
      activeView = view;
    } else {
      QWidget* focus = QApplication::focusWidget();
      if (focus && (focus == view || view->isAncestorOf(focus))) focus->clearFocus();
      view->lower();
    }
  }
  for (auto it = m_mountedWebViews.begin(); it != m_mountedWebViews.end();) {
    if (!it.value() || !live.contains(it.key())) {
      if (it.value() && it.value()->parentWidget() == this) it.value()->setParent(nullptr);
      it = m_mountedWebViews.erase(it);
    } else {
      ++it;
    }
  }
  if (activeView) activeView->stackUnder(m_overlay);
}

bool WebRecordingTabViewportContainer::shouldShowHomeOverlay() const {
  if (!m_viewModel || !m_viewModel->activeTabID()) return true;
  return m_viewModel->isBlankTab(*m_viewModel->activeTabID());
}

void WebRecordingTabViewportContainer::layoutContent() {
  for (const QPointer<QWidget>& view : std::as_const(m_mountedWebViews))
    if (view) view->setGeometry(rect());
  m_overlay->setGeometry(rect());
}

void WebRecordingTabViewportContainer::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutContent();
}

void WebRecordingTabViewportContainer::dragEnterEvent(QDragEnterEvent* event) { event->ignore(); }
void WebRecordingTabViewportContainer::dragMoveEvent(QDragMoveEvent* event) { event->ignore(); }
void WebRecordingTabViewportContainer::dropEvent(QDropEvent* event) { event->ignore(); }
