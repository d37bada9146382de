#pragma once

#include <QColor>
#include <QWidget>

class AppSettings;
class SettingsWindowMenuOffOnRow;
class SettingsText;
class ThemedSlider;

// Section 9 of the "Settings Window & Menu" page: whether a refused quit shows its overlay, and,
// while it does, how long the overlay stays (1 to 10 seconds in whole seconds). Turning the
// overlay off hides the duration and keeps it stored.
class QuitProtectionOverlaySettingsSection : public QWidget {
  Q_OBJECT
 public:
  QuitProtectionOverlaySettingsSection(AppSettings& appSettings, const QColor& pickerAccent, QWidget* parent = nullptr);

  SettingsWindowMenuOffOnRow* overlayRow() const { return m_row; }
  QWidget* durationControl() const { return m_duration; }
  ThemedSlider* durationSlider() const { return m_slider; }
  SettingsText* durationValueText() const { return m_value; }
  // Shows the stored values again.
  void reload();

 private:
  AppSettings& m_settings;
  SettingsWindowMenuOffOnRow* m_row;
  QWidget* m_duration;
  ThemedSlider* m_slider;
  SettingsText* m_value;
};
