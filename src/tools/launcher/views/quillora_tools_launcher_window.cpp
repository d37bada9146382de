#include "tools/launcher/views/quillora_tools_launcher_window.h"
#include "platform/desktop/window_bring_forward.h"

#include "ui/windows/views/quillora_frame_reporting_window.h"
#include "colour_vision/colour_vision_mapping.h"
#include "guide_windows/views/guide_window_controller.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/window_frame_string.h"
#include "settings/store/app_settings.h"
#include "ui/kit/views/toolkit_window_sizing_bridge.h"
#include "ui/kit/views/tools_hub_row.h"
#include "ui/kit/views/tools_kit_style.h"
#include "ui/kit/views/tools_label.h"
#include "ui/kit/views/tools_section_header.h"
#include "ui/kit/views/tools_symbol_view.h"
#include "tools/magnifier/toolkit_magnifier_overlay_controller.h"
#include "tools/mediastudio/views/media_studio_window.h"
#include "ui/windows/toolkit_host_capability.h"
#include "ui/windows/toolkit_hosted_media_lifecycle.h"
#include "tools/speech/views/text_to_speech_window_controller.h"
#include "ui/theme/views/themed_root.h"
#include "ui/windows/views/immersive_window_style.h"
#include "ui/windows/views/quillora_immersive_window_chrome.h"
#include "ui/windows/views/quillora_toolkit_window_pin_session.h"
#include "ui/windows/views/window_placement.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tools_launcher_detail {

QPointer<QuilloraToolsLauncherWindowController>& launcherSlot() {
  static QPointer<QuilloraToolsLauncherWindowController> slot;
  return slot;
}

void postLauncherVisibilityChanged() {
  NotificationCenter::defaultCenter().post(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"));
}

bool launcherHasCapability(ToolkitHostCapability capability) {
  return ToolkitHostCapabilities::isSupported(capability);
}

ToolsHubRow* launcherRow(QuilloraToolID tool) {
  auto* row = new ToolsHubRow(QuilloraToolIDs::iconName(tool), colorblindAdjustedColor(QuilloraToolIDs::accent(tool)),
                              QuilloraToolIDs::title(tool), QuilloraToolIDs::subtitle(tool),
                              QuilloraToolIDs::trailingSymbol(tool), true);
  row->setObjectName(QuilloraToolIDs::rawValue(tool));
  row->setAccessibleName(QuilloraToolIDs::accessibilityLabel(tool));
  QObject::connect(row, &ToolsHubRow::clicked, row, [tool] { QuilloraToolsLauncherView::open(tool); });
  return row;
}

QWidget* magnifierControlsButton() {
  auto* button = new QToolButton;
  button->setObjectName(QStringLiteral("magnifierControls"));
  button->setAutoRaise(true);
  button->setFixedSize(36, 36);
  button->setAccessibleName(QStringLiteral("Open Magnifier Controls"));
  button->setToolTip(QStringLiteral("Magnifier Controls"));
  auto* layout = new QHBoxLayout(button);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* symbol = new ToolsSymbolView(QStringLiteral("slider.horizontal.3"), 13, button);
  symbol->setAttribute(Qt::WA_TransparentForMouseEvents);
  layout->addWidget(symbol, 0, Qt::AlignCenter);
  QObject::connect(button, &QToolButton::clicked, button, [] { QuilloraToolsLauncherView::openMagnifierControls(); });
  return button;
}

QList<QRectF> launcherScreenAreas() {
  QList<QRectF> areas;
  for (const QScreen* screen : QGuiApplication::screens()) areas << QRectF(screen->availableGeometry());
  return areas;
}

}  // namespace tools_launcher_detail

using namespace tools_launcher_detail;

// --- View -----------------------------------------------------------------------------------------

QList<QuilloraToolIDs::Section> QuilloraToolsLauncherView::toolSections() {
  return QuilloraToolIDs::toolSections(ToolkitHostCapabilities::available());
}

