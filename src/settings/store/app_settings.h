#pragma once

// AppSettings: every user preference, each persisted under its own user-defaults key on every
// write and announced by its group notification.
//
// Adding a key group (e.g. "Camera"):
//   1. settings_keys_camera.h: #define QUILLORA_SETTINGS_CAMERA(X) with one
//      X(property, Property, Kind, "UserDefaultsKey") per setting, in declaration order. Kind is
//      one of Bool, Int, Double, String, OptionalString, StringList, Data, OptionalDisplayID.
//      That alone gives SettingId::property and the typed accessors property() / setProperty().
//   2. settings_key_groups.h: include the header, add QUILLORA_SETTINGS_CAMERA(X) to
//      QUILLORA_ALL_SETTINGS and G(Camera) to QUILLORA_SETTING_GROUPS.
//   3. settings_keys_camera.cpp: define void describeCameraSettings(SettingDescriptorTable&)
//      (setting_descriptor.h) giving each setting its default, notifications, synchronise flag,
//      reacts-only-on-change flag, normaliser, loader and extra hook steps; and, through
//      addLoadStep, any step that runs before the reads (migrations), after them (fix-ups) or
//      after creation.
// A setting with no description is a plain key: default false / 0 / empty, posts nothing.
//
// Loading: the constructor runs load(): the beforeReads steps, then every setting's loader in
// declaration order (no hook runs and nothing is posted for a loaded value), then the
// afterReads steps (ordinary writes: hooks run and post), then the afterCreation steps.

#include "settings/store/setting_enums.h"
#include "settings/store/settings_key_groups.h"

#include <QObject>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>
#include <vector>

class NotificationCenter;
enum class SettingsTab : quint8;
class Scheduler;
class UserDefaults;
class SettingDescriptorTable;
struct SettingDescriptor;

enum class SettingId {
#define QUILLORA_SETTING_ID(name, Name, Kind, key) name,
  QUILLORA_ALL_SETTINGS(QUILLORA_SETTING_ID)
#undef QUILLORA_SETTING_ID
  count
};

enum class SettingKind { Bool, Int, Double, String, OptionalString, StringList, Data, OptionalDisplayID };

using QuilloraSettingType_Bool = bool;
using QuilloraSettingType_Int = int;
using QuilloraSettingType_Double = double;
using QuilloraSettingType_String = QString;
using QuilloraSettingType_OptionalString = std::optional<QString>;
using QuilloraSettingType_StringList = QStringList;
using QuilloraSettingType_Data = QByteArray;
using QuilloraSettingType_OptionalDisplayID = std::optional<quint32>;

// Which remembered preset identifier a write of a preset-controlled setting forgets.
enum class PresetRule {
  none,
  mobilityCore,         // lastMobilityCorePresetID, whatever the engine
  appCore,              // lastAppCorePresetID, whatever the engine
  currentEngine,        // the identifier of the engine "sc" or "appcore"; none for other engines
  mobilityCoreWhileSC,  // lastMobilityCorePresetID, only while the engine is "sc"
  appCoreWhileAppCore,  // lastAppCorePresetID, only while the engine is "appcore"
};

class AppSettings : public QObject {
  Q_OBJECT
 public:
  // Loads at once from `defaults` (see above); hooks post on `center`; work the store moves to
  // the main thread goes through `scheduler`.
  AppSettings(UserDefaults& defaults, NotificationCenter& center, Scheduler& scheduler,
              QObject* parent = nullptr);
  ~AppSettings() override;

  // The one instance, over the standard domain and the default centre, created (and loaded)
  // exactly once on first use, on the calling thread; never released.
  static AppSettings& shared();

#define QUILLORA_SETTING_ACCESSORS(name, Name, Kind, key)                                 \
  QuilloraSettingType_##Kind name() const { return read##Kind(SettingId::name); }        \
  void set##Name(const QuilloraSettingType_##Kind& value) { write##Kind(SettingId::name, value); }
  QUILLORA_ALL_SETTINGS(QUILLORA_SETTING_ACCESSORS)
#undef QUILLORA_SETTING_ACCESSORS

