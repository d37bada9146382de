#include "support/account/support_account_model.h"

#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"
#include "support/backend/support_account_presence.h"
#include "support/backend/support_admin_session.h"
#include "support/backend/support_auth_service.h"
#include "support/backend/support_site_rules.h"
#include "support/backend/support_token_store.h"
#include "support/support_window_operations.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

void withSupportWindows(const std::function<void(SupportWindowOperations&)>& step) {
  // Until the support windows are part of the process there is nothing of theirs to change.
  if (SupportWindowOperations* windows = SupportWindowOperations::installed()) step(*windows);
}

}  // namespace

SupportAccountModel::SupportAccountModel(SupportTokenStore& tokens, SupportAdminSession& admin,
                                         SupportAccountPresence& presence, SupportServerFunctions& functions,
                                         SupportAuthService& auth, Scheduler& scheduler, WebsiteData websiteData,
                                         QObject* parent)
    : QObject(parent),
      m_tokens(tokens),
      m_admin(admin),
      m_presence(presence),
      m_functions(functions),
      m_auth(auth),
      m_scheduler(scheduler),
      m_websiteData(std::move(websiteData)) {
  // Reading the token loads the store (keyring and the legacy keys) once.
  m_email = storedEmail();
  m_signedIn = hasStoredAccessToken();
  if (m_signedIn) {
    QPointer<SupportAccountModel> self(this);
    m_scheduler.async([self] {
      if (self) self->restoreRememberedSession();
    });
  }
}

SupportAccountModel& SupportAccountModel::shared() {
  static SupportAccountModel* model =
      new SupportAccountModel(SupportTokenStore::shared(), SupportAdminSession::shared(), SupportAccountPresence::shared(),
                              SupportServerFunctions::shared(), SupportAuthService::shared(), Scheduler::main(),
                              supportWebsiteData(), QCoreApplication::instance());
  return *model;
}

SupportAccountModel::WebsiteData SupportAccountModel::supportWebsiteData() {
  return {[](std::function<void()> done) { SupportSiteRules::removeAllSupportWebsiteData(std::move(done)); },
          [](std::function<void()> done) {
            SupportSiteRules::removeWebsiteData({SupportSiteRules::supportWebsiteDataStoreID}, std::move(done));
          }};
}

template <typename T>
void SupportAccountModel::publish(T& field, const T& value) {
  if (field == value) return;
  field = value;
  emit changed();
}

void SupportAccountModel::setBusy(bool busy) { publish(m_busy, busy); }
void SupportAccountModel::setErrorText(const std::optional<QString>& text) { publish(m_errorText, text); }

bool SupportAccountModel::hasStoredAccessToken() const {
  const std::optional<QString> token = m_tokens.currentAccessToken();
  return token && !token->isEmpty();
}

std::optional<QString> SupportAccountModel::storedEmail() const {
  const std::optional<QString> value = m_tokens.defaults().stringValue(SupportTokenStore::kEmailKey);
  if (!value) return std::nullopt;
  return value;
}

void SupportAccountModel::resetAccountState() {
  publish(m_email, std::optional<QString>());
  publish(m_signedIn, false);
  publish(m_busy, false);
  publish(m_errorText, std::optional<QString>());
  if (!m_tickets.isEmpty()) {
    m_tickets.clear();
    emit changed();
  }
  publish(m_ticketsNote, std::optional<QString>());
}

void SupportAccountModel::clearAdminFlag() {
  m_admin.setIsAccountAdmin(false);
  m_admin.logAdminFlag();
  SupportAdminSession::setCachedIsAccountAdmin(false);
}

void SupportAccountModel::refreshAdminThenStartPresence() {
  QPointer<SupportAccountPresence> presence(&m_presence);
  m_admin.refreshAdminStatus([presence] {
    if (presence) presence->start();
  });
}

void SupportAccountModel::restoreRememberedSession() {
  if (!m_signedIn) return;
  if (m_tokens.sessionStoredBySignIn()) {
    refreshAdminThenStartPresence();
    return;
  }
  QPointer<SupportAccountModel> self(this);
  m_admin.runAdminCheck([self](const SupportAdminSession::CheckResult& result) {
    if (!self) return;
    // An administrator signs in again in every run; any other session, and any session the
    // check could not be made for, stays.
    if (!result.error && result.value && !self->m_tokens.sessionStoredBySignIn()) {
      self->discardRememberedAdminSession();
      return;
    }
    self->refreshAdminThenStartPresence();
  });
}

void SupportAccountModel::discardRememberedAdminSession() {
  if (!m_tokens.clearTokensUnlessSignedIn()) return;
  resetAccountState();
  clearAdminFlag();
  if (m_websiteWipeInFlight) return;
  m_websiteWipeInFlight = true;
  QPointer<SupportAccountModel> self(this);
  m_websiteData.removeAll([self] {
    withSupportWindows([](SupportWindowOperations& windows) { windows.resetAfterSignOut(false); });
    if (self) self->m_websiteWipeInFlight = false;
  });
}

