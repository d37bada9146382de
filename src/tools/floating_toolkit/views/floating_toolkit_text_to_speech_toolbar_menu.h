#pragma once

#include "tools/floating_toolkit/views/floating_toolkit_button.h"

class QMenu;
class Scheduler;
class ToolkitScreenReaderPresenter;
struct FloatingToolkitDoors;

// The toolkit's reader menu: its symbol turns (colour-vision adjusted) green while the reader
// speaks; it opens the text-to-speech window, speaks the selected text and, while speaking,
// offers "Stop Speaking". Each choice runs on a later turn so the menu closes at once.
class FloatingToolkitTextToSpeechToolbarMenu : public FloatingToolkitButton {
  Q_OBJECT
 public:
  FloatingToolkitTextToSpeechToolbarMenu(ToolkitScreenReaderPresenter& presenter, const FloatingToolkitDoors& doors,
                                         Scheduler& scheduler, QWidget* parent = nullptr);

  // The menu's items as they stand now (rebuilt before each opening).
  void refreshMenu();
  QMenu* itemsMenu() const { return m_menu; }

 private:
  void follow(bool speaking);

  ToolkitScreenReaderPresenter& m_presenter;
  const FloatingToolkitDoors& m_doors;
  Scheduler& m_scheduler;
  QMenu* m_menu;
};
