#pragma once

#include <QMutex>
#include <QString>
#include <optional>

class SecretStore;
class UserDefaults;

// The support account's session tokens: held in memory for the process under one lock and
// written through to the Secret Service (service "com.quillora.support-account", accounts
// "SupportAccountAccessToken" and "SupportAccountRefreshToken"). Tokens found under the legacy
// user-defaults keys move into the keyring once and the keys are removed whenever seen.
// Without a Secret Service the tokens live in memory for the run; nothing goes to a file.
// Every operation is synchronous, callable from any thread, and never throws.
class SupportTokenStore {
 public:
  static const QString kService;          // "com.quillora.support-account"
  static const QString kAccessAccount;    // "SupportAccountAccessToken" (also the legacy key)
  static const QString kRefreshAccount;   // "SupportAccountRefreshToken" (also the legacy key)
  static const QString kEmailKey;         // "SupportAccountEmail"

  SupportTokenStore(UserDefaults& defaults, SecretStore& secrets);
  static SupportTokenStore& shared();

  std::optional<QString> currentAccessToken();
  std::optional<QString> currentRefreshToken();
  void setAccessToken(const std::optional<QString>& token);
  void setRefreshToken(const std::optional<QString>& token);
  // An absent or empty e-mail leaves the stored one unchanged.
  void storeSession(const std::optional<QString>& access, const std::optional<QString>& refresh,
                    const std::optional<QString>& email);
  void markSessionStoredBySignIn();
  bool sessionStoredBySignIn();
  bool accessTokenPersisted();
  // Refuses (false) after a sign-in stored a session in this process; else clears, true.
  bool clearTokensUnlessSignedIn();
  void clearTokens();

  UserDefaults& defaults() const { return m_defaults; }

 private:
  void loadTokensIfNeeded();       // lock held
  void migrateLegacyTokensIfNeeded();  // lock held
  void removeLegacyKeys();
  std::optional<QString> readKeychainToken(const QString& account);
  bool writeKeychainToken(const QString& account, const std::optional<QString>& value);
  void deleteKeychainToken(const QString& account);
  void clear(bool resetSignInMark);

  UserDefaults& m_defaults;
  SecretStore& m_secrets;
  QMutex m_lock;  // not recursive: no operation calls another public one while holding it
  std::optional<QString> m_access;
  std::optional<QString> m_refresh;
  bool m_tokensLoaded = false;
  bool m_legacyMigrationDone = false;
  bool m_accessTokenPersisted = false;
  bool m_sessionStoredBySignIn = false;
};

// The one way the rest of the application reads and changes the session: the process-wide
// store.
namespace SupportBackend {

inline std::optional<QString> currentAccessToken() { return SupportTokenStore::shared().currentAccessToken(); }
inline std::optional<QString> currentRefreshToken() { return SupportTokenStore::shared().currentRefreshToken(); }
inline void clearTokens() { SupportTokenStore::shared().clearTokens(); }

}  // namespace SupportBackend
