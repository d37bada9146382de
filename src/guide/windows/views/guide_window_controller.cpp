#include "guide/windows/views/guide_window_controller.h"

#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QHash<GuideWindowID, GuideWindowController*>& guideControllerRegistry() {
  static QHash<GuideWindowID, GuideWindowController*> registry;
  return registry;
}

QHash<GuideWindowID, GuideWindowController::ContentFactory>& guideContentFactories() {
  static QHash<GuideWindowID, GuideWindowController::ContentFactory> factories;
  return factories;
}

// Closing the window ends its controller.
class GuideWindowCloseWatcher : public QObject {
 public:
  GuideWindowCloseWatcher(QWidget* window, std::function<void()> onClose)
      : QObject(window), m_onClose(std::move(onClose)) {
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Close && m_onClose) {
      auto onClose = std::move(m_onClose);
      m_onClose = nullptr;
      onClose();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> m_onClose;
};

}  // namespace

void GuideWindowController::registerContentFactory(GuideWindowID id, ContentFactory factory) {
  guideContentFactories().insert(id, std::move(factory));
}

const QHash<GuideWindowID, GuideWindowController*>& GuideWindowController::openControllers() {
  return guideControllerRegistry();
}

GuideWindowController* GuideWindowController::show(GuideWindowID id, std::optional<GuideWindowPayload> payload,
                                                   std::optional<FeatureGuideFocus> /*focus*/) {
  auto& registry = guideControllerRegistry();
  GuideWindowController* controller = registry.value(id);
  if (!controller) {
    controller = new GuideWindowController(id);
    registry.insert(id, controller);
  }
  if (payload || !controller->m_session.payload()) {
    if (controller->m_session.payload() != payload || !controller->m_content) {
      controller->m_session.setPayload(std::move(payload));
      controller->rebuildContent();
    }
  }
  controller->present();
  return controller;
}

GuideWindowController::GuideWindowController(GuideWindowID id) : m_id(id) {
  auto* window = new QWidget(nullptr, Qt::Window);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setObjectName(GuideWindowIDs::rawValue(id));
  window->setWindowTitle(GuideWindowIDs::title(id));
  window->setMinimumSize(GuideWindowIDs::minimumSize(id));
  window->resize(GuideWindowIDs::defaultSize(id));
  new QVBoxLayout(window);
  window->layout()->setContentsMargins(0, 0, 0, 0);
  m_window = window;
  new GuideWindowCloseWatcher(window, [this] {
    auto& registry = guideControllerRegistry();
    if (registry.value(m_id) == this) registry.remove(m_id);
    deleteLater();
  });
}

GuideWindowController::~GuideWindowController() {
  auto& registry = guideControllerRegistry();
  if (registry.value(m_id) == this) registry.remove(m_id);
  delete m_window;
}

void GuideWindowController::close() {
  if (m_window) m_window->close();
  else deleteLater();
}

void GuideWindowController::rebuildContent() {
  if (!m_window) return;
  delete m_content;
  const auto factory = guideContentFactories().value(m_id);
  QWidget* content = factory ? factory(m_id, m_session) : nullptr;
  if (!content) {
    auto* label = new QLabel(GuideWindowIDs::title(m_id));
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::PlainText);
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setMargin(16);
    content = label;
  }
  m_content = content;
  m_window->layout()->addWidget(content);
}

void GuideWindowController::present() {
  if (!m_window) return;
  m_window->show();
  m_window->raise();
  m_window->activateWindow();
}
