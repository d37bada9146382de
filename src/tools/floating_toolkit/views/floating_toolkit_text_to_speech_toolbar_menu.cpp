#include "tools/floating_toolkit/views/floating_toolkit_text_to_speech_toolbar_menu.h"

#include "colour_vision/colour_vision_mapping.h"
#include "platform/foundation/scheduler.h"
#include "tools/speech/toolkit_screen_reader_presenter.h"
#include "tools/floating_toolkit/floating_toolkit_call.h"
#include "tools/floating_toolkit/floating_toolkit_doors.h"

#include <QIcon>
#include <QMenu>
#include <QPointer>

FloatingToolkitTextToSpeechToolbarMenu::FloatingToolkitTextToSpeechToolbarMenu(ToolkitScreenReaderPresenter& presenter,
                                                                               const FloatingToolkitDoors& doors,
                                                                               Scheduler& scheduler, QWidget* parent)
    : FloatingToolkitButton(QStringLiteral("speaker.wave.2.circle"), 14, QStringLiteral("Text to Speech options"), parent),
      m_presenter(presenter),
      m_doors(doors),
      m_scheduler(scheduler),
      m_menu(new QMenu(this)) {
  setMenu(m_menu);
  connect(m_menu, &QMenu::aboutToShow, this, &FloatingToolkitTextToSpeechToolbarMenu::refreshMenu);
  connect(&m_presenter, &ToolkitScreenReaderPresenter::isSpeakingChanged, this,
          &FloatingToolkitTextToSpeechToolbarMenu::follow);
  follow(m_presenter.isSpeaking());
  refreshMenu();
}

void FloatingToolkitTextToSpeechToolbarMenu::follow(bool speaking) {
  setSymbolColor(speaking ? colorblindAdjustedColor(QColor(52, 199, 89)) : QColor());
  refreshMenu();
}

void FloatingToolkitTextToSpeechToolbarMenu::refreshMenu() {
  m_menu->clear();
  QPointer<FloatingToolkitTextToSpeechToolbarMenu> self(this);
  auto later = [this, self](std::function<void()> task) {
    m_scheduler.async([self, task = std::move(task)] {
      if (self) task();
    });
  };
  const auto symbol = [](const char* name) {
    return QIcon(QStringLiteral(":/icons/quillora-symbols/scalable/%1.svg").arg(QLatin1String(name)));
  };
  QAction* open = m_menu->addAction(symbol("text.bubble"), QStringLiteral("Open Text to Speech…"));
  open->setObjectName(QStringLiteral("openTextToSpeech"));
  connect(open, &QAction::triggered, this, [this, later] {
    later([this] { FloatingToolkitCall::run(m_doors.showTextToSpeechWindow, "showTextToSpeechWindow"); });
  });
  connect(m_menu->addAction(symbol("text.quote"), QStringLiteral("Speak Selection")), &QAction::triggered, this,
          [this, later] { later([this] { m_presenter.speakSelection(); }); });
  if (m_presenter.isSpeaking()) {
    m_menu->addSeparator();
    connect(m_menu->addAction(symbol("stop.circle"), QStringLiteral("Stop Speaking")), &QAction::triggered, this,
            [this, later] { later([this] { m_presenter.stop(); }); });
  }
}