void QuilloraToolsLauncherView::open(QuilloraToolID tool) {
  switch (tool) {
    case QuilloraToolID::mediaStudio:
      openMediaStudioWindow(MediaStudioMode::lastUsed);
      return;
    case QuilloraToolID::magnifier:
      if (launcherHasCapability(ToolkitHostCapability::magnifierHostUI)) toggleToolkitMagnifier();
      return;
    case QuilloraToolID::textToSpeech: {
      if (!launcherHasCapability(ToolkitHostCapability::screenReaderHostUI)) return;
      // As the recording manager opens it: the same current controller, media stopped first.
      TextToSpeechWindowController* controller = TextToSpeechWindowController::currentOrNew();
      ToolkitHostedMediaLifecycle& lifecycle = ToolkitHostedMediaLifecycle::shared();
      lifecycle.stopAll();
      controller->window()->winId();
      lifecycle.trackWindow(controller->window());
      controller->present();
      return;
    }
  }
}

void QuilloraToolsLauncherView::openMagnifierControls() {
  if (launcherHasCapability(ToolkitHostCapability::magnifierHostUI))
    GuideWindowController::show(GuideWindowID::magnifierControls);
}

QuilloraToolsLauncherView::QuilloraToolsLauncherView(QuilloraToolsLauncherSession& session, QWidget* parent)
    : QWidget(parent) {
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* body = new QWidget;
  auto* stack = new QVBoxLayout(body);
  stack->setContentsMargins(20, 20, 20, 20);
  stack->setSpacing(16);
  const QList<QuilloraToolIDs::Section> sections = toolSections();
  if (sections.isEmpty()) {
    auto* empty = new ToolsLabel(QStringLiteral("No built-in tools are available in this build."), ToolsTextStyle::body,
                                 QFont::Normal, ToolsLabel::Foreground::secondary);
    empty->setObjectName(QStringLiteral("noTools"));
    stack->addWidget(empty);
  }
  for (const QuilloraToolIDs::Section& section : sections) {
    auto* block = new QWidget;
    block->setObjectName(section.label);
    auto* blockLayout = new QVBoxLayout(block);
    blockLayout->setContentsMargins(0, 0, 0, 0);
    blockLayout->setSpacing(8);
    blockLayout->addWidget(new ToolsSectionHeader(section.label, true, 0.5));
    auto* rows = new QWidget;
    auto* rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(0);
    bool first = true;
    for (QuilloraToolID tool : section.tools) {
      if (!first) {
        auto* divider = new QFrame;
        divider->setFrameShape(QFrame::HLine);
        divider->setFrameShadow(QFrame::Plain);
        divider->setContentsMargins(17, 0, 0, 0);
        rowsLayout->addWidget(divider);
      }
      first = false;
      ToolsHubRow* row = launcherRow(tool);
      if (tool == QuilloraToolID::magnifier) row->addTrailingControl(magnifierControlsButton());
      rowsLayout->addWidget(row);
    }
    blockLayout->addWidget(new ToolsHubCard(rows));
    stack->addWidget(block);
  }
  stack->addStretch();
  scroll->setWidget(body);
  scroll->viewport()->setAutoFillBackground(false);
  body->setAutoFillBackground(false);

  QuilloraImmersiveBarOptions options;
  options.title = QStringLiteral("Quillora Tools");
  options.isPinned = session.isWindowPinned();
  QPointer<QuilloraToolsLauncherSession> weak(&session);
  options.onPinToggle = [weak] {
    if (weak && weak->controller) weak->controller->setPinned(!weak->isWindowPinned());
  };
  m_chrome = new QuilloraImmersiveWindowChrome(options, scroll, nullptr, nullptr, AppSettings::shared(), this);
  ToolsSurfaceBackgroundStyle::apply(m_chrome, ToolsSurfaceBackgroundStyle::Level::window);
  connect(&session, &QuilloraToolsLauncherSession::isWindowPinnedChanged, m_chrome,
          [this](bool pinned) { m_chrome->titleBar()->setPinned(pinned); });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_chrome);
  setMinimumSize(360, 280);
  ToolkitWindowSizingBridge::install(this, ToolkitWindowTool::toolsHub);
}

