#include "platform/foundation/user_defaults.h"
#include "settings/store/game_client_list.h"
#include "settings/store/setting_descriptor.h"

namespace {

// The readable entries; an unreadable stored value stays in place until the list changes.
QVariant loadGameClients(AppSettings&, UserDefaults& defaults) {
  return UserRecognizedGameClientEntry::encodeAll(UserRecognizedGameClientEntry::loadAll(defaults));
}

}  // namespace

void describeGameClientsSettings(SettingDescriptorTable& t) {
  t[SettingId::userRecognizedGameClients]
      .loadWith(&loadGameClients)
      .defaults(UserRecognizedGameClientEntry::encodeAll({}))
      .posts(QStringLiteral("UserRecognizedGameClientsChanged"))
      .posts(QStringLiteral("AppSettingsChanged"));
}