  // Typed access to the enumerated settings (setting_enums.h): uiThemeCase(), setUiTheme(case).
#define QUILLORA_ENUM_SETTING_ACCESSORS(name, Name, Enumeration)                     \
  Enumeration name##Case() const { return caseNamedOrFirst<Enumeration>(name()); }   \
  void set##Name(Enumeration value) { set##Name(caseName(value)); }
  QUILLORA_ENUM_SETTINGS(QUILLORA_ENUM_SETTING_ACCESSORS)
#undef QUILLORA_ENUM_SETTING_ACCESSORS

  // Guard flags: set by an operation that writes several settings so that their hooks leave out
  // their own reactions; the operation clears its flag before it returns.
  bool isApplyingEssentialAccentOverride = false;
  bool isApplyingColorVisionRestriction = false;
  bool isApplyingRecordingEngineChange = false;
  bool isApplyingPreset = false;
  // A start's own answer (Full System Audio instead of a Per-App Audio that is not ready): what
  // that start records, chosen before it records, so no refusal of a change under it.
  bool isApplyingStartsOwnAudioChoice = false;

  // The target last used with each engine; persisted only by the engine and target rules.
  QString lastMobilityCoreRecordingTarget() const { return m_lastMobilityCoreRecordingTarget; }
  QString lastAppCoreRecordingTarget() const { return m_lastAppCoreRecordingTarget; }
  void setLastMobilityCoreRecordingTarget(const QString& target) { m_lastMobilityCoreRecordingTarget = target; }
  void setLastAppCoreRecordingTarget(const QString& target) { m_lastAppCoreRecordingTarget = target; }

  // Access by identifier, for presets, reset, import and the probe. setValue converts the value
  // to the setting's kind and runs the full write; false (nothing written) when it cannot.
  QVariant value(SettingId id) const;
  bool setValue(SettingId id, const QVariant& value);
  static QString keyOf(SettingId id);
  static QString nameOf(SettingId id);
  static SettingKind kindOf(SettingId id);
  // By property name ("recordingEngine") or user-defaults key ("RecordingEngine").
  static std::optional<SettingId> settingNamed(const QString& propertyOrKey);

  // What loading gives the setting from `store`: its loader, else the stored value of its kind,
  // else its default, in the kind's own form. A loader may write its correction into `store`.
  QVariant loadedValue(SettingId id, UserDefaults& store);

  // After a preferences import wrote into the store: every preference is read again with the
  // defaults, limits and migrations of loading and assigned through its change handling, and the
  // settings then announce one change as a whole (settings_reload.cpp). Settings outside the two
  // groups and the fixed steps are read again only when their key is in `importedKeys`.
  // Main thread.
  void reloadFromUserDefaults(const QStringList& importedKeys = {});
  // The interface group, each value assigned whether or not it changed.
  void reloadInterfacePreferences(UserDefaults& store);
  // The capture group under isApplyingPreset, each value assigned only when it changed; then the
  // target correction and the output folders' access from the stored bookmarks.
  void reloadCapturePreferences(UserDefaults& store);

  // The tab the settings window opens on when no tab is asked for: the remembered one when
  // the window is being created, the Settings Sections launcher is not on screen and
  // restoreLastSettingsTabOnOpen is on (About comes back as Support); else screenshots.
  SettingsTab restoredSettingsTab(bool windowIsBeingCreated, bool sectionsLauncherNotVisible) const;

  // The floating toolkit's size as it last measured itself; in memory only, zero at launch.
  QSizeF floatingToolkitMeasuredSize() const { return m_floatingToolkitMeasuredSize; }
  // Called by the toolkit whenever it measures itself. Sizes of 1 or less on either side are
  // ignored; a change of more than 0.5 on either side is taken on a later turn of the main
  // queue (if it still differs then). Nothing is stored or posted; observers see the change.
  void updateFloatingToolkitMeasuredSize(double width, double height);

  // Engine and target rules.
  void handleRecordingEngineChange(const QString& previousEngine);
  void adjustRecordingTargetAfterInit();
  bool isAllDisplaysRecordingMode() const;
  bool isMicrophoneEnabledForCurrentEngine() const;
  // AppCore with per-application audio routing; with the window target as well for the second.
  bool isAppCoreOptionActive() const;
  bool isAppCoreWindowTargetAllowed() const;
  // Allowed targets of the current engine, display mode and AppCore audio mode.
  QStringList allowedRecordingTargets(bool admitWebTarget) const;
  // The same with the web target admitted exactly when web recording networking is on.
  QStringList allowedTargetsForSettings() const;
  QString normalizedRecordingTarget(const QString& target) const;

