#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

// One binding of a hot-key action: a key with the modifiers held. Modifier names are the stored
// words "command" (Super), "option" (Alt), "control" (Ctrl) and "shift".
struct HotkeyConfig {
  QString key;          // a key text of the key mapping, or empty: no key
  QStringList modifiers;
  QString action;
  QString displayName;

  friend bool operator==(const HotkeyConfig&, const HotkeyConfig&) = default;

  // "Ctrl+Alt+Shift+Super+K": the modifiers in that fixed order, then the key upper-cased.
  QString displayString() const;
  // The key of a menu item's shortcut, when the key text can serve as one.
  static std::optional<QString> menuKeyEquivalent(const QString& key);

  QJsonObject toJson() const;
  // Refuses an object lacking any of the four members or holding one of the wrong type.
  static std::optional<HotkeyConfig> fromJson(const QJsonObject& object);
};

// What became of a binding the user recorded: stored (and registered where the action may be
// used), or refused because another application already holds the shortcut system-wide.
enum class HotkeyAssignment { stored, heldByAnotherApplication };

// The key mapping: the keysym of a key text (case-insensitive), or none for texts outside the
// table ("return", "f13", a glyph).
std::optional<quint32> hotKeyKey(const QString& key);
// The reverse: the key text of an unshifted keysym, or none.
std::optional<QString> hotKeyKeyName(quint32 keysym);

// Modifier words to KeyModifier flags (unknown words ignored) and back, the latter in the order
// "control", "option", "shift", "command".
quint8 hotkeyModifierFlags(const QStringList& modifiers);
QStringList hotkeyModifierNames(quint8 flags);
// "Ctrl+Alt+" style prefix of the flags.
QString hotkeyModifierSymbols(quint8 flags);
