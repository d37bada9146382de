#include "settings/store/app_settings.h"

#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"
#include "settings/store/setting_descriptor.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#define QUILLORA_DECLARE_GROUP(Group) void describe##Group##Settings(SettingDescriptorTable& table);
QUILLORA_SETTING_GROUPS(QUILLORA_DECLARE_GROUP)
#undef QUILLORA_DECLARE_GROUP

const SettingDescriptorTable& settingDescriptors() {
  static const SettingDescriptorTable table = [] {
    SettingDescriptorTable t;
#define QUILLORA_DECLARE_SETTING(prop, Prop, Kind, keyText) \
  t[SettingId::prop].id = SettingId::prop;                  \
  t[SettingId::prop].name = QStringLiteral(#prop);          \
  t[SettingId::prop].key = QStringLiteral(keyText);         \
  t[SettingId::prop].kind = SettingKind::Kind;
    QUILLORA_ALL_SETTINGS(QUILLORA_DECLARE_SETTING)
#undef QUILLORA_DECLARE_SETTING
#define QUILLORA_DESCRIBE_GROUP(Group) describe##Group##Settings(t);
    QUILLORA_SETTING_GROUPS(QUILLORA_DESCRIBE_GROUP)
#undef QUILLORA_DESCRIBE_GROUP
    return t;
  }();
  return table;
}

namespace {

const SettingDescriptor& descriptorOf(SettingId id) { return settingDescriptors()[id]; }

std::optional<bool> parseBool(const QVariant& value) {
  if (value.typeId() == QMetaType::Bool) return value.toBool();
  if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("yes") || text == QLatin1String("1")) return true;
    if (text == QLatin1String("false") || text == QLatin1String("no") || text == QLatin1String("0")) return false;
    return std::nullopt;
  }
  bool ok = false;
  const qlonglong number = value.toLongLong(&ok);
  if (ok && (number == 0 || number == 1)) return number == 1;
  return std::nullopt;
}

QVariant kindDefault(SettingKind kind) {
  switch (kind) {
    case SettingKind::Bool: return false;
    case SettingKind::Int: return 0;
    case SettingKind::Double: return 0.0;
    case SettingKind::String: return QString();
    case SettingKind::StringList: return QStringList();
    case SettingKind::Data: return QByteArray();
    case SettingKind::OptionalString:
    case SettingKind::OptionalDisplayID: return {};
  }
  return {};
}

}  // namespace

QVariant coerceSettingValue(SettingKind kind, const QVariant& value, bool* ok) {
  *ok = true;
  switch (kind) {
    case SettingKind::Bool:
      if (auto b = parseBool(value)) return *b;
      break;
    case SettingKind::Int: {
      bool converted = false;
      const qlonglong number = value.toLongLong(&converted);
      if (converted && number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max())
        return int(number);
      break;
    }
    case SettingKind::Double: {
      bool converted = false;
      const double number = value.toDouble(&converted);
      if (converted) return number;
      break;
    }
    case SettingKind::String:
      if (value.canConvert<QString>() && value.isValid()) return value.toString();
      break;
    case SettingKind::OptionalString:
      if (!value.isValid() || value.isNull()) return {};
      if (value.canConvert<QString>()) return value.toString();
      break;
    case SettingKind::StringList:
      if (value.canConvert<QStringList>()) return value.toStringList();
      break;
    case SettingKind::Data:
      if (value.canConvert<QByteArray>()) return value.toByteArray();
      break;
    case SettingKind::OptionalDisplayID: {
      if (!value.isValid() || value.isNull()) return {};
      bool converted = false;
      const qlonglong number = value.toLongLong(&converted);
      if (converted && number >= 0 && number <= qlonglong(std::numeric_limits<quint32>::max()))
        return qlonglong(number);
      break;
    }
  }
  *ok = false;
  return {};
}

QVariant readStoredSetting(const UserDefaults& defaults, const QString& key, SettingKind kind) {
  switch (kind) {
    case SettingKind::Bool:
      if (auto v = defaults.boolValue(key)) return *v;
      break;
    case SettingKind::Int:
      if (auto v = defaults.integerValue(key); v && *v >= std::numeric_limits<int>::min() &&
                                               *v <= std::numeric_limits<int>::max())
        return int(*v);
      break;
    case SettingKind::Double:
      if (auto v = defaults.doubleValue(key)) return *v;
      break;
    case SettingKind::String:
    case SettingKind::OptionalString:
      if (auto v = defaults.stringValue(key)) return *v;
      break;
    case SettingKind::StringList:
      if (auto v = defaults.stringArrayValue(key)) return *v;
      break;
    case SettingKind::Data:
      if (auto v = defaults.dataValue(key)) return *v;
      break;
    case SettingKind::OptionalDisplayID:
      if (auto v = defaults.integerValue(key); v && *v >= 0 && *v <= qint64(std::numeric_limits<quint32>::max()))
        return qlonglong(*v);
      break;
  }
  return {};
}

