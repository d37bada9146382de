#include "hotkeys/hotkey_config.h"

#include "platform/desktop/global_hotkey_facility.h"

#include <QJsonArray>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace {

struct KeyEntry {
  const char* name;
  quint32 keysym;
};

// Named keys; single characters of the table are their own (Latin-1) keysyms.
constexpr KeyEntry kNamedKeys[] = {
    {"space", XKB_KEY_space},   {"tab", XKB_KEY_Tab},       {"enter", XKB_KEY_Return},
    {"delete", XKB_KEY_BackSpace}, {"escape", XKB_KEY_Escape}, {"f1", XKB_KEY_F1},
    {"f2", XKB_KEY_F2},         {"f3", XKB_KEY_F3},         {"f4", XKB_KEY_F4},
    {"f5", XKB_KEY_F5},         {"f6", XKB_KEY_F6},         {"f7", XKB_KEY_F7},
    {"f8", XKB_KEY_F8},         {"f9", XKB_KEY_F9},         {"f10", XKB_KEY_F10},
    {"f11", XKB_KEY_F11},       {"f12", XKB_KEY_F12},
};

constexpr char kPunctuation[] = ",./;=-[]\\'`";

bool isSingleCharacterKey(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
         (u < 128 && std::char_traits<char>::find(kPunctuation, sizeof kPunctuation - 1, char(u)));
}

struct ModifierWord {
  const char* word;
  quint8 flag;
  const char* symbol;
};

// Printing order.
constexpr ModifierWord kModifiers[] = {
    {"control", KeyModifier::Control, "Ctrl"},
    {"option", KeyModifier::Alt, "Alt"},
    {"shift", KeyModifier::Shift, "Shift"},
    {"command", KeyModifier::Super, "Super"},
};

}  // namespace

std::optional<quint32> hotKeyKey(const QString& key) {
  const QString text = key.toLower();
  if (text.size() == 1 && isSingleCharacterKey(text.at(0))) return quint32(text.at(0).unicode());
  for (const auto& entry : kNamedKeys)
    if (text == QLatin1String(entry.name)) return entry.keysym;
  return std::nullopt;
}

std::optional<QString> hotKeyKeyName(quint32 keysym) {
  if (keysym < 128 && isSingleCharacterKey(QChar(char16_t(keysym)))) return QString(QChar(char16_t(keysym)));
  if (keysym >= 'A' && keysym <= 'Z') return QString(QChar(char16_t(keysym - 'A' + 'a')));
  for (const auto& entry : kNamedKeys)
    if (entry.keysym == keysym) return QString::fromLatin1(entry.name);
  return std::nullopt;
}

quint8 hotkeyModifierFlags(const QStringList& modifiers) {
  quint8 flags = 0;
  for (const auto& m : kModifiers)
    if (modifiers.contains(QLatin1String(m.word))) flags |= m.flag;
  return flags;
}

QStringList hotkeyModifierNames(quint8 flags) {
  QStringList names;
  for (const auto& m : kModifiers)
    if (flags & m.flag) names.append(QString::fromLatin1(m.word));
  return names;
}

QString hotkeyModifierSymbols(quint8 flags) {
  QString out;
  for (const auto& m : kModifiers)
    if (flags & m.flag) out += QLatin1String(m.symbol) + QLatin1Char('+');
  return out;
}

QString HotkeyConfig::displayString() const {
  const QString prefix = hotkeyModifierSymbols(hotkeyModifierFlags(modifiers));
  // A binding without a key prints only its modifiers, without a dangling separator.
  if (key.isEmpty()) return prefix.chopped(prefix.isEmpty() ? 0 : 1);
  return prefix + key.toUpper();
}

std::optional<QString> HotkeyConfig::menuKeyEquivalent(const QString& key) {
  // Named keys ("space", "f5") never become menu shortcuts; a single character is used as is.
  if (key.size() == 1) return key;
  return std::nullopt;
}

QJsonObject HotkeyConfig::toJson() const {
  return QJsonObject{{QStringLiteral("key"), key},
                     {QStringLiteral("modifiers"), QJsonArray::fromStringList(modifiers)},
                     {QStringLiteral("action"), action},
                     {QStringLiteral("displayName"), displayName}};
}

std::optional<HotkeyConfig> HotkeyConfig::fromJson(const QJsonObject& object) {
  const auto key = object.value(QLatin1String("key"));
  const auto modifiers = object.value(QLatin1String("modifiers"));
  const auto action = object.value(QLatin1String("action"));
  const auto displayName = object.value(QLatin1String("displayName"));
  if (!key.isString() || !modifiers.isArray() || !action.isString() || !displayName.isString())
    return std::nullopt;
  HotkeyConfig config{key.toString(), {}, action.toString(), displayName.toString()};
  for (const auto& m : modifiers.toArray()) {
    if (!m.isString()) return std::nullopt;
    config.modifiers.append(m.toString());
  }
  return config;
}
