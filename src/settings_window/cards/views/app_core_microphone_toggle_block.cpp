#include "settings_window/cards/views/app_core_microphone_toggle_block.h"

#include "settings/store/app_settings.h"
#include "settings_window/cards/views/microphone_permission_flow.h"

AppCoreMicrophoneToggleBlock::AppCoreMicrophoneToggleBlock(AppSettings& settings, QWidget* parent)
    : ToggleRow(tr("Enable Microphone Audio"),
                tr("Include microphone audio in AppCore recordings (saved as a separate audio track)."),
                QStringLiteral("mic"),
                BoolBinding{[s = &settings] { return s->appCoreMicrophoneEnabled(); },
                            [s = &settings](bool on) { s->setAppCoreMicrophoneEnabled(on); }},
                parent),
      m_settings(settings) {
  setObjectName(QStringLiteral("AppCoreMicrophoneToggle"));
  MicrophonePermissionFlow::retain(
      settings, SettingId::appCoreMicrophoneEnabled,
      tr("Enable microphone access for Quillora in this computer's privacy settings to include microphone audio in "
         "AppCore recordings."));
}

AppCoreMicrophoneToggleBlock::~AppCoreMicrophoneToggleBlock() {
  MicrophonePermissionFlow::release(m_settings, SettingId::appCoreMicrophoneEnabled);
}
