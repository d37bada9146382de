#pragma once

#include "recording_windows/appcore/views/app_core_per_app_audio_settings_section.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class AppCoreAudioModeSelector;
class AppSettings;
class GlassyButton;
class QLabel;
class SelectableOptionButton;

// "Application Audio Capture", the AppCore group of the Recording tab: how AppCore sources
// application audio, whether it records the screen or audio only, the Per-App Audio input, and
// the button that opens the AppCore audio guide. Application audio has no on/off switch here:
// under AppCore it is always recorded. Follows the settings as they change.
class AppCoreAudioSettingsView : public QWidget {
  Q_OBJECT
 public:
  AppCoreAudioSettingsView(AppSettings& settings, const QColor& tealAccent, QWidget* parent = nullptr);

  AppCoreAudioModeSelector* modeSelector() const { return m_modes; }
  GlassyButton* guideButton() const { return m_guide; }
  QWidget* captureShapeBlock() const { return m_shapeBlock; }
  SelectableOptionButton* captureShapeButton(bool audioOnly) const { return audioOnly ? m_audioOnly : m_screen; }
  QLabel* audioOnlyHint() const { return m_audioOnlyHint; }
  AppCorePerAppAudioSettingsSection* perAppSection() const { return m_perApp; }

 private:
  void refresh();

  AppSettings& m_settings;
  AppCoreAudioModeSelector* m_modes = nullptr;
  GlassyButton* m_guide = nullptr;
  QWidget* m_shapeBlock = nullptr;
  SelectableOptionButton* m_screen = nullptr;
  SelectableOptionButton* m_audioOnly = nullptr;
  QLabel* m_audioOnlyHint = nullptr;
  QPointer<AppCorePerAppAudioSettingsSection> m_perApp;
  QWidget* m_column = nullptr;
};
