#pragma once

// The tool windows that every desktop's doors bring forward, opened as the door's own work does
// it on the interface thread, for the tests of our doors' window handling on X11 and Wayland.
#include "guide_windows/views/guide_window_controller.h"
#include "tools/launcher/views/quillora_tools_launcher_window.h"
#include "tools/speech/views/text_to_speech_window_controller.h"

#include <QPointer>
#include <QScopeGuard>
#include <QString>
#include <QWidget>

namespace ToolWindowDoors {

// The window `window` names, brought forward; nullptr for a name that is none of these.
inline QWidget* bringForward(const QString& window) {
  if (window == QLatin1String("Quillora Tools")) {
    QuilloraToolsLauncherWindowController& controller = QuilloraToolsLauncherWindowController::sharedOrNew();
    controller.present();
    return controller.window();
  }
  if (window == QLatin1String("Text to Speech")) {
    TextToSpeechWindowController* controller = TextToSpeechWindowController::currentOrNew();
    controller->present();
    return controller->window();
  }
  if (window == QLatin1String("guide")) {
    GuideWindowController* controller = GuideWindowController::show(GuideWindowID::engineComparison);
    return controller ? controller->window() : nullptr;
  }
  return nullptr;
}

// Closes `window` as the scope ends, unless it is gone by then.
inline auto closedAtTheEnd(QWidget* window) {
  return qScopeGuard([guard = QPointer<QWidget>(window)] {
    if (guard) guard->close();
  });
}

}  // namespace ToolWindowDoors
