#include "history_windows/recent_capture_fullscreen_presenter.h"

#include "history/playback/recent_capture_playback_session.h"
#include "history/recent_capture_screenshot_zoom_state.h"
#include "history_windows/recent_capture_playback_controls.h"
#include "history_windows/recent_capture_player_layer_view.h"
#include "history_windows/recent_capture_screenshot_zoom_view.h"
#include "platform/desktop/x11_all_workspaces.h"
#include "ui/theme/views/themed_buttons.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWindow>


namespace {

QWidget* makeTopBar(const QColor& accent, double height, const std::function<void()>& onClose, QWidget* parent) {
  auto* bar = new QWidget(parent);
  bar->setFixedHeight(int(height));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(24, 12, 24, 12);
  row->addStretch(1);
  auto* done = new GlassyButton(QStringLiteral("Done"), bar);
  done->setColor(accent);
  done->setProminent(true);
  done->setCompact(false);
  done->setObjectName(QStringLiteral("fullscreenDoneButton"));
  QObject::connect(done, &QAbstractButton::clicked, bar, [onClose] { onClose(); });
  row->addWidget(done);
  return bar;
}

void installEscape(QWidget* root, const std::function<void()>& onClose) {
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), root);
  escape->setContext(Qt::WindowShortcut);
  QObject::connect(escape, &QShortcut::activated, root, [onClose] { onClose(); });
}

QPalette blackPalette(const QPalette& base) {
  QPalette pal = base;
  pal.setColor(QPalette::Window, Qt::black);
  pal.setColor(QPalette::WindowText, Qt::white);
  pal.setColor(QPalette::Base, Qt::black);
  return pal;
}

struct FullscreenSlots {
  QPointer<QWidget> playerWindow;
  QPointer<RecentCapturePlaybackSession> playerSession;
  QPointer<QWidget> screenshotWindow;
};

FullscreenSlots& fullscreenSlots() {
  static FullscreenSlots windowSlots;
  return windowSlots;
}

QWidget* makeFullscreenWindow(QScreen* screen, QWidget* root) {
  auto* window = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setPalette(blackPalette(window->palette()));
  window->setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(root);
  const QRect frame = screen->availableGeometry();
  window->setGeometry(frame);
  window->winId();
  if (window->windowHandle()) window->windowHandle()->setScreen(screen);
  window->setGeometry(frame);
  window->setFixedSize(frame.size());
  X11AllWorkspaces::showOnAllWorkspaces(window->windowHandle());
  return window;
}

void removeFullscreenWindow(QPointer<QWidget>& window) {
  if (window) {
    window->hide();
    window->deleteLater();
  }
  window = nullptr;
}

}  // namespace

RecentCaptureFullscreenPlayerRootView::RecentCaptureFullscreenPlayerRootView(RecentCapturePlaybackSession* session,
                                                                             const QColor& accentColor,
                                                                             double topChromeHeight,
                                                                             double bottomChromeHeight,
                                                                             std::function<void()> onClose,
                                                                             QWidget* parent)
    : QWidget(parent), m_session(session), m_top(topChromeHeight), m_bottom(bottomChromeHeight) {
  setPalette(blackPalette(palette()));
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  stack->addWidget(makeTopBar(accentColor, topChromeHeight, onClose, this));
  auto* video = new RecentCapturePlayerLayerView(session, this);
  video->setOnDoubleClick([this] { togglePlayback(); });
  m_video = video;
  stack->addWidget(video, 1);
  auto* controlsBar = new QWidget(this);
  controlsBar->setFixedHeight(int(bottomChromeHeight));
  auto* controlsLayout = new QVBoxLayout(controlsBar);
  controlsLayout->setContentsMargins(32, 12, 32, 20);
  controlsLayout->addWidget(new RecentCapturePlaybackControls(session, accentColor, false, false, {}, controlsBar));
  stack->addWidget(controlsBar);
  installEscape(this, onClose);
}

void RecentCaptureFullscreenPlayerRootView::togglePlayback() {
  if (!m_session) return;
  if (m_session->isPlaying()) m_session->pause();
  else m_session->play();
}

void RecentCaptureFullscreenPlayerRootView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The bars keep their heights; the video gets what is left, never less than nothing.
  m_video->setMaximumHeight(std::max(0, int(height() - m_top - m_bottom)));
}

