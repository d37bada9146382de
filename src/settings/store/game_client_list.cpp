#include "settings/store/game_client_list.h"

#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/uuid.h"
#include "settings/store/app_settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace {

const QString kKey = QStringLiteral("UserRecognizedGameClients");
const QString kOlderBundleIDsKey = QStringLiteral("UserRecognizedGameBundleIDs");

QString roleName(UserRecognizedGameClientRole role) {
  return role == UserRecognizedGameClientRole::launcher ? QStringLiteral("launcher") : QStringLiteral("gameWindow");
}

// An optional text member: absent or null gives none; any other non-text value is an error.
bool readOptionalText(const QJsonObject& object, const QString& name, std::optional<QString>& out) {
  const QJsonValue value = object.value(name);
  if (value.isUndefined() || value.isNull()) return true;
  if (!value.isString()) return false;
  out = value.toString();
  return true;
}

std::optional<UserRecognizedGameClientEntry> decodeEntry(const QJsonValue& element, QString* problem) {
  if (!element.isObject()) {
    *problem = QStringLiteral("not an object");
    return std::nullopt;
  }
  const QJsonObject o = element.toObject();
  UserRecognizedGameClientEntry entry;
  const QUuid uuid = QUuid::fromString(o.value(QStringLiteral("id")).toString());
  if (uuid.isNull()) {
    *problem = QStringLiteral("no valid id");
    return std::nullopt;
  }
  entry.id = uuid.toString(QUuid::WithoutBraces).toUpper();
  if (!o.value(QStringLiteral("ownerName")).isString()) {
    *problem = QStringLiteral("no ownerName");
    return std::nullopt;
  }
  entry.ownerName = o.value(QStringLiteral("ownerName")).toString().trimmed();
  const QJsonValue children = o.value(QStringLiteral("enableChildProcesses"));
  if (children.isUndefined() || children.isNull()) {
    entry.enableChildProcesses = true;
  } else if (children.isBool()) {
    entry.enableChildProcesses = children.toBool();
  } else {
    *problem = QStringLiteral("enableChildProcesses is not true or false");
    return std::nullopt;
  }
  const QJsonValue role = o.value(QStringLiteral("role"));
  if (role.isUndefined() || role.isNull() || role.toString() == QLatin1String("launcher")) {
    entry.role = UserRecognizedGameClientRole::launcher;
  } else if (role.toString() == QLatin1String("gameWindow")) {
    entry.role = UserRecognizedGameClientRole::gameWindow;
  } else {
    *problem = QStringLiteral("unknown role");
    return std::nullopt;
  }
  if (!readOptionalText(o, QStringLiteral("bundleID"), entry.bundleID) ||
      !readOptionalText(o, QStringLiteral("label"), entry.label)) {
    *problem = QStringLiteral("bundleID or label is not text");
    return std::nullopt;
  }
  if (entry.bundleID) {
    entry.bundleID = entry.bundleID->trimmed();
    if (entry.bundleID->isEmpty()) entry.bundleID.reset();
  }
  return entry;
}

UserRecognizedGameClientEntry makeLauncher(const QString& bundleID) {
  return {Uuid::make(), bundleID, QString(), std::nullopt, true, UserRecognizedGameClientRole::launcher};
}

}  // namespace