void clearFolderGrantWhenPathCleared(AppSettings& settings, SettingId pathSetting, bool (*clearThroughOwner)(),
                                     const QString& bookmarkKey, const QString& rePickNoticeKey) {
  const QVariant path = settings.value(pathSetting);
  if (path.isValid() && !path.toString().isEmpty()) return;
  if (clearThroughOwner()) return;
  settings.defaults().remove(bookmarkKey);
  if (!rePickNoticeKey.isEmpty()) settings.defaults().set(rePickNoticeKey, false);
}

AppSettings::AppSettings(UserDefaults& defaults, NotificationCenter& center, Scheduler& scheduler,
                         QObject* parent)
    : QObject(parent), m_defaults(defaults), m_center(center), m_scheduler(scheduler) {
  m_values.resize(std::size_t(SettingId::count));
  for (std::size_t i = 0; i < m_values.size(); ++i) m_values[i] = kindDefault(descriptorOf(SettingId(i)).kind);
  load();
}

AppSettings::~AppSettings() = default;

AppSettings& AppSettings::shared() {
  // A function-local static is created exactly once even when two threads ask at once.
  static AppSettings* instance =
      new AppSettings(UserDefaults::standard(), NotificationCenter::defaultCenter(), Scheduler::main());
  return *instance;
}

