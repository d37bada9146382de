#include "platform/capture/portal/screen_cast_restore_tokens.h"

#include "platform/foundation/user_defaults.h"

#include <QMutex>

namespace {
// Read, change and write of the one dictionary, from whichever recording's queue asks.
QMutex g_lock;
}  // namespace

ScreenCastRestoreTokens::ScreenCastRestoreTokens(UserDefaults& defaults) : m_defaults(defaults) {}

ScreenCastRestoreTokens& ScreenCastRestoreTokens::shared() {
  static ScreenCastRestoreTokens tokens(UserDefaults::standard());
  return tokens;
}

QString ScreenCastRestoreTokens::token(const QString& target) const {
  QMutexLocker lock(&g_lock);
  return m_defaults.dictionaryValue(QString::fromLatin1(kKey)).value_or(QVariantMap()).value(target).toString();
}

void ScreenCastRestoreTokens::keep(const QString& target, const QString& token) {
  if (token.isEmpty()) return drop(target);
  QMutexLocker lock(&g_lock);
  QVariantMap tokens = m_defaults.dictionaryValue(QString::fromLatin1(kKey)).value_or(QVariantMap());
  tokens.insert(target, token);
  m_defaults.set(QString::fromLatin1(kKey), tokens);
}

void ScreenCastRestoreTokens::drop(const QString& target) {
  QMutexLocker lock(&g_lock);
  QVariantMap tokens = m_defaults.dictionaryValue(QString::fromLatin1(kKey)).value_or(QVariantMap());
  if (!tokens.remove(target)) return;
  if (tokens.isEmpty()) m_defaults.remove(QString::fromLatin1(kKey));
  else m_defaults.set(QString::fromLatin1(kKey), tokens);
}