  // For the key groups' hooks and load steps.
  UserDefaults& defaults() { return m_defaults; }
  Scheduler& scheduler() { return m_scheduler; }
  void post(const QString& name, const QVariantMap& userInfo = {});
  void applyPresetRule(PresetRule rule);
  void recordingEngineWriteHook(const QString& previousEngine);
  void recordingTargetWriteHook(const QString& previousTarget);
  void displayModeTargetAdjustment();
  void appCoreAudioModeTargetAdjustment();
  void webRecordingNetworkTargetRecheck();
  void reportEngineChangeBlocked();

  // What a recording that runs or is on its way has fixed (recording_change_refusals.cpp): the
  // engine (also while the CameraCore window is open), the display mode, the target, AppCore's
  // audio mode and capture shape, and the cameras while it starts. Every door asks before a
  // change is taken; an import asks per key, before anything is stored.
  enum class HeldSetting : quint8 { engine, displayMode, audioMode, target, camera };
  struct ChangeRefusal {
    HeldSetting kind;
    QString reason;  // "cannot change while a recording is running or starting"
  };
  // Why `id` may not take `value` now; none when it may (or when it already has that value).
  std::optional<ChangeRefusal> changeRefusedNow(SettingId id, const QVariant& value);
  // Tells the user: one alert for all the refusals of one turn of the main queue, in the words of
  // the weightiest (the engine's for the engine and the cameras, then the display mode's, the
  // audio mode's, the target's).
  void sayChangeRefused(HeldSetting kind);
  // A recording that runs or is on its way records the target it started with: another one
  // chosen now (by any door) is refused with an alert. The rules' own corrections of a target
  // the engine, display mode or audio mode no longer allows are not refused.
  bool refusesRecordingTargetChange(const QString& target);
  // The write door's refusal of what a recording holds (AppCore's capture shape and audio mode,
  // the display mode): true, with the refusal logged and said, when `value` may not be taken now.
  bool refusesChangeNow(SettingId id, const QString& value);

 signals:
  // Just before any setting changes; then the setting with the value about to be stored.
  void objectWillChange();
  void settingWillChange(SettingId id, const QVariant& newValue);
  // After the write (hook included) returned.
  void settingChanged(SettingId id);
  // The in-memory measured toolkit size changed.
  void floatingToolkitMeasuredSizeChanged(QSizeF size);

 private:
  bool readBool(SettingId id) const;
  int readInt(SettingId id) const;
  double readDouble(SettingId id) const;
  QString readString(SettingId id) const;
  std::optional<QString> readOptionalString(SettingId id) const;
  QStringList readStringList(SettingId id) const;
  QByteArray readData(SettingId id) const;
  std::optional<quint32> readOptionalDisplayID(SettingId id) const;
  void writeBool(SettingId id, bool value);
  void writeInt(SettingId id, int value);
  void writeDouble(SettingId id, double value);
  void writeString(SettingId id, const QString& value);
  void writeOptionalString(SettingId id, const std::optional<QString>& value);
  void writeStringList(SettingId id, const QStringList& value);
  void writeData(SettingId id, const QByteArray& value);
  void writeOptionalDisplayID(SettingId id, const std::optional<quint32>& value);

  void write(SettingId id, const QVariant& value);
  void runWriteHook(const SettingDescriptor& descriptor, const QVariant& previous);
  void persist(const SettingDescriptor& descriptor);
  void load();

  UserDefaults& m_defaults;
  NotificationCenter& m_center;
  Scheduler& m_scheduler;
  std::vector<QVariant> m_values;
  QString m_lastMobilityCoreRecordingTarget;
  QString m_lastAppCoreRecordingTarget;
  unsigned m_refusalsToSay = 0;  // the refusals of this turn, one bit per HeldSetting
  QSizeF m_floatingToolkitMeasuredSize{0, 0};
};