void RecentCaptureFullscreenPlayerRootView::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), Qt::black); }

RecentCaptureFullscreenScreenshotRootView::RecentCaptureFullscreenScreenshotRootView(
    const QImage& image, RecentCaptureScreenshotZoomState* zoomState, const QColor& accentColor,
    double topChromeHeight, double bottomChromeHeight, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), m_zoomState(zoomState) {
  setPalette(blackPalette(palette()));
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  stack->addWidget(makeTopBar(accentColor, topChromeHeight, onClose, this));
  stack->addWidget(new RecentCaptureScreenshotZoomViewport(image, zoomState, {}, this), 1);
  auto* bar = new QWidget(this);
  bar->setFixedHeight(int(bottomChromeHeight));
  bar->setAutoFillBackground(true);
  QPalette barPalette = bar->palette();
  barPalette.setColor(QPalette::Window, QColor::fromRgbF(0, 0, 0, 0.92));
  bar->setPalette(barPalette);
  auto* barLayout = new QVBoxLayout(bar);
  barLayout->setContentsMargins(32, 12, 32, 12);
  barLayout->addWidget(new RecentCaptureScreenshotZoomControls(zoomState, RecentCaptureScreenshotZoomState::kMaximum,
                                                               accentColor, false, {}, bar));
  stack->addWidget(bar);
  installEscape(this, onClose);
}

void RecentCaptureFullscreenScreenshotRootView::zoomOut() {
  if (m_zoomState) m_zoomState->zoomOut();
}
void RecentCaptureFullscreenScreenshotRootView::zoomIn() {
  if (m_zoomState) m_zoomState->zoomIn();
}
void RecentCaptureFullscreenScreenshotRootView::zoomToFit() {
  if (m_zoomState) m_zoomState->zoomToFit();
}

void RecentCaptureFullscreenScreenshotRootView::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), Qt::black);
}

namespace RecentCaptureFullscreenPresenter {

QScreen* targetScreen() {
  if (QWidget* active = QApplication::activeWindow())
    if (QScreen* screen = active->screen()) return screen;
  if (QScreen* screen = QGuiApplication::screenAt(QCursor::pos())) return screen;
  return QGuiApplication::primaryScreen();
}

QWidget* playerWindow() { return fullscreenSlots().playerWindow; }
QWidget* screenshotWindow() { return fullscreenSlots().screenshotWindow; }
RecentCapturePlaybackSession* playerSession() { return fullscreenSlots().playerSession; }

void presentPlayer(RecentCapturePlaybackSession* session, const QColor& accentColor) {
  dismissPlayer(false);
  fullscreenSlots().playerSession = session;
  QScreen* screen = targetScreen();
  if (!screen) return;
  auto* root = new RecentCaptureFullscreenPlayerRootView(session, accentColor, 56, 88, [] { dismissPlayer(true); });
  QWidget* window = makeFullscreenWindow(screen, root);
  window->setObjectName(QStringLiteral("recentCaptureFullscreenPlayer"));
  window->setWindowTitle(QStringLiteral("Recording"));
  fullscreenSlots().playerWindow = window;
  window->show();
  window->raise();
  window->activateWindow();
}

void dismissPlayer(bool pausingSession) {
  auto& s = fullscreenSlots();
  if (pausingSession && s.playerSession) s.playerSession->pause();
  removeFullscreenWindow(s.playerWindow);
  s.playerSession = nullptr;
}

void presentScreenshot(const QImage& image, RecentCaptureScreenshotZoomState* zoomState, const QColor& accentColor) {
  dismissScreenshot();
  QScreen* screen = targetScreen();
  if (!screen) return;
  auto* root = new RecentCaptureFullscreenScreenshotRootView(image, zoomState, accentColor, 56, 52,
                                                             [] { dismissScreenshot(); });
  QWidget* window = makeFullscreenWindow(screen, root);
  window->setObjectName(QStringLiteral("recentCaptureFullscreenScreenshot"));
  window->setWindowTitle(QStringLiteral("Screenshot"));
  fullscreenSlots().screenshotWindow = window;
  window->show();
  window->raise();
  window->activateWindow();
}

void dismissScreenshot() { removeFullscreenWindow(fullscreenSlots().screenshotWindow); }

}  // namespace RecentCaptureFullscreenPresenter
