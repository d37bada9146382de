#include "support/web/support_site_web_page.h"

#include "platform/foundation/scheduler.h"
#include "support/web/support_page_relays.h"
#include "support/account/support_website_session.h"
#include "support/web/support_website_sign_out_watcher.h"
#include "support/backend/support_site_rules.h"

#include <QPointer>
#include <QSet>
#include <QThread>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

SupportPolicyWebEnginePage::SupportPolicyWebEnginePage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent) {}

bool SupportPolicyWebEnginePage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
  return policy ? policy(url, type, isMainFrame) : false;
}

SupportSiteWebPage::SupportSiteWebPage(SupportPageContext context, const QString& storeID, QString noticeText,
                                       QObject* parent)
    : QObject(parent), m_context(std::move(context)), m_noticeText(std::move(noticeText)) {
  m_page = new SupportPolicyWebEnginePage(m_context.websiteDataStore(storeID), this);
  m_messaging = new SupportPageMessaging(m_page);
  m_blockedLinkRelay = new SupportBlockedLinkRelay(*m_context.configuration, this);
  m_locationRelay = new SupportAccountLocationRelay(*m_context.configuration, this);
  const std::function<void()> signOut = m_context.handleWebsiteSignOut;
  Scheduler* scheduler = m_context.scheduler;
  m_signOutWatcher = std::make_unique<SupportWebsiteSignOutWatcher>(
      SupportWebsiteSession::storageKey(*m_context.configuration), [signOut, scheduler] {
        scheduler->async([signOut] {
          if (signOut) signOut();
        });
      });
  QPointer<SupportSiteWebPage> self(this);
  m_blockedLinkRelay->onBlocked = [self] {
    if (self) self->showBlockedLinkNotice();
  };
  m_page->policy = [this](const QUrl& url, QWebEnginePage::NavigationType type, bool mainFrame) {
    return decideNavigation(url, type, mainFrame);
  };
  connect(m_page, &QWebEnginePage::newWindowRequested, this, &SupportSiteWebPage::newWindowRequested);
  connect(m_page, &QWebEnginePage::loadStarted, this, [this] { m_loading = true; });
  connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
    m_loading = false;
    navigationFinished(ok);
  });
}

SupportSiteWebPage::~SupportSiteWebPage() {
  // The hide task finds a newer generation (or no page) and does nothing.
  ++m_noticeGeneration;
  m_page->policy = nullptr;
}

void SupportSiteWebPage::registerHandlers(bool location) {
  m_messaging->addHandler(QStringLiteral("quilloraBlockedLink"), m_blockedLinkRelay);
  if (location) m_messaging->addHandler(QStringLiteral("quilloraAccountLocation"), m_locationRelay);
}

void SupportSiteWebPage::replaceScripts(const QList<QPair<QString, QString>>& scripts) {
  static const QSet<QString> channelScripts{QStringLiteral("quillora-webchannel"), QStringLiteral("quillora-message-bridge")};
  QWebEngineScriptCollection& collection = m_page->scripts();
  for (const QWebEngineScript& script : collection.toList())
    if (!channelScripts.contains(script.name())) collection.remove(script);
  for (const auto& [name, source] : scripts) collection.insert(supportDocumentScript(name, source));
}

void SupportSiteWebPage::handSignInReturn(const QUrl& url) {
  const std::function<void(const QUrl&)> handle = m_context.handleSignInReturn;
  m_context.scheduler->async([handle, url] {
    if (handle) handle(url);
  });
}

bool SupportSiteWebPage::decideNavigation(const QUrl& url, QWebEnginePage::NavigationType type, bool mainFrame) {
  if (url.isEmpty()) return false;
  if (SupportSiteRules::isSignInReturnURL(url, *m_context.configuration)) {
    handSignInReturn(url);
    return false;
  }
  // A redirect of the main frame is where the address of the response is known: the same rule
  // decides it as the main frame's navigation.
  if (allowsNavigation(url, mainFrame)) return true;
  if (type == QWebEnginePage::NavigationTypeLinkClicked) showBlockedLinkNotice();
  return false;
}

void SupportSiteWebPage::newWindowRequested(QWebEngineNewWindowRequest& request) {
  // Never a second page: the request is left unanswered, so no window opens.
  const QUrl url = request.requestedUrl();
  if (url.isEmpty()) {
    showBlockedLinkNotice();
  } else if (SupportSiteRules::isSignInReturnURL(url, *m_context.configuration)) {
    handSignInReturn(url);
  } else if (allowsNavigation(url, true)) {
    load(url);
  } else {
    showBlockedLinkNotice();
  }
}

void SupportSiteWebPage::load(const QUrl& url) {
  const quint64 generation = ++m_loadGeneration;
  m_page->load(url);
  QPointer<SupportSiteWebPage> self(this);
  m_context.scheduler->after(kLoadTimeoutMs, [self, generation] {
    if (!self || self->m_loadGeneration != generation || !self->m_loading) return;
    self->m_page->triggerAction(QWebEnginePage::Stop);
  }, this);
}

void SupportSiteWebPage::navigationFinished(bool) {}

void SupportSiteWebPage::setNotice(const std::optional<QString>& notice) {
  m_notice = notice;
  emit blockedLinkNoticeChanged();
}

void SupportSiteWebPage::showBlockedLinkNotice() {
  if (QThread::currentThread() != thread()) {
    QPointer<SupportSiteWebPage> self(this);
    QMetaObject::invokeMethod(this, [self] {
      if (self) self->showBlockedLinkNotice();
    }, Qt::QueuedConnection);
    return;
  }
  const quint64 generation = ++m_noticeGeneration;
  setNotice(m_noticeText);
  QPointer<SupportSiteWebPage> self(this);
  m_context.scheduler->after(kNoticeDurationMs, [self, generation] {
    if (self && self->m_noticeGeneration == generation) self->setNotice(std::nullopt);
  }, this);
}

void SupportSiteWebPage::dismissBlockedLinkNotice() {
  ++m_noticeGeneration;
  setNotice(std::nullopt);
}