// --- Window and controller ------------------------------------------------------------------------


QuilloraToolsLauncherWindowController* QuilloraToolsLauncherWindowController::shared() { return launcherSlot().data(); }

QuilloraToolsLauncherWindowController& QuilloraToolsLauncherWindowController::sharedOrNew() {
  QPointer<QuilloraToolsLauncherWindowController>& slot = launcherSlot();
  if (!slot || !slot->window()) {
    if (slot) slot->deleteLater();
    slot = new QuilloraToolsLauncherWindowController;
  }
  return *slot;
}

void QuilloraToolsLauncherWindowController::showLauncher(bool force) {
  if (!force && !AppSettings::shared().quilloraToolsLauncherEnabled()) return;
  sharedOrNew().present();
}

void QuilloraToolsLauncherWindowController::closeLauncherIfVisible() {
  QuilloraToolsLauncherWindowController* controller = shared();
  if (controller && controller->window() && controller->window()->isVisible()) controller->window()->close();
}

QuilloraToolsLauncherWindowController::QuilloraToolsLauncherWindowController()
    : m_session(new QuilloraToolsLauncherSession(this)), m_pinSession(new QuilloraToolkitWindowPinSession(this)) {
  auto* window = new QuilloraFrameReportingWindow(this, [this] { windowWillClose(); }, [this] { saveFrame(); });
  window->setObjectName(QStringLiteral("quilloraToolsLauncher"));
  window->setWindowTitle(QStringLiteral("Quillora Tools"));
  window->resize(420, 360);
  applyImmersiveWindowStyle(window);
  window->setMinimumSize(360, 280);
  m_window = window;
  if (!restoreFrame()) {
    window->resize(420, 360);
    WindowPlacement::centreOnScreen(window);
  }
  ThemedRoot::install(window, AppSettings::shared());
  m_view = new QuilloraToolsLauncherView(*m_session, window);
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_view);
  m_session->controller = this;
  m_pinSession->window = window;
  updatePinState();
}

QuilloraToolsLauncherWindowController::~QuilloraToolsLauncherWindowController() { delete m_window.data(); }

void QuilloraToolsLauncherWindowController::present() {
  if (m_window) WindowBringForward::present(m_window);
  postLauncherVisibilityChanged();
}

void QuilloraToolsLauncherWindowController::setPinned(bool pinned) {
  m_session->setWindowPinned(pinned);
  updatePinState();
  postLauncherVisibilityChanged();
}

void QuilloraToolsLauncherWindowController::updatePinState() {
  if (!m_window) return;
  // Above other applications' windows while pinned (brought to the front), on every workspace.
  m_pinSession->setPinned(m_session->isWindowPinned());
}

bool QuilloraToolsLauncherWindowController::restoreFrame() {
  const auto stored = UserDefaults::standard().stringValue(QString::fromLatin1(kFrameKey));
  if (!stored || !m_window) return false;
  const auto frame = WindowFrameString::decode(*stored);
  if (!frame || frame->width() < 360 || frame->height() < 280) return false;
  if (!isFrameVisibleOnAnyScreen(*frame, launcherScreenAreas())) return false;
  m_window->setGeometry(frame->toRect());
  return true;
}

void QuilloraToolsLauncherWindowController::saveFrame() {
  if (!m_window) return;
  UserDefaults::standard().set(QString::fromLatin1(kFrameKey), WindowFrameString::encode(QRectF(m_window->geometry())));
}

void QuilloraToolsLauncherWindowController::windowWillClose() {
  if (m_closing) return;
  m_closing = true;
  saveFrame();
  if (launcherSlot() == this) launcherSlot() = nullptr;
  postLauncherVisibilityChanged();
  deleteLater();
}
