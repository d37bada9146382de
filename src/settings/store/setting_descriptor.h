#pragma once

// How a key group describes its settings to the store (see app_settings.h). Included by the
// settings_keys_*.cpp files and app_settings.cpp only.

#include "settings/store/app_settings.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <vector>

class UserDefaults;

// Write hook of a published setting, in this order: (normalise: when `normalizer` gives another
// value, write that instead and stop) → write the key, or remove it for an absent optional →
// synchronise → afterPersist → preset rule → post `notifications` in order. `hook` replaces all
// of it. The hook runs on every write unless reactsOnlyOnChange and the value is unchanged; such
// a setting normalises the written value before anything else, so that it compares (and its
// hooks and observers see) the value it will keep.
struct SettingDescriptor {
  using Normalizer = QVariant (*)(const QVariant& value);
  using DerivedDefault = QVariant (*)(const AppSettings& settings);
  // Returns the loaded value (an invalid QVariant: absent); may write corrections back itself.
  using Loader = QVariant (*)(AppSettings& settings, UserDefaults& defaults);
  using Hook = void (*)(AppSettings& settings, const QVariant& previous);
  using WillStore = void (*)(AppSettings& settings, const QVariant& newValue);
  // True when the value may not be written now (the refusal says why itself).
  using Refuses = bool (*)(AppSettings& settings, const QVariant& newValue);

  SettingId id = SettingId::count;
  QString name;
  QString key;
  SettingKind kind = SettingKind::Bool;

  QVariant defaultValue;
  DerivedDefault derivedDefault = nullptr;  // a default that depends on settings loaded earlier
  Loader loader = nullptr;                  // else: the stored value of the right kind, else the default
  Normalizer normalizer = nullptr;          // must map its own results to themselves
  WillStore willStore = nullptr;            // runs before the new value is stored
  Refuses refuses = nullptr;                // asked first: a refused write changes nothing
  Hook afterPersist = nullptr;
  Hook hook = nullptr;
  QStringList notifications;
  bool synchronize = false;
  bool reactsOnlyOnChange = false;
  bool emptyMeansAbsent = false;  // optional strings: "" removes the key and loads as absent
  PresetRule presetRule = PresetRule::none;

  SettingDescriptor& defaults(const QVariant& value) { defaultValue = value; return *this; }
  SettingDescriptor& defaultFrom(DerivedDefault fn) { derivedDefault = fn; return *this; }
  SettingDescriptor& loadWith(Loader fn) { loader = fn; return *this; }
  SettingDescriptor& normalizeWith(Normalizer fn) { normalizer = fn; return *this; }
  SettingDescriptor& beforeStore(WillStore fn) { willStore = fn; return *this; }
  SettingDescriptor& refusesWhen(Refuses fn) { refuses = fn; return *this; }
  SettingDescriptor& thenRun(Hook fn) { afterPersist = fn; return *this; }
  SettingDescriptor& hookWith(Hook fn) { hook = fn; return *this; }
  SettingDescriptor& posts(const QString& notification) { notifications.append(notification); return *this; }
  SettingDescriptor& synchronizes() { synchronize = true; return *this; }
  SettingDescriptor& reactsOnlyToChange() { reactsOnlyOnChange = true; return *this; }
  SettingDescriptor& emptyIsAbsent() { emptyMeansAbsent = true; return *this; }
  SettingDescriptor& forgetsPreset(PresetRule rule) { presetRule = rule; return *this; }

  // The value a setting of this kind has when nothing is known: false, 0, "", absent, ...
  QVariant effectiveDefault(const AppSettings& settings) const {
    return derivedDefault ? derivedDefault(settings) : defaultValue;
  }
};

enum class LoadStage { beforeReads, afterReads, afterCreation };

// Places of the steps after the reads, so that groups written apart run in the intended order.
namespace LoadOrder {
constexpr int presetSelectionCleanup = 100;
constexpr int recordingTargetCorrection = 200;
constexpr int colourFixups = 300;
constexpr int legacyKeyMirrors = 400;
}  // namespace LoadOrder

class SettingDescriptorTable {
 public:
  struct LoadStep {
    LoadStage stage;
    int order;
    void (*run)(AppSettings& settings);
  };

  SettingDescriptor& operator[](SettingId id) { return m_descriptors[std::size_t(id)]; }
  const SettingDescriptor& operator[](SettingId id) const { return m_descriptors[std::size_t(id)]; }
  // Steps of one stage run by ascending order, then in the order added.
  void addLoadStep(LoadStage stage, int order, void (*run)(AppSettings& settings)) {
    m_steps.push_back({stage, order, run});
  }
  const std::vector<LoadStep>& loadSteps() const { return m_steps; }

 private:
  std::array<SettingDescriptor, std::size_t(SettingId::count)> m_descriptors;
  std::vector<LoadStep> m_steps;
};

// The one table of every setting, built on first use.
const SettingDescriptorTable& settingDescriptors();

// Conversions every group may use: a QVariant of any form to the setting kind's own
// representation (invalid for an absent optional); ok false when it does not convert.
QVariant coerceSettingValue(SettingKind kind, const QVariant& value, bool* ok);
// The stored value of `key` read as `kind`, or invalid when absent or of another type.
QVariant readStoredSetting(const UserDefaults& defaults, const QString& key, SettingKind kind);

// Hook step of the folder-path settings: when the path is absent or empty, the folder's stored
// access grant goes too. `clearThroughOwner` asks the component that owns the grant and returns
// false when that component is not in the process; the grant's keys are then cleared here, so
// that a grant never outlives its path.
// clearThroughOwner for a grant owned by a ServiceSlot interface: calls `clear` on the installed
// instance, if any.
template <class Owner, void (Owner::*clear)()>
bool clearGrantThrough() {
  Owner* owner = Owner::installed();
  if (owner) (owner->*clear)();
  return owner != nullptr;
}

void clearFolderGrantWhenPathCleared(AppSettings& settings, SettingId pathSetting, bool (*clearThroughOwner)(),
                                     const QString& bookmarkKey, const QString& rePickNoticeKey = {});
