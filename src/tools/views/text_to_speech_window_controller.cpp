#include "tools/views/text_to_speech_window_controller.h"

#include "settings/store/app_settings.h"
#include "tools/toolkit_hosted_media_lifecycle.h"
#include "tools/toolkit_screen_reader_presenter.h"
#include "ui/theme/views/themed_root.h"
#include "ui/windows/views/immersive_window_style.h"
#include "ui/windows/views/quillora_immersive_window_chrome.h"

#include <QVBoxLayout>

namespace text_to_speech_detail {

QPointer<TextToSpeechWindowController>& textToSpeechSlot() {
  static QPointer<TextToSpeechWindowController> slot;
  return slot;
}

quintptr& visibleTextToSpeechWindow() {
  static quintptr number = 0;
  return number;
}

}  // namespace text_to_speech_detail

using namespace text_to_speech_detail;

TextToSpeechWindowController::TextToSpeechWindowController()
    : m_presenter(new ToolkitScreenReaderPresenter(ToolkitHostedMediaLifecycle::shared(), this)) {
  auto* window = new QWidget;
  window->setObjectName(QStringLiteral("textToSpeechWindow"));
  window->setWindowTitle(QStringLiteral("Text to Speech"));
  window->resize(520, 420);
  applyImmersiveWindowStyle(window);
  window->setMinimumSize(520, 420);
  AppSettings& settings = AppSettings::shared();
  ThemedRoot::install(window, settings);
  QuilloraImmersiveBarOptions options;
  options.title = QStringLiteral("Text to Speech");
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new QuilloraImmersiveWindowChrome(options, new QWidget, nullptr, nullptr, settings, window));
  m_window = window;
}

TextToSpeechWindowController::~TextToSpeechWindowController() { delete m_window.data(); }

TextToSpeechWindowController* TextToSpeechWindowController::current() { return textToSpeechSlot().data(); }

void TextToSpeechWindowController::setCurrent(TextToSpeechWindowController* controller) {
  textToSpeechSlot() = controller;
}

void TextToSpeechWindowController::refreshVisibleWindowNumber() {
  TextToSpeechWindowController* controller = current();
  QWidget* window = controller ? controller->window() : nullptr;
  visibleTextToSpeechWindow() = window && window->isVisible() ? quintptr(window->winId()) : 0;
}

quintptr TextToSpeechWindowController::visibleWindowNumber() { return visibleTextToSpeechWindow(); }
