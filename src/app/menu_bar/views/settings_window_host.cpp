#include "app/menu_bar/views/settings_window_host.h"

#include "ui/windows/views/quillora_immersive_window_chrome.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QSizeGrip>
#include <QTimer>

namespace {

// A resize the user drives arrives as a run of resize events; the run ends when none came for
// this long.
constexpr int kLiveResizeSettleMs = 250;

}  // namespace

SettingsWindowHost::SettingsWindowHost(QWidget* rootView, AppSettings& settings, Callbacks callbacks)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_rootView(rootView), m_callbacks(std::move(callbacks)) {
  setObjectName(QStringLiteral("SettingsWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  // The window manager's overview, switcher and task bar name windows by it (without one, Qt
  // leaves WM_NAME blank), and with no frame of the window manager's around it, the drawn title
  // bar is the only place on the window itself that says what it is.
  setWindowTitle(QStringLiteral("Quillora Settings"));
  setAccessibleName(QStringLiteral("Settings"));
  QuilloraImmersiveBarOptions options;
  options.title = windowTitle();
  options.accessibilityWindowLabel = QStringLiteral("Settings window");
  m_chrome = new QuilloraImmersiveWindowChrome(options, rootView, nullptr, nullptr, settings, this);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(m_chrome, 0, 0);
  // QSizeGrip hands the drag to the window manager (startSystemResize) on a frameless window.
  auto* grip = new QSizeGrip(this);
  grid->addWidget(grip, 0, 0, Qt::AlignBottom | Qt::AlignRight);
  m_liveResizeEnd = new QTimer(this);
  m_liveResizeEnd->setSingleShot(true);
  m_liveResizeEnd->setInterval(kLiveResizeSettleMs);
  connect(m_liveResizeEnd, &QTimer::timeout, this, [this] {
    m_liveResizing = false;
    if (m_callbacks.didEndLiveResize) m_callbacks.didEndLiveResize();
  });
}

void SettingsWindowHost::setFrameByCode(const QRect& frame) {
  ++m_byCode;
  setGeometry(frame);
  --m_byCode;
}

void SettingsWindowHost::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const bool live = m_byCode == 0 && isVisible();
  if (live) {
    m_liveResizing = true;
    m_liveResizeEnd->start();
  }
  if (m_callbacks.didResize) m_callbacks.didResize(live);
}

void SettingsWindowHost::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (m_byCode == 0 && m_callbacks.didMove) m_callbacks.didMove();
}

void SettingsWindowHost::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::WindowTitleChange && m_chrome) m_chrome->titleBar()->setTitle(windowTitle());
}

void SettingsWindowHost::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  if (event->isAccepted() && m_callbacks.willClose) m_callbacks.willClose();
}
