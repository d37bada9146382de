#include "recording/presets/recording_preset_lists.h"

#include "recording/manager/recording_target_catalog.h"
#include "settings/store/app_settings.h"
#include "recording/presets/recording_preset_catalog.h"
#include "settings/store/recording_setup_preset_catalog.h"

namespace {

using Action = RecordingPresetPostApplyAction;
using Section = RecordingPresetSection;

constexpr bool kOn = true;
constexpr bool kOff = false;
constexpr bool kShown = true;
constexpr bool kHidden = false;

// One row of the tables below.
struct PresetRow {
  const char* id;
  const char* title;
  const char* subtitle;
  const char* symbol;
  Section section;
  const char* quality;
  const char* target;
  bool microphone;
  bool cursor;
  Action after;
  const char* audio;  // AppCore's audio mode, or nullptr
};

RecordingSetupPreset presetFromRow(const PresetRow& row, const QString& displayMode) {
  RecordingSetupPreset preset;
  preset.id = QString::fromUtf8(row.id);
  preset.title = QString::fromUtf8(row.title);
  preset.subtitle = QString::fromUtf8(row.subtitle);
  preset.systemImage = QString::fromUtf8(row.symbol);
  preset.section = row.section;
  preset.configuration.quality = QString::fromUtf8(row.quality);
  preset.configuration.displayMode = displayMode;
  preset.configuration.target = QString::fromUtf8(row.target);
  preset.configuration.recordMicrophone = row.microphone;
  preset.configuration.showCursor = row.cursor;
  preset.configuration.postApplyAction = row.after;
  if (row.audio) preset.configuration.appCoreAudioCaptureMode = QString::fromUtf8(row.audio);
  return preset;
}

QList<RecordingSetupPreset> presetsFromRows(std::initializer_list<PresetRow> rows, const QString& displayMode) {
  QList<RecordingSetupPreset> presets;
  for (const PresetRow& row : rows) presets.append(presetFromRow(row, displayMode));
  return presets;
}

struct ProfileTemplate {
  const char* suffix;
  const char* title;
  const char* subtitle;
  const char* symbol;
  const char* quality;
  bool microphone;
  bool cursor;
};

constexpr ProfileTemplate kProfileTemplates[] = {
    {"narrated", "Narrated capture", "Mic on · Cursor on · High", "mic.fill", "High", kOn, kShown},
    {"silent", "Silent capture", "Mic off · Cursor on · High", "speaker.slash", "High", kOff, kShown},
    {"passive", "Passive capture", "Mic off · Cursor off · Medium", "eye.slash", "Medium", kOff, kHidden},
    {"voice_only", "Voice-only capture", "Mic on · Cursor off · High", "cursorarrow.slash", "High", kOn, kHidden},
    {"balanced", "Balanced capture", "Mic on · Cursor on · Medium", "slider.horizontal.3", "Medium", kOn, kShown},
    {"light", "Light capture", "Mic on · Cursor on · Low", "leaf", "Low", kOn, kShown},
    {"minimal", "Minimal capture", "Mic off · Cursor off · Low", "archivebox", "Low", kOff, kHidden},
};

QList<RecordingSetupPreset> profilesFromTemplates(const QString& idPrefix, const QString& target,
                                                  const QString& displayMode, Section section,
                                                  const std::optional<QString>& audio) {
  QList<RecordingSetupPreset> profiles;
  for (const ProfileTemplate& profile : kProfileTemplates) {
    RecordingSetupPreset preset;
    preset.id = idPrefix + QLatin1Char('_') + QString::fromUtf8(profile.suffix);
    preset.title = QString::fromUtf8(profile.title);
    preset.subtitle = QString::fromUtf8(profile.subtitle);
    preset.systemImage = QString::fromUtf8(profile.symbol);
    preset.section = section;
    preset.configuration.quality = QString::fromUtf8(profile.quality);
    preset.configuration.displayMode = displayMode;
    preset.configuration.target = target;
    preset.configuration.recordMicrophone = profile.microphone;
    preset.configuration.showCursor = profile.cursor;
    preset.configuration.appCoreAudioCaptureMode = audio;
    preset.configuration.postApplyAction = recordingPresetPostApplyActionForTarget(target);
    profiles.append(preset);
  }
  return profiles;
}

QList<RecordingSetupPreset> buildMobilityCoreList(const QString& mode) {
  const bool single = mode == QLatin1String("single");
  QList<RecordingSetupPreset> list;
  if (single) {
    list = presetsFromRows(
        {
            {"mc_tutorial", "Screen tutorial", "Main display, cursor and voice", "play.rectangle.on.rectangle",
             Section::displaySetups, "High", "main", kOn, kShown, Action::none, nullptr},
            {"mc_window_demo", "App window demo", "Record one window you choose—including Quillora Settings",
             "macwindow.on.rectangle", Section::windowCapture, "High", "window", kOn, kShown, Action::selectWindow,
             nullptr},
            {"mc_window", "Record one window", "Pick a window after applying", "macwindow", Section::windowCapture,
             "High", "window", kOn, kShown, Action::selectWindow, nullptr},
            {"mc_region", "Record a region", "Draw a region after applying", "rectangle.dashed",
             Section::windowCapture, "High", "region", kOn, kShown, Action::selectRegion, nullptr},
            {"mc_multiregion", "Record multiple regions", "Draw up to 5 regions after applying",
             "square.on.square.dashed", Section::windowCapture, "High", "multiRegion", kOn, kShown,
             Action::selectMultiRegion, nullptr},
            {"mc_light", "Light and long", "Smaller files for long recordings", "leaf", Section::displaySetups, "Low",
             "main", kOn, kShown, Action::none, nullptr},
            {"mc_clean", "Clean capture", "Main display, cursor hidden", "cursorarrow.slash", Section::displaySetups,
             "High", "main", kOn, kHidden, Action::none, nullptr},
            {"mc_stealth", "Passive capture", "Main display, cursor and microphone off", "eye.slash",
             Section::displaySetups, "Medium", "main", kOff, kHidden, Action::none, nullptr},
        },
        mode);
  } else {
    list = presetsFromRows(
        {
            {"mc_multi_active", "Follow my cursor", "Records whichever display you are using", "cursorarrow.click.2",
             Section::displaySetups, "Medium", "active", kOn, kShown, Action::none, nullptr},
            {"mc_multi_all", "Full workspace", "Every connected display in one session", "display.2",
             Section::displaySetups, "Medium", "all", kOn, kShown, Action::none, nullptr},
            {"mc_multi_present", "Present on one display", "Main output while you work on another screen",
             "rectangle.on.rectangle", Section::displaySetups, "High", "current", kOn, kShown, Action::none, nullptr},
            {"mc_multi_main", "Primary display only", "Main monitor in a multi-display setup", "display",
             Section::displaySetups, "High", "main", kOn, kShown, Action::none, nullptr},
            {"mc_multi_stealth", "Passive capture", "Main display only, cursor and microphone off", "eye.slash",
             Section::displaySetups, "Medium", "main", kOff, kHidden, Action::none, nullptr},
            {"mc_multi_voice", "Narrated walkthrough", "Focus display with voiceover", "mic.fill",
             Section::displaySetups, "High", "current", kOn, kShown, Action::none, nullptr},
            {"mc_multi_quiet", "Silent capture", "Focus display, no microphone", "speaker.slash",
             Section::displaySetups, "Medium", "current", kOff, kShown, Action::none, nullptr},
            {"mc_multi_archive", "Long workspace session", "All displays, smaller file size", "archivebox",
             Section::displaySetups, "Low", "all", kOn, kHidden, Action::none, nullptr},
            {"mc_multi_window", "Record one window", "Pick a window on any display after applying", "macwindow",
             Section::windowCapture, "High", "window", kOn, kShown, Action::selectWindow, nullptr},
            {"mc_multi_region", "Record a region", "Draw a region on any display after applying",
             "rectangle.dashed", Section::windowCapture, "High", "region", kOn, kShown, Action::selectRegion, nullptr},
            {"mc_multi_multiregion", "Record multiple regions", "Draw regions on any display after applying",
             "square.on.square.dashed", Section::windowCapture, "High", "multiRegion", kOn, kShown,
             Action::selectMultiRegion, nullptr},
            {"mc_multi_window_demo", "App window demo", "Record one window you choose—including Quillora Settings",
             "macwindow.on.rectangle", Section::windowCapture, "High", "window", kOn, kShown, Action::selectWindow,
             nullptr},
        },
        mode);
  }
  list += RecordingPresetCatalog::webRecordingPresets(mode);
  list += RecordingPresetCatalog::windowCaptureProfiles(QStringLiteral("mc_multiwin_profile"),
                                                        QStringLiteral("multiWindow"), mode, false);
  list += RecordingPresetCatalog::multiRegionCaptureProfiles(QStringLiteral("mc_multiregion_profile"),
                                                             QStringLiteral("multiRegion"), mode);
  return list;
}

QList<RecordingSetupPreset> buildAppCoreList(const QString& mode) {
  QList<RecordingSetupPreset> list;
  if (mode == QLatin1String("single")) {
    list = presetsFromRows(
        {
            {"ac_meeting", "Call / meeting", "App audio, your voice, and cursor", "person.2.wave.2",
             Section::displaySetups, "Medium", "main", kOn, kShown, Action::none, "fullSystemAudio"},
            {"ac_per_app", "One app's sound", "Routed app audio with voiceover", "app.badge", Section::displaySetups,
             "Medium", "main", kOn, kShown, Action::none, "perAppAudio"},
            {"ac_tutorial", "Tutorial with app audio", "Main display, cursor and sound", "book",
             Section::displaySetups, "High", "main", kOn, kShown, Action::none, "fullSystemAudio"},
            {"ac_long", "Long session", "Stable quality for long recordings", "clock", Section::displaySetups, "Low",
             "main", kOn, kShown, Action::none, "fullSystemAudio"},
            {"ac_clean", "Demo without cursor", "Main display, cursor hidden", "cursorarrow.slash",
             Section::displaySetups, "High", "main", kOn, kHidden, Action::none, "fullSystemAudio"},
            {"ac_silent", "Silent capture", "App audio only, no microphone", "speaker.slash", Section::displaySetups,
             "Medium", "main", kOff, kShown, Action::none, "fullSystemAudio"},
            {"ac_stealth", "Passive capture", "Main display, app audio, cursor and microphone off", "eye.slash",
             Section::displaySetups, "Medium", "main", kOff, kHidden, Action::none, "fullSystemAudio"},
        },
        mode);
  } else {
    list = presetsFromRows(
        {
            {"ac_multi_meeting", "Call on Focus display", "App audio, voice, and cursor", "person.2.wave.2",
             Section::displaySetups, "Medium", "current", kOn, kShown, Action::none, "fullSystemAudio"},
            {"ac_multi_demo", "App walkthrough", "Focus display with cursor and sound", "play.rectangle",
             Section::displaySetups, "High", "current", kOn, kShown, Action::none, "fullSystemAudio"},
            {"ac_multi_training", "Training archive", "Focus display for full workflow capture", "books.vertical",
             Section::displaySetups, "Medium", "current", kOn, kShown, Action::none, "fullSystemAudio"},
            {"ac_multi_quiet", "Silent workspace", "Focus display, no microphone", "speaker.slash",
             Section::displaySetups, "Low", "current", kOff, kShown, Action::none, "fullSystemAudio"},
            {"ac_multi_stealth", "Passive capture", "Main display, app audio, cursor and microphone off", "eye.slash",
             Section::displaySetups, "Medium", "main", kOff, kHidden, Action::none, "fullSystemAudio"},
        },
        mode);
  }
  list += RecordingPresetCatalog::windowCaptureProfiles(QStringLiteral("ac_window_profile"), QStringLiteral("window"),
                                                        mode, true);
  return list;
}

bool isUltraQuality(const QString& quality) {
  return quality.trimmed().compare(QLatin1String("Ultra"), Qt::CaseInsensitive) == 0;
}

// The store's question: a remembered identifier still names a preset of its engine.
class BuiltInRecordingSetupPresetCatalog final : public RecordingSetupPresetCatalog {
 public:
  bool isKnownID(const QString& presetID, bool appCore) const override {
    return RecordingPresetCatalog::containsPreset(
        presetID, appCore ? RecordingPresetEngine::appCore : RecordingPresetEngine::mobilityCore);
  }
};

}  // namespace

