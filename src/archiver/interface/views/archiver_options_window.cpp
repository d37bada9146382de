#include "archiver/interface/views/archiver_options_window.h"
#include "platform/desktop/window_bring_forward.h"

#include "ui/windows/views/quillora_frame_reporting_window.h"
#include "archiver/interface/archiver_store.h"
#include "archiver/interface/views/archiver_completion_options_view.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/window_frame_string.h"
#include "settings/store/app_settings.h"
#include "ui/kit/views/tools_kit_style.h"
#include "ui/theme/views/themed_root.h"
#include "ui/windows/views/immersive_window_style.h"
#include "ui/windows/views/quillora_immersive_window_chrome.h"
#include "ui/windows/views/quillora_toolkit_window_pin_session.h"
#include "ui/windows/views/window_placement.h"

#include <QCloseEvent>
#include <QCollator>
#include <QGuiApplication>
#include <QHash>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace options_window_detail {

constexpr int kOptionsMinimumWidth = 400;
constexpr int kOptionsMinimumHeight = 320;

QHash<ArchiverOptionsPanelID, ArchiverOptionsWindowController*>& optionsWindowRegistry() {
  static QHash<ArchiverOptionsPanelID, ArchiverOptionsWindowController*> registry;
  return registry;
}

void postOptionsVisibilityChanged() {
  NotificationCenter::defaultCenter().post(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"));
}

QList<QRectF> optionsScreenAreas() {
  QList<QRectF> areas;
  for (const QScreen* screen : QGuiApplication::screens()) areas << QRectF(screen->availableGeometry());
  return areas;
}

}  // namespace options_window_detail

using namespace options_window_detail;


ArchiverOptionsWindowController* ArchiverOptionsWindowController::present(ArchiverOptionsPanelID panelID,
                                                                         ArchiverStore& store) {
  auto& registry = optionsWindowRegistry();
  ArchiverOptionsWindowController* controller = registry.value(panelID);
  if (!controller) {
    controller = new ArchiverOptionsWindowController(panelID, store);
    registry.insert(panelID, controller);
  }
  controller->show();
  postOptionsVisibilityChanged();
  return controller;
}

ArchiverOptionsWindowController* ArchiverOptionsWindowController::controllerFor(ArchiverOptionsPanelID panelID) {
  return optionsWindowRegistry().value(panelID);
}

QList<ArchiverOptionsPanelID> ArchiverOptionsWindowController::openWindows() {
  QList<ArchiverOptionsPanelID> ids;
  for (auto it = optionsWindowRegistry().cbegin(); it != optionsWindowRegistry().cend(); ++it)
    if (it.value()->m_window && it.value()->m_window->isVisible()) ids << it.key();
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::stable_sort(ids.begin(), ids.end(), [&collator](ArchiverOptionsPanelID a, ArchiverOptionsPanelID b) {
    return collator.compare(ArchiverOptionsPanelIDs::displayTitle(a), ArchiverOptionsPanelIDs::displayTitle(b)) < 0;
  });
  return ids;
}

ArchiverOptionsWindowController::ArchiverOptionsWindowController(ArchiverOptionsPanelID panelID, ArchiverStore& store)
    : m_session(new ArchiverOptionsWindowSession(panelID, store, this)),
      m_pinSession(new QuilloraToolkitWindowPinSession(this)) {
  AppSettings& settings = AppSettings::shared();
  auto* window = new QuilloraFrameReportingWindow(this, [this] { windowWillClose(); }, [this] { saveFrame(); });
  window->setObjectName(QStringLiteral("archiverOptionsWindow.") + ArchiverOptionsPanelIDs::rawValue(panelID));
  window->setWindowTitle(ArchiverOptionsPanelIDs::displayTitle(panelID));
  window->resize(440, 520);
  applyImmersiveWindowStyle(window);
  window->setMinimumSize(kOptionsMinimumWidth, kOptionsMinimumHeight);
  m_window = window;
  if (!restoreFrame()) {
    window->resize(440, 520);
    WindowPlacement::centreOnScreen(window);
  }
  ThemedRoot::install(window, settings);

  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  auto* body = new QWidget;
  body->setAutoFillBackground(false);
  auto* bodyLayout = new QVBoxLayout(body);
  bodyLayout->setContentsMargins(12, 12, 12, 12);
  bodyLayout->addWidget(new ArchiverCompletionOptionsView(UserDefaults::standard(), body));
  scroll->setWidget(body);
  scroll->viewport()->setAutoFillBackground(false);

  QuilloraImmersiveBarOptions options;
  options.title = ArchiverOptionsPanelIDs::displayTitle(panelID);
  options.isPinned = false;
  QPointer<ArchiverOptionsWindowSession> session(m_session);
  options.onPinToggle = [session] {
    if (session && session->controller) session->controller->setPinned(!session->isWindowPinned());
  };
  m_chrome = new QuilloraImmersiveWindowChrome(options, scroll, nullptr, nullptr, settings, window);
  m_chrome->setMinimumSize(kOptionsMinimumWidth, kOptionsMinimumHeight);
  ToolsSurfaceBackgroundStyle::apply(m_chrome, ToolsSurfaceBackgroundStyle::Level::window);
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_chrome);

  m_session->controller = this;
  m_pinSession->window = window;
  applyWindowLevel();
}

ArchiverOptionsWindowController::~ArchiverOptionsWindowController() {
  auto& registry = optionsWindowRegistry();
  if (registry.value(panelID()) == this) registry.remove(panelID());
  delete m_window.data();
}

void ArchiverOptionsWindowController::show() {
  if (!m_window) return;
  WindowBringForward::present(m_window);
}

void ArchiverOptionsWindowController::applyWindowLevel() {
  // Above other applications' windows while pinned; on every workspace either way.
  m_pinSession->setPinned(m_session->isWindowPinned());
}

void ArchiverOptionsWindowController::setPinned(bool pinned) {
  m_session->setWindowPinned(pinned);
  if (m_chrome) m_chrome->titleBar()->setPinned(pinned);
  applyWindowLevel();
  postOptionsVisibilityChanged();
}

bool ArchiverOptionsWindowController::restoreFrame() {
  const auto stored = UserDefaults::standard().stringValue(ArchiverOptionsPanelIDs::frameKey(panelID()));
  if (!stored || !m_window) return false;
  const auto frame = WindowFrameString::decode(*stored);
  if (!frame || frame->width() < kOptionsMinimumWidth || frame->height() < kOptionsMinimumHeight) return false;
  if (!isFrameVisibleOnAnyScreen(*frame, optionsScreenAreas())) return false;
  m_window->setGeometry(frame->toRect());
  return true;
}

void ArchiverOptionsWindowController::saveFrame() {
  if (!m_window) return;
  UserDefaults::standard().set(ArchiverOptionsPanelIDs::frameKey(panelID()),
                               WindowFrameString::encode(QRectF(m_window->geometry())));
}

void ArchiverOptionsWindowController::windowWillClose() {
  if (m_closing) return;
  m_closing = true;
  saveFrame();
  auto& registry = optionsWindowRegistry();
  if (registry.value(panelID()) == this) registry.remove(panelID());
  postOptionsVisibilityChanged();
  deleteLater();
}
