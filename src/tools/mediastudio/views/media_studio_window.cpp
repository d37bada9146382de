#include "tools/mediastudio/views/media_studio_window.h"
#include "platform/desktop/window_bring_forward.h"

#include "colour_vision/colour_vision_mapping.h"
#include "archiver/interface/archiver_store.h"
#include "archiver/interface/views/archiver_compose_view.h"
#include "archiver/interface/views/archiver_workspace_view.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "settings/store/app_settings.h"
#include "settings/store/system_colors.h"
#include "ui/kit/views/toolkit_window_sizing_bridge.h"
#include "ui/kit/views/tools_kit_style.h"
#include "ui/kit/views/tools_mode_switcher.h"
#include "tools/mediastudio/media_studio_session.h"
#include "tools/mediastudio/views/batch_mode_view.h"
#include "ui/windows/toolkit_hosted_media_lifecycle.h"
#include "ui/theme/views/themed_root.h"
#include "ui/windows/views/immersive_window_style.h"
#include "ui/windows/views/quillora_immersive_window_chrome.h"
#include "ui/windows/views/quillora_toolkit_window_pin_session.h"
#include "ui/windows/views/window_placement.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>
#include <QShortcut>
#include <QVBoxLayout>

namespace media_studio_window_detail {

QPointer<MediaStudioWindow>& mediaStudioWindowSlot() {
  static QPointer<MediaStudioWindow> window;
  return window;
}

void postMediaStudioVisibilityChanged() {
  NotificationCenter::defaultCenter().post(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"));
}

// The switcher offers the two real modes; lastUsed never shows.
int switcherKey(MediaStudioMode mode) { return mode == MediaStudioMode::archive ? 1 : 0; }

}  // namespace media_studio_window_detail

using namespace media_studio_window_detail;

QuilloraToolkitWindowPinSession& mediaStudioPinSession() {
  static auto* session = new QuilloraToolkitWindowPinSession;
  return *session;
}

QWidget* mediaStudioWindow() { return mediaStudioWindowSlot().data(); }

void syncArchiverMainMenu() {
  ArchiverMainMenuController& menu = ArchiverMainMenuController::shared();
  MediaStudioWindow* window = mediaStudioWindowSlot();
  MediaStudioSession& session = MediaStudioSession::shared();
  const MediaStudioMode mode = session.mode() == MediaStudioMode::lastUsed
                                   ? MediaStudioMode::storedLastMode(UserDefaults::standard())
                                   : session.mode();
  // The bar belongs to the window while it shows the archive, focused or not: a bar that came and
  // went with the focus moved everything under it.
  if (window && window->isVisible() && mode == MediaStudioMode::archive)
    menu.activate(session.archiverStore(), window);
  else
    menu.deactivate();
}

void openMediaStudioWindow(MediaStudioMode mode, const std::optional<QStringList>& prefilledURLs,
                           const std::optional<QList<CaptureHistoryItem>>& historyItems) {
  ToolkitHostedMediaLifecycle::shared().stopAll();
  MediaStudioSession& session = MediaStudioSession::shared();
  session.configure(mode, prefilledURLs, historyItems);
  QuilloraToolkitWindowPinSession& pin = mediaStudioPinSession();
  QPointer<MediaStudioWindow>& slot = mediaStudioWindowSlot();
  const bool created = !slot;
  if (created) {
    auto* window = new MediaStudioWindow(session, pin);
    slot = window;
    WindowPlacement::centreOnScreen(window);
    window->winId();
    ToolkitHostedMediaLifecycle::shared().trackWindow(window);
  }
  MediaStudioWindow* window = slot;
  pin.window = window;
  // The level follows the pin (a window closed while pinned comes back pinned); either way it is
  // on every workspace.
  pin.setPinned(pin.isWindowPinned());
  WindowBringForward::present(window);
  syncArchiverMainMenu();
  postMediaStudioVisibilityChanged();
}

// --- Archive mode ---------------------------------------------------------------------------------

ArchiveModeView::ArchiveModeView(MediaStudioSession& session, QWidget* parent)
    : QWidget(parent), m_session(session) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_workspace = new ArchiverWorkspaceView(session.archiverStore(), colorblindAdjustedColor(SystemColors::indigo()), this);
  layout->addWidget(m_workspace);
  connect(&session, &MediaStudioSession::pendingPrefilledURLsChanged, this, [this] {
    // Only the archive mode takes files; they wait while the batch mode shows.
    if (m_session.mode() == MediaStudioMode::archive && !m_session.pendingPrefilledURLs().isEmpty())
      consumePendingPrefilledURLs();
  });
}

