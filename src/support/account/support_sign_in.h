#pragma once

#include "support/backend/support_api_error.h"
#include "support/backend/support_auth_service.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>
#include <utility>

class HttpsClient;
class Scheduler;
class SupportAccountModel;
class SupportServiceConfiguration;

// The one pending sign-in of the process: a proof-key exchange (S256) through the support web
// site's "/app-sign-in" page. The account page loads the address beginSignIn() gives; the site
// sends the browser to a return address carrying a code and the state, which arrives either as a
// support page's cancelled navigation (handleSignInReturn) or as a "quillora:" address the
// desktop hands to the running copy (handleOpenURL). A return that does not carry the pending
// attempt's state is not this attempt's (any local process can hand over a "quillora:" address):
// it is logged and ignored, and the attempt keeps waiting for its own return until its time-out.
// The code is exchanged at "/api/mac-auth-exchange" and the session goes to the account model.
// No log line carries the code, the verifier, the state or a token. Interface thread only.
class SupportSignIn final : public QObject {
  Q_OBJECT
 public:
  using Token = SupportAuthService::Token;
  struct ExchangeResult {
    std::optional<SupportAPIError> error;  // also a transport failure (SupportAPIError::transport)
    Token token;
  };
  using ExchangeCompletion = std::function<void(const ExchangeResult&)>;
  // Fills the buffer from a secure source; false when the source failed.
  using RandomSource = std::function<bool(char* data, qsizetype size)>;

  static const QString kFailureMessage;  // "Couldn't finish signing in. Please try again."
  static const QString kCallbackCharacters;
  static constexpr int kMissingCodeDelayMs = 2000;
  // How long an attempt waits for its return before it is given up.
  static constexpr int kAttemptTimeoutMs = 10 * 60 * 1000;

  SupportSignIn(SupportServiceConfiguration& configuration, HttpsClient& exchangeSession, SupportAccountModel& account,
                Scheduler& scheduler, RandomSource random = {}, QObject* parent = nullptr);
  static SupportSignIn& shared();

  // A new attempt: fresh verifier and state, replacing any earlier pair. None when the secure
  // random source fails (the attempt then fails with the failure message).
  std::optional<QUrl> beginSignIn();
  void handleSignInReturn(const QUrl& url);
  void handleOpenURL(const QUrl& url);
  void discardPendingSignIn();
  void handleCallback(const QUrl& url);
  void startExchange(const QString& code, const QString& state);
  void exchangeCode(const QString& code, const QString& codeVerifier, const QString& state, ExchangeCompletion completion);
  void failSignIn(const QString& message);
  void scheduleMissingCodeCheck();

  bool hasPendingSignIn() const { return m_pendingCodeVerifier.has_value() && m_pendingState.has_value(); }
  bool callbackReceived() const { return m_callbackReceived; }
  bool signInFinished() const { return m_signInFinished; }
  // For the tests that play the web site: the state the site would send back.
  std::optional<QString> pendingStateForTesting() const { return m_pendingState; }

  static QUrl signInURL(const QUrl& origin, const QString& codeVerifier, const QString& state);
  static std::optional<QString> randomURLSafeString(int byteCount, const RandomSource& random);
  static QString codeChallenge(const QString& verifier);
  static std::optional<std::pair<QString, QString>> parseCallback(const QUrl& url);
  static std::optional<std::pair<QString, QString>> parseCallbackQuery(const QString& text);
  static bool containsDisallowedCharacter(const QString& text);
  static QString queryKeysDescription(const QUrl& url);
  // The first "state" a return address carries (in its query or fragment), or none.
  static std::optional<QString> callbackState(const QUrl& url);
  // getrandom(2), retried on interruption.
  static bool systemRandom(char* data, qsizetype size);

 private:
  void cancelMissingCodeCheck();
  // False (and logged) for a return that is not the pending attempt's.
  bool isOwnReturn(const QUrl& url) const;
  void armAttemptTimeout();

  SupportServiceConfiguration& m_configuration;
  HttpsClient& m_exchangeSession;
  SupportAccountModel& m_account;
  Scheduler& m_scheduler;
  RandomSource m_random;
  std::optional<QString> m_pendingCodeVerifier;
  std::optional<QString> m_pendingState;
  bool m_callbackReceived = false;
  bool m_signInFinished = false;
  quint64 m_missingCodeTask = 0;  // 0: none; else the generation of the pending check
  quint64 m_nextTask = 0;
  quint64 m_attempt = 0;  // the generation of the pending attempt, for its time-out
};