void SupportAccountModel::completeSignIn(const QString& access, const std::optional<QString>& refresh,
                                         const std::optional<QString>& email) {
  m_tokens.markSessionStoredBySignIn();
  m_tokens.storeSession(access, refresh, email);
  const bool stored = hasStoredAccessToken() && m_tokens.accessTokenPersisted();
  qlog(QStringLiteral("[Quillora SignIn] session stored=%1").arg(stored ? QStringLiteral("yes") : QStringLiteral("no")));
  publish(m_email, storedEmail());
  publish(m_signedIn, hasStoredAccessToken());
  publish(m_busy, false);
  publish(m_errorText, std::optional<QString>());
  QPointer<SupportAccountModel> self(this);
  m_scheduler.async([self] {
    if (self) self->refreshAfterSignIn();
  });
}

void SupportAccountModel::refreshAfterSignIn() {
  QPointer<SupportAccountModel> self(this);
  loadTickets([self] {
    if (!self) return;
    self->m_admin.refreshAdminStatus([self] {
      if (!self) return;
      self->m_presence.start();
      withSupportWindows([](SupportWindowOperations& windows) { windows.showAccount(); });
    });
  });
}

void SupportAccountModel::loadTickets(std::function<void()> done) {
  if (!m_signedIn) {
    if (done) done();
    return;
  }
  QPointer<SupportAccountModel> self(this);
  m_functions.accountTickets(
      [self, done = std::move(done)](const SupportServerFunctions::Result<QList<SupportServerFunctions::AccountTicket>>& result) {
        if (self) {
          if (result.error) {
            self->publish(self->m_ticketsNote, std::optional<QString>(result.error->errorDescription()));
          } else {
            self->m_tickets = result.value;
            emit self->changed();
            self->publish(self->m_ticketsNote, result.value.isEmpty() ? std::optional<QString>(QStringLiteral("No tickets yet."))
                                                                     : std::optional<QString>());
          }
        }
        if (done) done();
      });
}

void SupportAccountModel::useDifferentAccount() {
  if (m_signOutInFlight || m_switchingAccount) return;
  publish(m_switchingAccount, true);
  m_tokens.clearTokens();
  resetAccountState();
  clearAdminFlag();
  m_presence.stop();
  m_websiteWipeInFlight = true;
  // The previous session is only forgotten here: nothing is sent to either service.
  QPointer<SupportAccountModel> self(this);
  m_websiteData.removeSupportStore([self] {
    withSupportWindows([](SupportWindowOperations& windows) { windows.reloadForAccountChange(); });
    if (!self) return;
    self->m_websiteWipeInFlight = false;
    self->publish(self->m_switchingAccount, false);
  });
}

void SupportAccountModel::signOut(bool presentSignInPage) {
  if (m_signOutInFlight) return;
  if (!m_signedIn && !hasStoredAccessToken()) {
    if (presentSignInPage)
      withSupportWindows([](SupportWindowOperations& windows) { windows.resetAfterSignOut(true); });
    return;
  }
  m_signOutInFlight = true;
  const QString token = m_tokens.currentAccessToken().value_or(QString());
  m_presence.stop();
  if (!token.isEmpty()) {
    QPointer<SupportAccountModel> self(this);
    m_scheduler.async([self, token] {
      if (self) self->endRemoteSession(token);
    });
  }
  m_tokens.clearTokens();
  resetAccountState();
  m_admin.clearAdminOnSignOut();
  QPointer<SupportAccountModel> self(this);
  m_websiteData.removeAll([self, presentSignInPage] {
    withSupportWindows([presentSignInPage](SupportWindowOperations& windows) { windows.resetAfterSignOut(presentSignInPage); });
    if (self) self->m_signOutInFlight = false;
  });
}

void SupportAccountModel::handleWebsiteSignOut() {
  if (!m_signedIn && !hasStoredAccessToken()) wipeSupportWebsiteData();
  else signOut(false);
}

void SupportAccountModel::wipeSupportWebsiteData() {
  if (m_websiteWipeInFlight || m_signOutInFlight) return;
  m_websiteWipeInFlight = true;
  QPointer<SupportAccountModel> self(this);
  m_websiteData.removeSupportStore([self] {
    withSupportWindows([](SupportWindowOperations& windows) { windows.resetAfterSignOut(false); });
    if (self) self->m_websiteWipeInFlight = false;
  });
}

void SupportAccountModel::endRemoteSession(const QString& accessToken) {
  SupportAuthService* auth = &m_auth;
  m_presence.endPresencesOnSignOut(accessToken, [auth, accessToken] {
    auth->signOutAtAuthService(accessToken, QStringLiteral("global"));
  });
}

QString SupportAccountModel::currentAccessToken() const { return m_tokens.currentAccessToken().value_or(QString()); }

void SupportAccountModel::wipeSupportWebsiteData(std::function<void()> completion) {
  m_websiteData.removeAll(std::move(completion));
}

void SupportAccountModel::resetSupportWindowsAfterSignOut(bool reload) {
  withSupportWindows([reload](SupportWindowOperations& windows) { windows.resetAfterSignOut(reload); });
}
