// appcore-settings-sections: the AppCore audio mode selector and, below it while the mode is
// per-app audio, the per-application input section, over the shared settings and the real
// device catalogue. Tests drive it; it is not installed.
//
//   appcore-settings-sections
#include "colour_vision/colour_vision_mapping.h"
#include "recording_windows/appcore/views/app_core_audio_mode_selector.h"
#include "recording_windows/appcore/views/app_core_per_app_audio_settings_section.h"
#include "settings/store/app_settings.h"
#include "settings/store/system_colors.h"
#include "ui/theme/views/themed_root.h"

#include <QApplication>
#include <QVBoxLayout>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  AppSettings& settings = AppSettings::shared();
  ThemedRoot::installOnEveryWindow(settings);
  QWidget window;
  window.setWindowTitle(QStringLiteral("AppCore Audio"));
  auto* stack = new QVBoxLayout(&window);
  stack->addWidget(new AppCoreAudioModeSelector(settings, {}, &window));
  auto* section =
      new AppCorePerAppAudioSettingsSection(settings, colorblindAdjustedColor(SystemColors::blue()), {}, nullptr, &window);
  stack->addWidget(section);
  stack->addStretch(1);
  const auto follow = [&settings, section] {
    section->setVisible(settings.appCoreAudioCaptureModeCase() == AppCoreAudioCaptureMode::perAppAudio);
  };
  QObject::connect(&settings, &AppSettings::settingChanged, section, [follow](SettingId id) {
    if (id == SettingId::appCoreAudioCaptureMode) follow();
  });
  follow();
  window.resize(640, 560);
  window.show();
  return app.exec();
}
