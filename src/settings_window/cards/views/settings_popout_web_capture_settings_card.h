#pragma once

#include "ui/theme/views/modern_group_box.h"

class AppSettings;
class SettingsText;
class SettingsToggleRow;

// "Web Capture settings": automatic full-page capture and restoring the last browsing session.
// Restoring needs network access for Web Capture: without it that switch keeps its value but is
// disabled and dimmed, with a note saying where to turn access on.
class SettingsPopoutWebCaptureSettingsCard : public ModernGroupBox {
  Q_OBJECT
 public:
  explicit SettingsPopoutWebCaptureSettingsCard(AppSettings& settings, QWidget* parent = nullptr);

  SettingsToggleRow* automaticCaptureRow() const { return m_automatic; }
  SettingsToggleRow* restoreSessionRow() const { return m_restore; }
  SettingsText* networkNote() const { return m_note; }

 private:
  void refresh();

  AppSettings& m_settings;
  SettingsToggleRow* m_automatic;
  SettingsToggleRow* m_restore;
  SettingsText* m_note;
};
