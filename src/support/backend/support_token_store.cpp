#include "support/backend/support_token_store.h"

#include "platform/foundation/user_defaults.h"
#include "platform/security/keychain_secret_store.h"
#include "support/backend/support_log.h"

const QString SupportTokenStore::kService = QStringLiteral("com.quillora.support-account");
const QString SupportTokenStore::kAccessAccount = QStringLiteral("SupportAccountAccessToken");
const QString SupportTokenStore::kRefreshAccount = QStringLiteral("SupportAccountRefreshToken");
const QString SupportTokenStore::kEmailKey = QStringLiteral("SupportAccountEmail");

namespace {

std::optional<QString> nonEmpty(const std::optional<QString>& value) {
  if (!value || value->isEmpty()) return std::nullopt;
  return value;
}

}  // namespace

SupportTokenStore::SupportTokenStore(UserDefaults& defaults, SecretStore& secrets)
    : m_defaults(defaults), m_secrets(secrets) {}

SupportTokenStore& SupportTokenStore::shared() {
  static SupportTokenStore* store = new SupportTokenStore(UserDefaults::standard(), KeychainSecretStore::shared());
  return *store;
}

std::optional<QString> SupportTokenStore::readKeychainToken(const QString& account) {
  const SecretStore::Result result = m_secrets.read(kService, account);
  if (result.status == SecretStore::Status::itemNotFound) return std::nullopt;
  if (!result.ok()) {
    SupportLog::error(QStringLiteral("Keychain read failed account=%1 status=%2").arg(account).arg(result.code));
    return std::nullopt;
  }
  const QString text = QString::fromUtf8(result.value);
  if (text.isEmpty() || text.toUtf8() != result.value) return std::nullopt;  // empty or not UTF-8
  return text;
}

bool SupportTokenStore::writeKeychainToken(const QString& account, const std::optional<QString>& value) {
  if (!value || value->isEmpty()) {
    deleteKeychainToken(account);
    return false;
  }
  // The Secret Service replaces an item with the same attributes: one write is update or add.
  const SecretStore::Result result = m_secrets.write(kService, account, value->toUtf8());
  if (result.ok()) return true;
  SupportLog::error(QStringLiteral("Keychain add failed account=%1 status=%2").arg(account).arg(result.code));
  return false;
}

void SupportTokenStore::deleteKeychainToken(const QString& account) {
  const SecretStore::Result result = m_secrets.remove(kService, account);
  if (result.ok() || result.status == SecretStore::Status::itemNotFound) return;
  SupportLog::error(QStringLiteral("Keychain delete failed account=%1 status=%2").arg(account).arg(result.code));
}

void SupportTokenStore::removeLegacyKeys() {
  m_defaults.remove(kAccessAccount);
  m_defaults.remove(kRefreshAccount);
}

void SupportTokenStore::migrateLegacyTokensIfNeeded() {
  if (m_legacyMigrationDone) return;
  const QString legacyAccess = m_defaults.stringOr(kAccessAccount, QString());
  const QString legacyRefresh = m_defaults.stringOr(kRefreshAccount, QString());
  const struct {
    const QString& legacy;
    const QString& account;
    const char* line;
  } moves[] = {{legacyAccess, kAccessAccount, "migrated access token from UserDefaults to Keychain"},
               {legacyRefresh, kRefreshAccount, "migrated refresh token from UserDefaults to Keychain"}};
  for (const auto& move : moves) {
    // A keyring item that already exists wins over the legacy value.
    if (move.legacy.isEmpty() || readKeychainToken(move.account)) continue;
    writeKeychainToken(move.account, move.legacy);
    SupportLog::info(QString::fromLatin1(move.line));
  }
  m_legacyMigrationDone = true;
}

void SupportTokenStore::loadTokensIfNeeded() {
  if (m_tokensLoaded) {
    if (m_defaults.object(kAccessAccount).isValid() || m_defaults.object(kRefreshAccount).isValid())
      removeLegacyKeys();
    return;
  }
  migrateLegacyTokensIfNeeded();
  m_access = readKeychainToken(kAccessAccount);
  m_refresh = readKeychainToken(kRefreshAccount);
  m_tokensLoaded = true;
  removeLegacyKeys();
}

std::optional<QString> SupportTokenStore::currentAccessToken() {
  QMutexLocker lock(&m_lock);
  loadTokensIfNeeded();
  return m_access;
}

std::optional<QString> SupportTokenStore::currentRefreshToken() {
  QMutexLocker lock(&m_lock);
  loadTokensIfNeeded();
  return m_refresh;
}

void SupportTokenStore::setAccessToken(const std::optional<QString>& token) {
  QMutexLocker lock(&m_lock);
  loadTokensIfNeeded();
  m_access = nonEmpty(token);
  m_accessTokenPersisted = writeKeychainToken(kAccessAccount, m_access);
  removeLegacyKeys();
}

void SupportTokenStore::setRefreshToken(const std::optional<QString>& token) {
  QMutexLocker lock(&m_lock);
  loadTokensIfNeeded();
  m_refresh = nonEmpty(token);
  writeKeychainToken(kRefreshAccount, m_refresh);
  removeLegacyKeys();
}

void SupportTokenStore::storeSession(const std::optional<QString>& access, const std::optional<QString>& refresh,
                                     const std::optional<QString>& email) {
  setAccessToken(access);
  setRefreshToken(refresh);
  if (email && !email->isEmpty()) m_defaults.set(kEmailKey, *email);
}

void SupportTokenStore::markSessionStoredBySignIn() {
  QMutexLocker lock(&m_lock);
  m_sessionStoredBySignIn = true;
}

bool SupportTokenStore::sessionStoredBySignIn() {
  QMutexLocker lock(&m_lock);
  return m_sessionStoredBySignIn;
}

bool SupportTokenStore::accessTokenPersisted() {
  QMutexLocker lock(&m_lock);
  return m_accessTokenPersisted;
}

void SupportTokenStore::clear(bool resetSignInMark) {
  {
    QMutexLocker lock(&m_lock);
    m_access.reset();
    m_refresh.reset();
    m_tokensLoaded = true;
    m_accessTokenPersisted = false;
    m_legacyMigrationDone = true;
    if (resetSignInMark) m_sessionStoredBySignIn = false;
  }
  deleteKeychainToken(kAccessAccount);
  deleteKeychainToken(kRefreshAccount);
  removeLegacyKeys();
  m_defaults.remove(kEmailKey);
}

bool SupportTokenStore::clearTokensUnlessSignedIn() {
  {
    QMutexLocker lock(&m_lock);
    if (m_sessionStoredBySignIn) return false;
  }
  clear(false);
  return true;
}

void SupportTokenStore::clearTokens() { clear(true); }