namespace RecordingPresetCatalog {

const QList<RecordingSetupPreset>& singleDisplayPresets(RecordingPresetEngine engine) {
  // Function statics: built once, thread-safe on first use.
  static const QList<RecordingSetupPreset> mobilityCore = buildMobilityCoreList(QStringLiteral("single"));
  static const QList<RecordingSetupPreset> appCore = buildAppCoreList(QStringLiteral("single"));
  return engine == RecordingPresetEngine::appCore ? appCore : mobilityCore;
}

const QList<RecordingSetupPreset>& multiDisplayPresets(RecordingPresetEngine engine) {
  static const QList<RecordingSetupPreset> mobilityCore = buildMobilityCoreList(QStringLiteral("multi"));
  static const QList<RecordingSetupPreset> appCore = buildAppCoreList(QStringLiteral("multi"));
  return engine == RecordingPresetEngine::appCore ? appCore : mobilityCore;
}

QList<RecordingSetupPreset> allPresets(RecordingPresetEngine engine) {
  return singleDisplayPresets(engine) + multiDisplayPresets(engine);
}

std::optional<RecordingSetupPreset> preset(const QString& id, RecordingPresetEngine engine) {
  for (const QList<RecordingSetupPreset>* list : {&singleDisplayPresets(engine), &multiDisplayPresets(engine)})
    for (const RecordingSetupPreset& candidate : *list)
      if (candidate.id == id) return candidate;
  return std::nullopt;
}

bool containsPreset(const std::optional<QString>& id, RecordingPresetEngine engine) {
  return id && preset(*id, engine).has_value();
}

QList<RecordingSetupPreset> webRecordingPresets(const QString& displayMode) {
  return presetsFromRows(
      {
          {"mc-web-recording-standard", "Web Recording", "Recording Browser, microphone on",
           "play.rectangle.on.rectangle", Section::displaySetups, "Medium", "webRecording", kOn, kShown, Action::none,
           nullptr},
          {"mc-web-recording-high", "Web Recording (High)", "Recording Browser, high quality, microphone on",
           "play.rectangle.on.rectangle", Section::displaySetups, "High", "webRecording", kOn, kShown, Action::none,
           nullptr},
          {"mc-web-recording-silent", "Web Recording (No Mic)", "Recording Browser, microphone off", "speaker.slash",
           Section::displaySetups, "Medium", "webRecording", kOff, kShown, Action::none, nullptr},
      },
      displayMode);
}

QList<RecordingSetupPreset> windowCaptureProfiles(const QString& idPrefix, const QString& target,
                                                  const QString& displayMode, bool perAppAudio) {
  return profilesFromTemplates(idPrefix, target, displayMode, Section::captureProfiles,
                               perAppAudio ? std::optional<QString>(QStringLiteral("perAppAudio")) : std::nullopt);
}

QList<RecordingSetupPreset> multiRegionCaptureProfiles(const QString& idPrefix, const QString& target,
                                                       const QString& displayMode) {
  return profilesFromTemplates(idPrefix, target, displayMode, Section::multiRegionCaptureProfiles, std::nullopt);
}

QList<RecordingSetupPreset> offeredPresets(RecordingPresetEngine engine, const AppSettings& settings, bool atLeast4K) {
  const QString currentMode = settings.displayMode();
  const QList<RecordingSetupPreset>& list =
      currentMode == QLatin1String("multi") ? multiDisplayPresets(engine) : singleDisplayPresets(engine);
  QList<RecordingSetupPreset> offered;
  for (const RecordingSetupPreset& candidate : list) {
    const QString mode = candidate.configuration.displayMode.value_or(currentMode);
    const QStringList allowed = RecordingTargetCatalog::allowedTargets(settings.recordingEngine(), mode,
                                                                       settings.appCoreAudioCaptureMode(), false);
    if (!allowed.contains(candidate.configuration.target)) continue;
    if (isUltraQuality(candidate.configuration.quality) && !atLeast4K) continue;
    offered.append(candidate);
  }
  return offered;
}

QList<RecordingSetupPreset> offeredPresets(RecordingPresetEngine engine, const AppSettings& settings) {
  return offeredPresets(engine, settings, connectedDisplayIsAtLeast4K());
}

QList<QPair<RecordingPresetSection, QList<RecordingSetupPreset>>> offeredPresetSections(RecordingPresetEngine engine,
                                                                                       const AppSettings& settings,
                                                                                       bool atLeast4K) {
  const QList<RecordingSetupPreset> offered = offeredPresets(engine, settings, atLeast4K);
  QList<QPair<RecordingPresetSection, QList<RecordingSetupPreset>>> sections;
  for (Section section : {Section::displaySetups, Section::windowCapture, Section::captureProfiles,
                          Section::multiRegionCaptureProfiles}) {
    QList<RecordingSetupPreset> members;
    for (const RecordingSetupPreset& candidate : offered)
      if (candidate.section == section) members.append(candidate);
    if (!members.isEmpty()) sections.append({section, members});
  }
  return sections;
}

QList<QPair<RecordingPresetSection, QList<RecordingSetupPreset>>> offeredPresetSections(RecordingPresetEngine engine,
                                                                                       const AppSettings& settings) {
  return offeredPresetSections(engine, settings, connectedDisplayIsAtLeast4K());
}

QString normalizedQuality(const QString& quality, bool atLeast4K) {
  const QString trimmed = quality.trimmed();
  for (const char* word : {"Ultra", "High", "Medium", "Low"}) {
    if (trimmed.compare(QLatin1String(word), Qt::CaseInsensitive) != 0) continue;
    if (QLatin1String(word) == QLatin1String("Ultra") && !atLeast4K) return QStringLiteral("High");
    return QString::fromLatin1(word);
  }
  return QStringLiteral("Medium");
}

QString normalizedQuality(const QString& quality) { return normalizedQuality(quality, connectedDisplayIsAtLeast4K()); }

}  // namespace RecordingPresetCatalog

void installRecordingSetupPresetCatalog() {
  static BuiltInRecordingSetupPresetCatalog catalogue;
  RecordingSetupPresetCatalog::install(&catalogue);
}
