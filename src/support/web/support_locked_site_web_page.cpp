#include "support/web/support_locked_site_web_page.h"

#include "platform/foundation/scheduler.h"
#include "support/web/support_page_relays.h"
#include "support/account/support_page_scripts.h"
#include "support/web/support_website_sign_out_watcher.h"
#include "support/backend/support_service_configuration.h"
#include "support/backend/support_site_rules.h"

#include <QPointer>
#include <QWebEngineScript>

namespace locked_site_page_detail {

QUrl lockedSiteAddress(const SupportPageContext& context, const QString& path) {
  QUrl url = context.configuration->origin();
  url.setPath(path);
  return url;
}

const QStringList& signInPaths() {
  static const QStringList paths{QStringLiteral("/login"), QStringLiteral("/signup"), QStringLiteral("/account-recovery")};
  return paths;
}

}  // namespace locked_site_page_detail

using namespace locked_site_page_detail;

std::optional<SupportLockedSiteWebPage::Row> SupportLockedSiteWebPage::row(SupportWindowID id,
                                                                            const SupportPageContext& context) {
  Row row;
  row.storeID = SupportSiteRules::supportWebsiteDataStoreID;
  const auto form = [&](const QString& path, const QString& notice) {
    row.pageURL = lockedSiteAddress(context, path);
    row.noticeText = notice;
    row.allowsWebsiteAuth = true;
    row.anchoredFormPath = SupportSiteRules::normalizedPath(path);
    row.watchesFormSignOut = true;
    row.sessionScript = true;
    row.location = LocationHandling::form;
  };
  switch (id) {
    case SupportWindowID::submitTicket:
      form(QStringLiteral("/contact"),
           QStringLiteral("You can fill in the contact form on this page. Close this window to leave."));
      return row;
    case SupportWindowID::trackTicket:
      form(QStringLiteral("/ticket-status"),
           QStringLiteral("You can use Quillora Support on this page. Close this window to leave."));
      row.mainFrameAllowList = QStringList{QStringLiteral("/ticket-status"), QStringLiteral("/my-tickets"),
                                           QStringLiteral("/login"), QStringLiteral("/signup"),
                                           QStringLiteral("/account-recovery")};
      row.showsDifferentAccountButton = true;
      return row;
    case SupportWindowID::vulnerability:
      form(QStringLiteral("/vulnerability-disclosure"),
           QStringLiteral("You can submit a vulnerability disclosure on this page. Close this window to leave."));
      return row;
    case SupportWindowID::admin:
      row.pageURL = lockedSiteAddress(context, QStringLiteral("/admin"));
      row.storeID = SupportSiteRules::adminWebsiteDataStoreID;
      row.noticeText =
          QStringLiteral("You can use Admin on this page, or sign in when the site asks. Close this window to leave.");
      return row;
    case SupportWindowID::account:
    case SupportWindowID::liveChat:
      break;
  }
  return std::nullopt;
}

SupportLockedSiteWebPage::Row SupportLockedSiteWebPage::accountRow(bool signedIn, const SupportPageContext& context) {
  Row row;
  row.storeID = SupportSiteRules::supportWebsiteDataStoreID;
  row.isAccountPage = true;
  row.location = LocationHandling::account;
  if (signedIn) {
    row.pageURL = lockedSiteAddress(context, QStringLiteral("/account"));
    row.noticeText = QStringLiteral("You can use your Quillora account on this page. Close this window to leave.");
    row.browsesPublicSite = true;
    row.sessionScript = true;
  } else {
    row.pageURL = context.beginSignIn ? context.beginSignIn().value_or(QUrl()) : QUrl();
    row.noticeText =
        QStringLiteral("You can sign in, create an account, or recover an account here. Close this window to leave.");
    row.showsDifferentAccountButton = true;
    row.preserveChallenge = true;
  }
  return row;
}

std::unique_ptr<SupportLockedSiteWebPage> SupportLockedSiteWebPage::makePage(SupportWindowID id,
                                                                             const SupportPageContext& context) {
  std::optional<Row> pageRow = row(id, context);
  if (!pageRow) return nullptr;
  return std::make_unique<SupportLockedSiteWebPage>(std::move(*pageRow), context);
}

std::unique_ptr<SupportLockedSiteWebPage> SupportLockedSiteWebPage::makeAccountPage(bool signedIn,
                                                                                    const SupportPageContext& context) {
  return std::make_unique<SupportLockedSiteWebPage>(accountRow(signedIn, context), context);
}

SupportLockedSiteWebPage::SupportLockedSiteWebPage(Row row, SupportPageContext context, QObject* parent)
    : SupportSiteWebPage(context, row.storeID, row.noticeText, parent), m_row(std::move(row)) {
  installScripts(m_row.preserveChallenge, m_row.sessionScript, false);
  registerHandlers(m_row.location != LocationHandling::none);
  QPointer<SupportLockedSiteWebPage> self(this);
  if (m_row.location == LocationHandling::account) {
    m_locationRelay->onPath = [self](const QString& path) {
      if (self) self->accountPathReported(path);
    };
  } else if (m_row.location == LocationHandling::form) {
    m_locationRelay->onPath = [self](const QString& path) {
      if (self) self->formPathReported(path);
    };
  }
  if (!m_row.pageURL.isEmpty()) load(m_row.pageURL);
}

