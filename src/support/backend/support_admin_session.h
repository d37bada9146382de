#pragma once

#include "support/backend/support_admin_api_error.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class Scheduler;
class SupportAdminAPI;
class SupportAuthService;
class SupportTokenStore;

// Whether the signed-in support account is an administrator of the support web service. The
// flag is asked of "/api/account-is-admin" with the account's access token; an unauthorised
// answer renews the token once and asks again; a failed check leaves the flag as it was and is
// retried 2, 5 and 15 seconds later. A result is applied only while the token it was obtained
// with is still the current one, so it never lands on an account that signed in meanwhile.
// Everything that asks around a sign-in (the account model, presence, the Support tab and its
// cards) shares one request: a check asked while one for the same token runs waits for it, and
// one asked within kFreshResultMs of an answer for that token takes that answer.
class SupportAdminSession final : public QObject {
  Q_OBJECT
 public:
  static constexpr int kFreshResultMs = 10000;

  struct CheckResult {
    std::optional<SupportAdminAPIError> error;
    bool value = false;
    QString token;  // the access token the answer belongs to
  };
  using CheckCompletion = std::function<void(const CheckResult&)>;

  SupportAdminSession(SupportTokenStore& tokens, SupportAdminAPI& api, SupportAuthService& auth, Scheduler& scheduler,
                      QObject* parent = nullptr);
  static SupportAdminSession& shared();

  bool isAccountAdmin() const { return m_isAccountAdmin; }
  // The account model's clearing of the session: sets the flag false and logs it.
  void setIsAccountAdmin(bool value);
  // The process-wide copy of the flag for code that reads it without the object (the settings
  // card catalogue).
  static bool cachedIsAccountAdmin();
  static void setCachedIsAccountAdmin(bool value);

  // Cancels a pending retry series; checks when signed in, else sets the flag false. `done`
  // runs once when the refresh has finished.
  void refreshAdminStatus(std::function<void()> done = {});
  void runAdminCheck(CheckCompletion completion);
  void requestAccountIsAdmin(const QString& accessToken, CheckCompletion completion);
  void applyAdminResult(bool value, const QString& source);
  void scheduleAdminFlagRetry();
  bool hasPendingRetry() const { return m_retryPending; }
  void clearAdminOnSignOut();
  void logAdminFlag();
  // Closes the administration window when it is open; the support windows install it.
  void setCloseAdminWindow(std::function<void()> close) { m_closeAdminWindow = std::move(close); }

  static CheckResult parseAdminReply(const QByteArray& body);
  static std::optional<QString> userLabel(const QString& accessToken);

 signals:
  void isAccountAdminChanged(bool isAccountAdmin);

 private:
  bool signedIn() const;
  void publish(bool value);
  void setFalseAndLog();
  void applyIfCurrent(const CheckResult& result, const QString& source);
  void retryStep(quint64 generation, int attempt);
  void startAdminCheck(const QString& token);
  void finishAdminCheck(const QString& token, const CheckResult& result);

  SupportTokenStore& m_tokens;
  SupportAdminAPI& m_api;
  SupportAuthService& m_auth;
  Scheduler& m_scheduler;
  bool m_isAccountAdmin = false;
  quint64 m_retryGeneration = 0;
  bool m_retryPending = false;
  std::function<void()> m_closeAdminWindow;
  QHash<QString, QList<CheckCompletion>> m_waiting;  // by the token a running check was sent with
  struct FreshAnswer {
    QString token;
    bool value = false;
    qint64 atMs = 0;
  };
  std::optional<FreshAnswer> m_fresh;
};