void ArchiveModeView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  modeShown();
}

void ArchiveModeView::modeShown() {
  m_session.archiverStore().resetToCreateMode();
  consumePendingPrefilledURLs();
}

void ArchiveModeView::consumePendingPrefilledURLs() {
  const QStringList urls = m_session.takePendingPrefilledURLs();
  if (urls.isEmpty()) return;
  // On a later turn, exactly as a drop on the workspace.
  QPointer<ArchiverStore> store(&m_session.archiverStore());
  QTimer::singleShot(0, this, [store, urls] {
    if (store) store->handleDrop(urls);
  });
}

// --- Host view ------------------------------------------------------------------------------------

MediaStudioHostView::MediaStudioHostView(MediaStudioSession& session, QuilloraToolkitWindowPinSession& pinSession,
                                         QWidget* parent)
    : QWidget(parent), m_session(session) {
  auto* content = new QWidget;
  auto* contentLayout = new QVBoxLayout(content);
  contentLayout->setContentsMargins(0, 0, 0, 0);
  contentLayout->setSpacing(0);
  m_menuSlot = new QVBoxLayout;
  m_menuSlot->setContentsMargins(0, 0, 0, 0);
  contentLayout->addLayout(m_menuSlot);
  auto* body = new QWidget(content);
  auto* stack = new QVBoxLayout(body);
  stack->setContentsMargins(20, 20, 20, 20);
  stack->setSpacing(16);
  QList<ToolsModeSwitcher::Mode> modes;
  for (MediaStudioMode mode : {MediaStudioMode(MediaStudioMode::batch), MediaStudioMode(MediaStudioMode::archive)})
    modes << ToolsModeSwitcher::Mode{switcherKey(mode), mode.title(), mode.accent()};
  m_switcher = new ToolsModeSwitcher(modes, switcherKey(session.mode()), QStringLiteral("Media Studio mode"),
                                     ToolsModeSwitcherPlacement::standard, body);
  stack->addWidget(m_switcher, 0, Qt::AlignLeft);
  m_modes = new QStackedWidget(body);
  m_batch = new BatchModeView(BatchModeView::defaultCollaborators(), m_modes);
  m_archive = new ArchiveModeView(session, m_modes);
  m_modes->addWidget(m_batch);
  m_modes->addWidget(m_archive);
  stack->addWidget(m_modes, 1);
  contentLayout->addWidget(body, 1);

  QuilloraImmersiveBarOptions options;
  options.title = session.windowTitle();
  options.isPinned = pinSession.isWindowPinned();
  QPointer<QuilloraToolkitWindowPinSession> pin(&pinSession);
  options.onPinToggle = [pin] {
    if (pin) pin->setPinned(!pin->isWindowPinned());
  };
  m_chrome = new QuilloraImmersiveWindowChrome(options, content, nullptr, nullptr, AppSettings::shared(), this);
  ToolsSurfaceBackgroundStyle::apply(m_chrome, ToolsSurfaceBackgroundStyle::Level::window);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_chrome);
  const QScreen* screen = QGuiApplication::primaryScreen();
  setMinimumSize(screen ? QSize(640, 560).boundedTo(screen->availableGeometry().size()) : QSize(640, 560));

  connect(&pinSession, &QuilloraToolkitWindowPinSession::isWindowPinnedChanged, this, [this](bool pinned) {
    m_chrome->titleBar()->setPinned(pinned);
    postMediaStudioVisibilityChanged();
  });
  connect(m_switcher, &ToolsModeSwitcher::selectionChosen, this, [this](int key) {
    m_session.setMode(key == 1 ? MediaStudioMode::archive : MediaStudioMode::batch);
  });
  // Ctrl+Tab and Ctrl+Page Down go to the next mode, Ctrl+Shift+Tab and Ctrl+Page Up to the
  // previous one, as between a window's tabs, wherever the keyboard's focus is in the window:
  // before any control (a list that pages, a format list) takes the keys for itself.
  for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown),
                                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageUp)}) {
    auto* shortcut = new QShortcut(keys, this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    // Two modes: the next and the previous are the other one.
    connect(shortcut, &QShortcut::activated, this, [this] {
      m_session.setMode(m_session.mode() == MediaStudioMode::archive ? MediaStudioMode::batch : MediaStudioMode::archive);
    });
  }
  connect(&session, &MediaStudioSession::modeChanged, this, [this] {
    refreshMode();
    if (m_session.mode() == MediaStudioMode::archive) m_archive->modeShown();
    syncArchiverMainMenu();
  });
  refreshMode();
}