void AppSettings::load() {
  const auto& table = settingDescriptors();
  auto runStage = [&](LoadStage stage) {
    std::vector<SettingDescriptorTable::LoadStep> steps;
    for (const auto& step : table.loadSteps())
      if (step.stage == stage) steps.push_back(step);
    std::stable_sort(steps.begin(), steps.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
    for (const auto& step : steps) step.run(*this);
  };

  runStage(LoadStage::beforeReads);
  // Loaded values go straight into the fields: no hook runs and nothing is posted.
  for (std::size_t i = 0; i < m_values.size(); ++i) m_values[i] = loadedValue(SettingId(i), m_defaults);
  runStage(LoadStage::afterReads);
  runStage(LoadStage::afterCreation);
}

QVariant AppSettings::loadedValue(SettingId id, UserDefaults& store) {
  const SettingDescriptor& d = descriptorOf(id);
  QVariant loaded = d.loader ? d.loader(*this, store) : readStoredSetting(store, d.key, d.kind);
  if (d.emptyMeansAbsent && loaded.typeId() == QMetaType::QString && loaded.toString().isEmpty()) loaded = {};
  const bool optional = d.kind == SettingKind::OptionalString || d.kind == SettingKind::OptionalDisplayID;
  if (!loaded.isValid() && !optional) loaded = d.effectiveDefault(*this);
  bool ok = false;
  QVariant value = coerceSettingValue(d.kind, loaded, &ok);
  return ok ? value : kindDefault(d.kind);
}

QVariant AppSettings::value(SettingId id) const { return m_values[std::size_t(id)]; }

bool AppSettings::setValue(SettingId id, const QVariant& value) {
  bool ok = false;
  const QVariant converted = coerceSettingValue(kindOf(id), value, &ok);
  if (!ok) return false;
  write(id, converted);
  return true;
}

QString AppSettings::keyOf(SettingId id) { return descriptorOf(id).key; }
QString AppSettings::nameOf(SettingId id) { return descriptorOf(id).name; }
SettingKind AppSettings::kindOf(SettingId id) { return descriptorOf(id).kind; }

std::optional<SettingId> AppSettings::settingNamed(const QString& propertyOrKey) {
  static const QHash<QString, SettingId> index = [] {
    QHash<QString, SettingId> h;
    for (int i = 0; i < int(SettingId::count); ++i) {
      const auto& d = descriptorOf(SettingId(i));
      h.insert(d.name, d.id);
      h.insert(d.key, d.id);
    }
    return h;
  }();
  const auto it = index.constFind(propertyOrKey);
  if (it == index.constEnd()) return std::nullopt;
  return *it;
}

void AppSettings::post(const QString& name, const QVariantMap& userInfo) { m_center.post(name, {}, userInfo); }

void AppSettings::write(SettingId id, const QVariant& written) {
  const SettingDescriptor& d = descriptorOf(id);
  // A setting that reacts only to a change compares what it will keep: an older or unknown name
  // is brought to the value it stands for before anything sees it, so that writing "aurora" over
  // "folio" changes nothing and the hooks get the true previous value. Other normalised
  // settings store the written value and then write the normalised one (two announcements).
  const bool normaliseFirst = d.normalizer && !d.hook && d.reactsOnlyOnChange;
  const QVariant value = normaliseFirst ? d.normalizer(written) : written;
  // Refused: nothing is stored, hooked or announced as about to change; views that showed the
  // choice read the setting again.
  if (d.refuses && d.refuses(*this, value)) {
    emit settingChanged(id);
    return;
  }
  if (d.willStore) d.willStore(*this, value);
  emit objectWillChange();
  emit settingWillChange(id, value);
  QVariant previous = std::exchange(m_values[std::size_t(id)], value);
  runWriteHook(d, previous);
  emit settingChanged(id);
}

void AppSettings::runWriteHook(const SettingDescriptor& d, const QVariant& previous) {
  if (d.hook) {
    d.hook(*this, previous);
    return;
  }
  const QVariant current = m_values[std::size_t(d.id)];
  if (d.reactsOnlyOnChange && previous == current) return;
  if (d.normalizer) {
    const QVariant normal = d.normalizer(current);
    if (normal != current) {
      write(d.id, normal);
      return;
    }
  }
  persist(d);
  if (d.synchronize) m_defaults.synchronize();
  if (d.afterPersist) d.afterPersist(*this, previous);
  applyPresetRule(d.presetRule);
  for (const QString& name : d.notifications) post(name);
}

void AppSettings::persist(const SettingDescriptor& d) {
  const QVariant& v = m_values[std::size_t(d.id)];
  const bool absent = !v.isValid() || (d.emptyMeansAbsent && v.toString().isEmpty());
  if ((d.kind == SettingKind::OptionalString || d.kind == SettingKind::OptionalDisplayID) && absent) {
    m_defaults.remove(d.key);
    return;
  }
  if (d.kind == SettingKind::Int || d.kind == SettingKind::OptionalDisplayID) {
    m_defaults.set(d.key, v.toLongLong());
    return;
  }
  m_defaults.set(d.key, v);
}

void AppSettings::applyPresetRule(PresetRule rule) {
  if (rule == PresetRule::none || isApplyingPreset) return;
  const QString engine = recordingEngine();
  bool mobility = false;
  bool app = false;
  switch (rule) {
    case PresetRule::none: break;
    case PresetRule::mobilityCore: mobility = true; break;
    case PresetRule::appCore: app = true; break;
    case PresetRule::currentEngine:
      mobility = engine == QLatin1String("sc");
      app = engine == QLatin1String("appcore");
      break;
    case PresetRule::mobilityCoreWhileSC: mobility = engine == QLatin1String("sc"); break;
    case PresetRule::appCoreWhileAppCore: app = engine == QLatin1String("appcore"); break;
  }
  if (mobility && lastMobilityCorePresetID()) setLastMobilityCorePresetID(std::nullopt);
  if (app && lastAppCorePresetID()) setLastAppCorePresetID(std::nullopt);
}

// Typed access: the stored QVariant always has the kind's own representation.
bool AppSettings::readBool(SettingId id) const { return m_values[std::size_t(id)].toBool(); }
int AppSettings::readInt(SettingId id) const { return m_values[std::size_t(id)].toInt(); }
double AppSettings::readDouble(SettingId id) const { return m_values[std::size_t(id)].toDouble(); }
QString AppSettings::readString(SettingId id) const { return m_values[std::size_t(id)].toString(); }
std::optional<QString> AppSettings::readOptionalString(SettingId id) const {
  const QVariant& v = m_values[std::size_t(id)];
  if (!v.isValid()) return std::nullopt;
  return v.toString();
}
QStringList AppSettings::readStringList(SettingId id) const { return m_values[std::size_t(id)].toStringList(); }
QByteArray AppSettings::readData(SettingId id) const { return m_values[std::size_t(id)].toByteArray(); }
std::optional<quint32> AppSettings::readOptionalDisplayID(SettingId id) const {
  const QVariant& v = m_values[std::size_t(id)];
  if (!v.isValid()) return std::nullopt;
  return quint32(v.toLongLong());
}

void AppSettings::writeBool(SettingId id, bool value) { write(id, value); }
void AppSettings::writeInt(SettingId id, int value) { write(id, value); }
void AppSettings::writeDouble(SettingId id, double value) { write(id, value); }
void AppSettings::writeString(SettingId id, const QString& value) { write(id, value); }
void AppSettings::writeOptionalString(SettingId id, const std::optional<QString>& value) {
  write(id, value ? QVariant(*value) : QVariant());
}
void AppSettings::writeStringList(SettingId id, const QStringList& value) { write(id, value); }
void AppSettings::writeData(SettingId id, const QByteArray& value) { write(id, value); }
void AppSettings::writeOptionalDisplayID(SettingId id, const std::optional<quint32>& value) {
  write(id, value ? QVariant(qlonglong(*value)) : QVariant());
}
