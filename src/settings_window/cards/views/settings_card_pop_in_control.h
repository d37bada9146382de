#pragma once

#include "ui/theme/views/archiver_compact_icon_button.h"

#include <functional>

class AppSettings;

// The header control that returns a parked card to its slice window: a compact icon button,
// orange while blue-yellow colour-vision mode is on and blue otherwise (after the colour-vision
// adjustment, redrawn whenever those settings change).
class SettingsCardPopInControl : public ArchiverCompactIconButton {
  Q_OBJECT
 public:
  SettingsCardPopInControl(AppSettings& appSettings, std::function<void()> onPopIn, QWidget* parent = nullptr);

 private:
  void applyAccent();

  AppSettings& m_settings;
};