QWidget* MediaStudioHostView::currentModeView() const { return m_modes->currentWidget(); }

void MediaStudioHostView::refreshMode() {
  const bool archive = m_session.mode() == MediaStudioMode::archive;
  m_switcher->setSelection(archive ? 1 : 0);
  m_modes->setCurrentWidget(archive ? static_cast<QWidget*>(m_archive) : m_batch);
  m_chrome->titleBar()->setTitle(m_session.windowTitle());
  if (QWidget* top = window(); top && top != this) top->setWindowTitle(m_session.windowTitle());
}

void MediaStudioHostView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  syncArchiverMainMenu();
}

void MediaStudioHostView::showMenuBar(QMenuBar* bar) {
  if (m_menuBar && m_menuBar != bar) {
    m_menuBar->hide();
    m_menuBar->deleteLater();
  }
  m_menuBar = bar;
  if (bar) {
    bar->setParent(m_chrome->content());
    m_menuSlot->addWidget(bar);
    bar->show();
  }
}

// --- Window ---------------------------------------------------------------------------------------

MediaStudioWindow::MediaStudioWindow(MediaStudioSession& session, QuilloraToolkitWindowPinSession& pinSession) {
  setObjectName(QStringLiteral("mediaStudioWindow"));
  resize(720, 640);
  applyImmersiveWindowStyle(this);
  ThemedRoot::install(this, AppSettings::shared());
  m_host = new MediaStudioHostView(session, pinSession, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_host);
  setWindowTitle(session.windowTitle());
  // Never taller or wider than the screen's available area (a large interface scale).
  const QScreen* screen = QGuiApplication::primaryScreen();
  setMinimumSize(screen ? QSize(640, 560).boundedTo(screen->availableGeometry().size()) : QSize(640, 560));
  ToolkitWindowSizingBridge::install(m_host, ToolkitWindowTool::mediaStudio);
}

void MediaStudioWindow::showArchiverMenuBar(QMenuBar* bar) { m_host->showMenuBar(bar); }

bool MediaStudioWindow::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate) syncArchiverMainMenu();
  // Opened, the keyboard starts on the mode's first control, not on nothing.
  if (event->type() == QEvent::WindowActivate && !focusWidget()) focusFirstControl();
  return handled;
}

void MediaStudioWindow::focusFirstControl() {
  QWidget* mode = m_host->currentModeView();
  if (!mode) return;
  for (QWidget* w = mode->nextInFocusChain(); w && w != mode; w = w->nextInFocusChain()) {
    if (!mode->isAncestorOf(w)) continue;
    if (w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
      w->setFocus(Qt::TabFocusReason);
      return;
    }
  }
}

void MediaStudioWindow::closeEvent(QCloseEvent* event) {
  // The window and its views stay for the next opening (Qt ends the native window of a closed
  // window; the next show makes a new one for the same widgets).
  QWidget::closeEvent(event);
  if (!event->isAccepted()) return;
  ArchiverMainMenuController::shared().deactivate();
  postMediaStudioVisibilityChanged();
}

BatchScreenshotConverterPresenter& BatchScreenshotConverterPresenter::shared() {
  static BatchScreenshotConverterPresenter presenter;
  return presenter;
}

void BatchScreenshotConverterPresenter::present() { openMediaStudioWindow(MediaStudioMode::batch); }
