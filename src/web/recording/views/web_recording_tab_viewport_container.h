#pragma once

#include "web/browser/web_capture_browser_theme.h"

#include <QHash>
#include <QPointer>
#include <QUuid>
#include <QWidget>

class WebRecordingBookmarkStore;
class WebRecordingHomeView;
class WebRecordingViewModel;

// The page area of a recording window. The web views of the active tab and of every tab being
// recorded are its children, all covering its whole area: the active one on top, the others
// under it, passing clicks through and without focus, but never hidden (a hidden page stops
// drawing and its recording would freeze). Other tabs' views are taken out. The home page lies
// over all of them while the active tab shows a blank page (or there is none). It follows the
// model one event-loop turn after each change, once the change is complete, and refuses drops.
class WebRecordingTabViewportContainer final : public QWidget {
  Q_OBJECT
 public:
  WebRecordingTabViewportContainer(WebRecordingViewModel& viewModel, const WebCaptureBrowserTheme& theme,
                                   WebRecordingBookmarkStore& bookmarks, QWidget* parent = nullptr);

  void setTheme(const WebCaptureBrowserTheme& theme);
  void refresh();
  bool shouldShowHomeOverlay() const;

  const QHash<QUuid, QPointer<QWidget>>& mountedWebViews() const { return m_mountedWebViews; }
  WebRecordingHomeView* homeOverlay() const { return m_overlay; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void syncMountedWebViews();
  void layoutContent();
  void queueRefresh();

  QPointer<WebRecordingViewModel> m_viewModel;
  WebCaptureBrowserTheme m_theme;
  QHash<QUuid, QPointer<QWidget>> m_mountedWebViews;
  WebRecordingHomeView* m_overlay = nullptr;
  bool m_refreshQueued = false;
};