SupportLockedSiteWebPage::~SupportLockedSiteWebPage() {
  if (!m_row.isAccountPage) return;
  // The pending verifier and state go unless a return already arrived.
  const std::function<void()> discard = context().discardPendingSignIn;
  context().scheduler->async([discard] {
    if (discard) discard();
  });
}

QUrl SupportLockedSiteWebPage::siteURL(const QString& path) const { return lockedSiteAddress(context(), path); }

bool SupportLockedSiteWebPage::allowsNavigation(const QUrl& url, bool mainFrame) const {
  return rowAllows(m_row, url, mainFrame, *context().configuration);
}

bool SupportLockedSiteWebPage::rowAllows(const Row& row, const QUrl& url, bool mainFrame,
                                         const SupportServiceConfiguration& site) {
  if (mainFrame && row.browsesPublicSite)
    return SupportSiteRules::isSupportSiteURL(url, site) && !SupportSiteRules::isSignInReturnURL(url, site);
  if (!row.mainFrameAllowList || !mainFrame) return SupportSiteRules::supportSiteAllows(url, mainFrame, site);
  if (!SupportSiteRules::isSupportSiteURL(url, site) || SupportSiteRules::isSignInReturnURL(url, site)) return false;
  const QString path = SupportSiteRules::normalizedPath(url.path());
  for (const QString& allowed : *row.mainFrameAllowList)
    if (SupportSiteRules::normalizedPath(allowed) == path) return true;
  return false;
}

QStringList SupportLockedSiteWebPage::extraAllowedPaths(const std::optional<QStringList>& list,
                                                        const std::optional<QString>& formPath) {
  if (!list) return {};
  const QString form = SupportSiteRules::normalizedPath(formPath.value_or(QStringLiteral("/")));
  QStringList paths;
  for (const QString& entry : *list) {
    const QString normalized = SupportSiteRules::normalizedPath(entry);
    if (normalized == form || signInPaths().contains(normalized)) continue;
    paths << entry;
  }
  return paths;
}

void SupportLockedSiteWebPage::installScripts(bool preserveChallenge, bool includeSession, bool clearStorage) {
  QList<QPair<QString, QString>> scripts;
  if (clearStorage) scripts.append({QStringLiteral("quillora-clear-storage"), SupportPageScripts::clearStorageScript()});
  if (includeSession && context().websiteSessionScript) {
    if (const std::optional<QString> session = context().websiteSessionScript())
      scripts.append({QStringLiteral("quillora-website-session"), *session});
  }
  scripts.append({QStringLiteral("quillora-get-help-lock"),
                  SupportPageScripts::getHelpLockScript(
                      SupportPageScripts::siteOf(*context().configuration), preserveChallenge,
                      m_row.isAccountPage || m_row.watchesFormSignOut, m_row.browsesPublicSite, m_row.allowsWebsiteAuth,
                      m_row.anchoredFormPath.value_or(QString()),
                      extraAllowedPaths(m_row.mainFrameAllowList, m_row.anchoredFormPath))});
  replaceScripts(scripts);
}

void SupportLockedSiteWebPage::setShowsDifferentAccountButton(bool shows) {
  if (m_row.showsDifferentAccountButton == shows) return;
  m_row.showsDifferentAccountButton = shows;
  emit showsDifferentAccountButtonChanged();
}

void SupportLockedSiteWebPage::browsePublicSite() {
  m_row.browsesPublicSite = true;
  m_row.allowsWebsiteAuth = false;
  setShowsDifferentAccountButton(false);
  installScripts(false, true, false);
  load(siteURL(QStringLiteral("/account")));
}

void SupportLockedSiteWebPage::showSignIn(bool includeSession) {
  const std::optional<QUrl> signIn = context().beginSignIn ? context().beginSignIn() : std::nullopt;
  m_row.browsesPublicSite = false;
  m_row.allowsWebsiteAuth = false;
  setShowsDifferentAccountButton(true);
  installScripts(true, includeSession, false);
  if (signIn) load(*signIn);
}

void SupportLockedSiteWebPage::clearStorageNow() {
  webPage()->runJavaScript(SupportPageScripts::clearStorageScript(), QWebEngineScript::MainWorld);
}

void SupportLockedSiteWebPage::navigationFinished(bool) {
  if (m_clearsStorageOnce) {
    m_clearsStorageOnce = false;
    installScripts(false, false, false);
  }
  if (!m_row.isAccountPage) return;
  const QUrl current = webPage()->url();
  if (SupportSiteRules::isSupportSiteURL(current, *context().configuration) &&
      SupportSiteRules::normalizedPath(current.path()) == QLatin1String("/login")) {
    const std::function<void()> signOut = context().handleWebsiteSignOut;
    context().scheduler->async([signOut] {
      if (signOut) signOut();
    });
  }
}

void SupportLockedSiteWebPage::accountPathReported(const QString& path) {
  if (SupportSiteRules::normalizedPath(path) != QLatin1String("/login")) return;
  const std::function<void()> signOut = context().handleWebsiteSignOut;
  context().scheduler->async([signOut] {
    if (signOut) signOut();
  });
}

void SupportLockedSiteWebPage::formPathReported(const QString& path) {
  m_signOutWatcher->observe(path, webPage());
}
