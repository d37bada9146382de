#pragma once

// The applications the user taught the capture target catalogue to treat as games.
// X(property, Property, Kind, "UserDefaultsKey"). The value is the list as its JSON data; read
// and change it through game_client_list.h.
#define QUILLORA_SETTINGS_GAME_CLIENTS(X) \
  X(userRecognizedGameClients, UserRecognizedGameClients, Data, "UserRecognizedGameClients")
