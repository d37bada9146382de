#include "settings_window/guide_sections/recording_tab_guide_chips_table.h"

#include "colour_vision/colour_vision_mapping.h"
#include "settings/store/app_settings.h"
#include "settings/store/system_colors.h"

namespace RecordingTabGuideChips {

bool showsQuickSetupChip(const QString& recordingEngine) {
  return recordingEngine == QLatin1String("sc") || recordingEngine == QLatin1String("appcore");
}

QList<Entry> chips(const QString& recordingEngine, bool allDisplaysRecordingMode, bool quickSetupEnabled) {
  QList<Entry> list;
  if (showsQuickSetupChip(recordingEngine)) {
    // Teal is AppCore's own colour and stays as it is under every colour-vision mode.
    const QColor tint = recordingEngine == QLatin1String("sc") ? colorblindAdjustedColor(SystemColors::red())
                                                                : SystemColors::teal();
    list.append({Chip::quickSetup, QStringLiteral("Quick setup"), QStringLiteral("wand.and.stars"), tint,
                 quickSetupEnabled});
  }
  list.append({Chip::engineComparison, QStringLiteral("Engine comparison"), QStringLiteral("gearshape.2.fill"),
               colorblindAdjustedColor(SystemColors::purple()), true});
  list.append({Chip::displayQuality, QStringLiteral("Display & quality"), QStringLiteral("info.circle.fill"),
               colorblindAdjustedColor(SystemColors::blue()), true});
  if (allDisplaysRecordingMode)
    list.append({Chip::allDisplays, QStringLiteral("All Displays"), QStringLiteral("speaker.wave.2"),
                 colorblindAdjustedColor(SystemColors::green()), true});
  return list;
}

QList<Entry> chips(const AppSettings& settings, bool quickSetupEnabled) {
  return chips(settings.recordingEngine(), settings.isAllDisplaysRecordingMode(), quickSetupEnabled);
}

}  // namespace RecordingTabGuideChips
