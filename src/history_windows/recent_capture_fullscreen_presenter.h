#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>

class QScreen;
#include "history/playback/recent_capture_playback_session.h"
#include "history/recent_capture_screenshot_zoom_state.h"

// The full-screen player: top bar with "Done", the video (double-click plays or pauses), the
// control row. Escape or "Done" runs onClose.
class RecentCaptureFullscreenPlayerRootView : public QWidget {
  Q_OBJECT
 public:
  RecentCaptureFullscreenPlayerRootView(RecentCapturePlaybackSession* session, const QColor& accentColor,
                                        double topChromeHeight, double bottomChromeHeight,
                                        std::function<void()> onClose, QWidget* parent = nullptr);
  void togglePlayback();
  QWidget* videoView() const { return m_video; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QPointer<RecentCapturePlaybackSession> m_session;
  QWidget* m_video;
  double m_top, m_bottom;
};

// The full-screen screenshot: top bar with "Done", the zoomable image, the zoom bar.
class RecentCaptureFullscreenScreenshotRootView : public QWidget {
  Q_OBJECT
 public:
  RecentCaptureFullscreenScreenshotRootView(const QImage& image, RecentCaptureScreenshotZoomState* zoomState,
                                            const QColor& accentColor, double topChromeHeight,
                                            double bottomChromeHeight, std::function<void()> onClose,
                                            QWidget* parent = nullptr);
  void zoomOut();
  void zoomIn();
  void zoomToFit();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPointer<RecentCaptureScreenshotZoomState> m_zoomState;
};

// Shows a recording or a screenshot over one whole screen, one window of each kind at a time.
// The player window shows the very session of the preview it came from; closing it through its
// own controls pauses that session, replacing it does not. Main thread.
namespace RecentCaptureFullscreenPresenter {
void presentPlayer(RecentCapturePlaybackSession* session, const QColor& accentColor);
void dismissPlayer(bool pausingSession);
void presentScreenshot(const QImage& image, RecentCaptureScreenshotZoomState* zoomState, const QColor& accentColor);
void dismissScreenshot();
// The screen of the active window, else the one under the pointer, else the primary one.
QScreen* targetScreen();
// The open windows (none when absent) and the session the player slot refers to.
QWidget* playerWindow();
QWidget* screenshotWindow();
RecentCapturePlaybackSession* playerSession();
}  // namespace RecentCaptureFullscreenPresenter
