#pragma once

#include "ui/controls/views/toggle_row.h"

class AppSettings;

// "Enable Microphone Audio" for AppCore recordings (a separate audio track). Turning it on, from
// here or anywhere while the block is shown, checks the microphone permission and turns it back
// off when access is denied or refused; showing it checks nothing.
class AppCoreMicrophoneToggleBlock : public ToggleRow {
  Q_OBJECT
 public:
  explicit AppCoreMicrophoneToggleBlock(AppSettings& settings, QWidget* parent = nullptr);
  ~AppCoreMicrophoneToggleBlock() override;

 private:
  AppSettings& m_settings;
};
