#include "capture/screencapture-tool/recording_keys.h"

#include "hotkeys/hotkey_config.h"
#include "platform/foundation/user_defaults.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QJsonDocument>
#include <QJsonObject>

namespace RecordingKeys {

std::vector<RecordingKey> fromSettings() {
  std::vector<RecordingKey> keys;
  const std::optional<QVariant> stored = UserDefaults::peekStandardValue(QStringLiteral("CustomHotkeys"));
  if (!stored || stored->metaType() != QMetaType::fromType<QByteArray>()) return keys;
  const QJsonObject table = QJsonDocument::fromJson(stored->toByteArray()).object();
  for (const char* action : {"recording_toggle", "recording_pause_toggle"}) {
    const auto config = HotkeyConfig::fromJson(table.value(QLatin1String(action)).toObject());
    if (!config) continue;
    const std::optional<quint32> keysym = hotKeyKey(config->key);
    const quint8 modifiers = hotkeyModifierFlags(config->modifiers);
    if (keysym && modifiers) keys.push_back({*keysym, modifiers, QString::fromLatin1(action)});
  }
  return keys;
}

bool handOn(const RecordingKey& key, QString* error) {
  // The running application's actions on the bus (what `quillora-action` calls); the names are
  // the launcher's (launcher/launch_action_names.h), which this floor may not include.
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("com.orbitalquarry.Quillora"), QStringLiteral("/com/orbitalquarry/Quillora/Actions"),
      QStringLiteral("com.orbitalquarry.Quillora.Actions"), QStringLiteral("RunHotkeyAction"));
  call.setAutoStartService(false);
  call << key.action;
  // As long as the launcher gives a busy copy: a late answer still performs the action.
  const QDBusMessage answer = QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
  if (answer.type() == QDBusMessage::ReplyMessage) return true;
  *error = answer.errorMessage().isEmpty() ? answer.errorName() : answer.errorMessage();
  return false;
}

}  // namespace RecordingKeys
