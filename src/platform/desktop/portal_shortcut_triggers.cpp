#include "platform/desktop/portal_shortcut_triggers.h"

#include "platform/desktop/global_hotkey_facility.h"

#include <QRegularExpression>
#include <QStringList>

#include <xkbcommon/xkbcommon.h>

namespace PortalShortcutTriggers {

namespace {

// The modifier a word of a description names, 0 for none.
quint8 modifierNamed(QString word) {
  word = word.trimmed().toLower();
  if (word == QLatin1String("ctrl") || word == QLatin1String("control") || word == QLatin1String("primary"))
    return KeyModifier::Control;
  if (word == QLatin1String("alt") || word == QLatin1String("mod1") || word == QLatin1String("option")) return KeyModifier::Alt;
  if (word == QLatin1String("shift")) return KeyModifier::Shift;
  if (word == QLatin1String("logo") || word == QLatin1String("super") || word == QLatin1String("meta") ||
      word == QLatin1String("mod4") || word == QLatin1String("win") || word == QLatin1String("windows"))
    return KeyModifier::Super;
  return 0;
}

// The keysym a key word names (its XKB name, any case, or the character itself).
quint32 keysymNamed(const QString& word) {
  const QByteArray name = word.trimmed().toUtf8();
  if (name.isEmpty()) return 0;
  xkb_keysym_t sym = xkb_keysym_from_name(name.constData(), XKB_KEYSYM_NO_FLAGS);
  if (sym == XKB_KEY_NoSymbol) sym = xkb_keysym_from_name(name.constData(), XKB_KEYSYM_CASE_INSENSITIVE);
  if (sym == XKB_KEY_NoSymbol && word.trimmed().size() == 1) sym = xkb_utf32_to_keysym(word.trimmed().at(0).unicode());
  return xkb_keysym_to_lower(sym);
}

}  // namespace

QString preferredTrigger(quint32 keysym, quint8 modifiers) {
  char name[64] = {};
  if (keysym == XKB_KEY_NoSymbol || xkb_keysym_get_name(keysym, name, sizeof name) <= 0) return {};
  QStringList parts;
  if (modifiers & KeyModifier::Control) parts << QStringLiteral("CTRL");
  if (modifiers & KeyModifier::Alt) parts << QStringLiteral("ALT");
  if (modifiers & KeyModifier::Shift) parts << QStringLiteral("SHIFT");
  if (modifiers & KeyModifier::Super) parts << QStringLiteral("LOGO");
  parts << QString::fromLatin1(name);
  return parts.join(QLatin1Char('+'));
}

bool describes(const QString& description, quint32 keysym, quint8 modifiers) {
  QString text = description.trimmed();
  if (text.isEmpty()) return false;
  quint8 named = 0;
  // GTK's accelerator form: "<Shift><Super>3".
  static const QRegularExpression bracketed(QStringLiteral("^<([^>]+)>"));
  for (QRegularExpressionMatch m = bracketed.match(text); m.hasMatch(); m = bracketed.match(text)) {
    const quint8 modifier = modifierNamed(m.captured(1));
    if (!modifier) return false;
    named |= modifier;
    text = text.mid(m.capturedLength());
  }
  // "Shift+Meta+3": every part but the last a modifier ("Ctrl++" names the plus key).
  QStringList parts = text.split(QLatin1Char('+'));
  if (text.endsWith(QLatin1String("++"))) {
    parts.removeLast();
    parts.last() = QStringLiteral("plus");
  }
  const QString key = parts.takeLast();
  for (const QString& part : parts) {
    const quint8 modifier = modifierNamed(part);
    if (!modifier) return false;
    named |= modifier;
  }
  return named == modifiers && keysymNamed(key) != 0 && keysymNamed(key) == xkb_keysym_to_lower(keysym);
}

}  // namespace PortalShortcutTriggers