QByteArray UserRecognizedGameClientEntry::encodeAll(const QList<UserRecognizedGameClientEntry>& entries) {
  QJsonArray array;
  for (const auto& e : entries) {
    QJsonObject o{{QStringLiteral("id"), e.id},
                  {QStringLiteral("ownerName"), e.ownerName},
                  {QStringLiteral("enableChildProcesses"), e.enableChildProcesses},
                  {QStringLiteral("role"), roleName(e.role)}};
    if (e.bundleID) o.insert(QStringLiteral("bundleID"), *e.bundleID);
    if (e.label) o.insert(QStringLiteral("label"), *e.label);
    array.append(o);
  }
  return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QList<UserRecognizedGameClientEntry> UserRecognizedGameClientEntry::decodeAll(const QByteArray& data) {
  QList<UserRecognizedGameClientEntry> entries;
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
  if (error.error != QJsonParseError::NoError || !doc.isArray()) {
    qlog(QStringLiteral("⚠️ UserRecognizedGameClients: stored list is not a JSON array; left in place until the list changes"));
    return entries;
  }
  const QJsonArray array = doc.array();
  for (int i = 0; i < array.size(); ++i) {
    QString problem;
    if (auto entry = decodeEntry(array.at(i), &problem)) {
      entries.append(*entry);
      continue;
    }
    qlog(QStringLiteral("⚠️ UserRecognizedGameClients: skipped stored entry %1 (%2)").arg(i).arg(problem));
  }
  return entries;
}

QList<UserRecognizedGameClientEntry> UserRecognizedGameClientEntry::loadAll(UserDefaults& defaults) {
  if (const auto data = defaults.dataValue(kKey)) return decodeAll(*data);
  if (defaults.hasStoredValue(kKey)) return {};  // something else is stored there: never migrate over it
  const std::optional<QStringList> older = defaults.stringArrayValue(kOlderBundleIDsKey);
  if (!older || older->isEmpty()) return {};
  // Every identifier becomes a launcher, a blank one too (it then matches no window).
  QList<UserRecognizedGameClientEntry> entries;
  for (const QString& raw : *older) {
    UserRecognizedGameClientEntry entry = makeLauncher(raw.trimmed());
    if (entry.bundleID->isEmpty()) entry.bundleID.reset();
    entries.append(entry);
  }
  saveAll(defaults, entries);
  defaults.remove(kOlderBundleIDsKey);
  qlog(QStringLiteral("🎮 Migrated %1 legacy UserRecognizedGameBundleIDs to UserRecognizedGameClients").arg(entries.size()));
  return entries;
}

QString UserRecognizedGameClientEntry::displayName() const {
  if (label && !label->isEmpty()) return *label;
  if (!ownerName.isEmpty()) return ownerName;
  if (bundleID) return *bundleID;
  return QStringLiteral("Game client");
}

QSet<QString> UserRecognizedGameClientEntry::bundleIDSet(const QList<UserRecognizedGameClientEntry>& entries) {
  QSet<QString> ids;
  for (const auto& e : entries)
    if (e.bundleID && !e.bundleID->isEmpty()) ids.insert(*e.bundleID);
  return ids;
}

void UserRecognizedGameClientEntry::saveAll(UserDefaults& defaults, const QList<UserRecognizedGameClientEntry>& entries) {
  defaults.set(kKey, encodeAll(entries));
}

QList<UserRecognizedGameClientEntry> userRecognizedGameClients(const AppSettings& settings) {
  return UserRecognizedGameClientEntry::decodeAll(settings.userRecognizedGameClients());
}

void setUserRecognizedGameClients(AppSettings& settings, const QList<UserRecognizedGameClientEntry>& entries) {
  settings.setUserRecognizedGameClients(UserRecognizedGameClientEntry::encodeAll(entries));
}

void addUserRecognizedGameLauncher(AppSettings& settings, const QString& bundleID) {
  const QString trimmed = bundleID.trimmed();
  if (trimmed.isEmpty()) return;
  QList<UserRecognizedGameClientEntry> entries = userRecognizedGameClients(settings);
  for (const auto& e : entries)
    if (e.bundleID == trimmed) return;
  entries.append(makeLauncher(trimmed));
  setUserRecognizedGameClients(settings, entries);
}

void addUserRecognizedGameClient(AppSettings& settings, const std::optional<QString>& bundleID,
                                 const QString& ownerName, const std::optional<QString>& label) {
  const QString owner = ownerName.trimmed();
  std::optional<QString> bundle = bundleID ? std::optional<QString>(bundleID->trimmed()) : std::nullopt;
  if (bundle && bundle->isEmpty()) bundle.reset();
  if (owner.isEmpty() && !bundle) return;
  QList<UserRecognizedGameClientEntry> entries = userRecognizedGameClients(settings);
  for (const auto& e : entries)
    if (e.role == UserRecognizedGameClientRole::gameWindow && e.ownerName.compare(owner, Qt::CaseInsensitive) == 0 &&
        e.bundleID == bundle)
      return;
  entries.append({Uuid::make(), bundle, owner, label, false, UserRecognizedGameClientRole::gameWindow});
  setUserRecognizedGameClients(settings, entries);
}

void removeUserRecognizedGameClient(AppSettings& settings, const QString& id) {
  QList<UserRecognizedGameClientEntry> entries = userRecognizedGameClients(settings);
  entries.removeIf([&](const UserRecognizedGameClientEntry& e) { return e.id.compare(id, Qt::CaseInsensitive) == 0; });
  setUserRecognizedGameClients(settings, entries);
}
