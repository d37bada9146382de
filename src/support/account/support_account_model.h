#pragma once

#include "support/backend/support_server_functions.h"
#include "settings/store/support_account_reset.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class Scheduler;
class SupportAccountPresence;
class SupportAdminSession;
class SupportAuthService;
class SupportTokenStore;

// The one account state every support view reads: whether an account is signed in on this
// computer, its e-mail, its tickets, and the flags of the account-switching button. It owns the
// operations that touch several parts at once: the launch check of a remembered session, what
// follows a sign-in, sign-out, switching account and the web site's own sign-out. The tokens stay
// in the token store; the model only reads them and asks the store to save or clear them.
// Interface thread only; failures are absorbed (see each operation).
class SupportAccountModel final : public QObject, public SupportAccountReset {
  Q_OBJECT
 public:
  // Empties website data: the support and administration stores, or the support store alone.
  // Each completion runs once on the interface thread.
  struct WebsiteData {
    std::function<void(std::function<void()>)> removeAll;
    std::function<void(std::function<void()>)> removeSupportStore;
  };

  SupportAccountModel(SupportTokenStore& tokens, SupportAdminSession& admin, SupportAccountPresence& presence,
                      SupportServerFunctions& functions, SupportAuthService& auth, Scheduler& scheduler,
                      WebsiteData websiteData, QObject* parent = nullptr);
  static SupportAccountModel& shared();
  // The support website's real stores (SupportSiteRules).
  static WebsiteData supportWebsiteData();

  std::optional<QString> email() const { return m_email; }
  bool signedIn() const { return m_signedIn; }
  bool busy() const { return m_busy; }
  std::optional<QString> errorText() const { return m_errorText; }
  QList<SupportServerFunctions::AccountTicket> tickets() const { return m_tickets; }
  std::optional<QString> ticketsNote() const { return m_ticketsNote; }
  bool switchingAccount() const { return m_switchingAccount; }
  bool signOutInFlight() const { return m_signOutInFlight; }
  bool websiteWipeInFlight() const { return m_websiteWipeInFlight; }

  // Written by the sign-in flow when an attempt fails or is abandoned.
  void setBusy(bool busy);
  void setErrorText(const std::optional<QString>& text);

  void restoreRememberedSession();
  void completeSignIn(const QString& access, const std::optional<QString>& refresh, const std::optional<QString>& email);
  void refreshAfterSignIn();
  void loadTickets(std::function<void()> done = {});
  void useDifferentAccount();
  // Also the factory reset's sign-out (SupportAccountReset), with true.
  void signOut(bool presentSignInPage) override;
  void handleWebsiteSignOut();
  void discardRememberedAdminSession();
  void wipeSupportWebsiteData();
  void endRemoteSession(const QString& accessToken);

  // SupportAccountReset: what the factory reset asks of the account.
  QString currentAccessToken() const override;
  void wipeSupportWebsiteData(std::function<void()> completion) override;
  void resetSupportWindowsAfterSignOut(bool reload) override;

 signals:
  // Any published field changed (email, signedIn, busy, errorText, tickets, ticketsNote,
  // switchingAccount).
  void changed();

 private:
  bool hasStoredAccessToken() const;
  void resetAccountState();
  void clearAdminFlag();
  void refreshAdminThenStartPresence();
  std::optional<QString> storedEmail() const;
  template <typename T>
  void publish(T& field, const T& value);

  SupportTokenStore& m_tokens;
  SupportAdminSession& m_admin;
  SupportAccountPresence& m_presence;
  SupportServerFunctions& m_functions;
  SupportAuthService& m_auth;
  Scheduler& m_scheduler;
  WebsiteData m_websiteData;

  std::optional<QString> m_email;
  bool m_signedIn = false;
  bool m_busy = false;
  std::optional<QString> m_errorText;
  QList<SupportServerFunctions::AccountTicket> m_tickets;
  std::optional<QString> m_ticketsNote;
  bool m_switchingAccount = false;
  bool m_signOutInFlight = false;
  bool m_websiteWipeInFlight = false;
};
