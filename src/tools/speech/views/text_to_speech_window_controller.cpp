#include "tools/speech/views/text_to_speech_window_controller.h"
#include "platform/desktop/window_bring_forward.h"

#include "platform/capture/capture_exclusion_registry.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/window_frame_string.h"
#include "settings/store/app_settings.h"
#include "tools/speech/text_to_speech_window_session.h"
#include "tools/speech/toolkit_screen_reader_presenter.h"
#include "tools/speech/views/text_to_speech_view.h"
#include "ui/theme/views/themed_root.h"
#include "ui/windows/views/immersive_window_style.h"
#include "ui/windows/views/quillora_frame_reporting_window.h"
#include "ui/windows/views/quillora_toolkit_window_pin_session.h"
#include "ui/windows/views/window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace text_to_speech_detail {

QPointer<TextToSpeechWindowController>& textToSpeechSlot() {
  static QPointer<TextToSpeechWindowController> slot;
  return slot;
}

quintptr& visibleTextToSpeechWindow() {
  static quintptr number = 0;
  return number;
}

// The number recorded, and kept out of captures in place of the one before.
void recordVisibleTextToSpeechWindow(quintptr number) {
  quintptr& recorded = visibleTextToSpeechWindow();
  if (recorded == number) return;
  if (recorded) CaptureExclusionRegistry::shared().unregisterWindow(quint32(recorded));
  recorded = number;
  if (recorded) CaptureExclusionRegistry::shared().registerWindow(quint32(recorded), CaptureExclusionKind::speech);
}

constexpr QSize kTextToSpeechWindowSize(640, 520);
constexpr QSize kTextToSpeechMinimumSize(520, 420);

}  // namespace text_to_speech_detail

using namespace text_to_speech_detail;

TextToSpeechWindowController::TextToSpeechWindowController()
    : m_session(new TextToSpeechWindowSession(UserDefaults::standard(), this)),
      m_presenter(&ToolkitScreenReaderPresenter::shared()) {
  auto* window = new QuilloraFrameReportingWindow(this, [this] { windowWillClose(); }, [this] { saveFrame(); });
  window->setObjectName(QStringLiteral("textToSpeechWindow"));
  window->resize(kTextToSpeechWindowSize);
  applyImmersiveWindowStyle(window);
  window->setWindowTitle(QStringLiteral("Text to Speech"));
  window->setMinimumSize(kTextToSpeechMinimumSize);
  m_window = window;
  if (!restoreSavedFrame()) {
    window->resize(kTextToSpeechWindowSize);
    WindowPlacement::centreOnScreen(window);
  }
  AppSettings& settings = AppSettings::shared();
  ThemedRoot::install(window, settings);
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  m_view = new TextToSpeechView(*m_presenter, *m_session, settings);
  layout->addWidget(m_view);

  m_session->controller = this;
  // The native window is made with the level it starts at: an X window whose stays-on-top state
  // changes before its first showing is made anew by the platform at that showing.
  window->setWindowFlag(Qt::WindowStaysOnTopHint, m_session->isWindowPinned());
  m_pinSession = new QuilloraToolkitWindowPinSession(this);
  m_pinSession->window = window;
  connect(m_session, &TextToSpeechWindowSession::isWindowPinnedChanged, this, [this](bool pinned) {
    applyPinState();
    // Pinning brings the window to the front at once, whatever application is active.
    if (pinned && m_window && m_window->isVisible()) m_window->raise();
  });
  window->installEventFilter(this);
  applyPinState();
}

TextToSpeechWindowController::~TextToSpeechWindowController() {
  if (current() == this) {
    setCurrent(nullptr);
    recordVisibleTextToSpeechWindow(0);
  }
  delete m_window.data();
}

TextToSpeechWindowController* TextToSpeechWindowController::current() { return textToSpeechSlot().data(); }

void TextToSpeechWindowController::setCurrent(TextToSpeechWindowController* controller) {
  textToSpeechSlot() = controller;
}

TextToSpeechWindowController* TextToSpeechWindowController::currentOrNew() {
  TextToSpeechWindowController* controller = current();
  if (controller && controller->window()) return controller;
  controller = new TextToSpeechWindowController;
  setCurrent(controller);
  return controller;
}

void TextToSpeechWindowController::present() {
  if (!m_window) return;
  m_window->winId();
  WindowBringForward::present(m_window);
  refreshVisibleWindowNumber();
}

void TextToSpeechWindowController::applyPinState() {
  if (m_window) m_pinSession->setPinned(m_session->isWindowPinned());
  refreshVisibleWindowNumber();
}

void TextToSpeechWindowController::refreshVisibleWindowNumber() {
  TextToSpeechWindowController* controller = current();
  QWidget* window = controller ? controller->window() : nullptr;
  const bool shown = window && window->isVisible() && !window->isMinimized() && window->windowHandle();
  // The native window's own id: the platform may have made it anew since the widget learnt it.
  recordVisibleTextToSpeechWindow(shown ? quintptr(window->windowHandle()->winId()) : 0);
}

quintptr TextToSpeechWindowController::visibleWindowNumber() { return visibleTextToSpeechWindow(); }

bool TextToSpeechWindowController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_window) {
    switch (event->type()) {
      case QEvent::Show:
      case QEvent::Hide:
      case QEvent::WindowStateChange:
      case QEvent::WindowActivate:
      case QEvent::WindowDeactivate:
        refreshVisibleWindowNumber();
        break;
      default:
        break;
    }
  }
  return QObject::eventFilter(watched, event);
}

bool TextToSpeechWindowController::restoreSavedFrame() {
  QList<QRectF> screens;
  for (const QScreen* screen : QGuiApplication::screens()) screens << QRectF(screen->availableGeometry());
  const std::optional<QRectF> frame = TextToSpeechWindowSession::restorableFrame(
      UserDefaults::standard().stringValue(TextToSpeechWindowSession::frameKey()), QSizeF(kTextToSpeechMinimumSize),
      screens);
  if (!frame) return false;
  m_window->setGeometry(frame->toRect());
  return true;
}

void TextToSpeechWindowController::saveFrame() {
  if (!m_window) return;
  UserDefaults::standard().set(TextToSpeechWindowSession::frameKey(),
                               WindowFrameString::encode(QRectF(m_window->geometry())));
}

void TextToSpeechWindowController::windowWillClose() {
  if (current() == this) setCurrent(nullptr);
  recordVisibleTextToSpeechWindow(0);
  // The next opening starts with a new window and session; the presenter and its script stay.
  deleteLater();
}
