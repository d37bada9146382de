// The support windows on the private desktop with the TLS stand-in: one window per identifier
// that keeps its page and history, quit protection's identifiers, a refused click with its
// notice, the sign-out that closes the account-bound windows and empties the site's storage,
// the account window's button, the live chat's title, pinning and the remembered frame.

#include "platform/testing/test_registry.h"
#include "platform/testing/web_test_process.h"

#include "platform/foundation/alert_presenter.h"
#include "platform/foundation/notification_center.h"
#include "platform/testing/log_capture.h"
#include "platform/foundation/window_frame_string.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/test_environment.h"
#include "platform/web/web_script_bridge.h"
#include "settings/store/app_settings.h"
#include "support/account/support_page_scripts.h"
#include "support/account/support_website_session.h"
#include "support/backend/support_live_chat_model.h"
#include "support/backend/support_site_rules.h"
#include "fixtures/support_account_rig.h"
#include "fixtures/support_page_rig.h"
#include "support/views/support_wide_button.h"
#include "support/web/support_live_chat_web_page.h"
#include "support/web/support_locked_site_web_page.h"
#include "support/web/support_page_context.h"
#include "support/web/support_website_engine_provider.h"
#include "support/windows/views/support_blocked_link_notice.h"
#include "support/windows/views/support_locked_site_window.h"
#include "support/windows/views/support_window_chrome.h"
#include "support/windows/views/support_window_controller.h"
#include "support/windows/views/support_window_session.h"

#include <QGuiApplication>
#include <QScopeGuard>
#include <QScreen>
#include <QToolButton>
#include <QWebEngineHistory>
#include <QWebEngineView>
#include <QLabel>
#include <QtTest>

#include <unistd.h>

QUILLORA_WEB_TEST_PROCESS()

namespace {

const QString kTrackHtml = QStringLiteral(
    "<!doctype html><body style=\"margin:0\"><a id=contact href=\"/contact\" "
    "style=\"display:block;width:400px;height:300px;background:#ddd\">Contact</a>"
    "<a id=mine href=\"/my-tickets\">Mine</a></body>");

// The support windows over the account rig: private settings and notification centre, the
// pages in the real support stores on the stand-in's site, the windows answering the account
// model, and a live-chat model that reports the chat as the test routes it.
struct SupportWindowsRig {
  SupportAccountRig account;
  NotificationCenter center;
  AppSettings settings{*account.mock.defaults, center, account.scheduler};
  std::unique_ptr<SupportLiveChatModel> liveChat;
  int visibilityAnnouncements = 0;

  explicit SupportWindowsRig(bool signedIn = false) {
    // The account model reads the remembered session when it is made.
    if (signedIn)
      account.mock.tokens.storeSession(SupportAccountRig::accessToken(QStringLiteral("u-1"), QStringLiteral("a@example.org")),
                                       QStringLiteral("refresh-1"), {});
    auto& server = account.mock.server;
    server.routeHtml(QStringLiteral("/ticket-status"), kTrackHtml);
    server.routeHtml(QStringLiteral("/my-tickets"), QStringLiteral("<!doctype html><title>Mine</title>"));
    for (const QString& path : {QStringLiteral("/account"), QStringLiteral("/login"), QStringLiteral("/contact"),
                                QStringLiteral("/vulnerability-disclosure"), QStringLiteral("/app-sign-in"), QStringLiteral("/")})
      server.routeHtml(path, QStringLiteral("<!doctype html><title>%1</title>").arg(path));
    server.route(QStringLiteral("/api/live-chat/state"), SupportMockService::json(200, QByteArray(R"({"availability":"hidden"})")));
    SupportAccountModel& model = account.account();
    liveChat = std::make_unique<SupportLiveChatModel>(account.mock.configuration, account.mock.standard, account.scheduler,
                                                      [](std::function<void(bool)> done) { done(false); });

    SupportPageContext context;
    context.configuration = &account.mock.configuration;
    context.scheduler = &account.scheduler;
    context.websiteDataStore = [](const QString& id) { return SupportWebsiteEngineProvider::websiteDataStore(id); };
    SupportSignIn* flow = &account.flow();
    context.handleSignInReturn = [flow](const QUrl& url) { flow->handleSignInReturn(url); };
    context.beginSignIn = [flow] { return flow->beginSignIn(); };
    context.discardPendingSignIn = [flow] { flow->discardPendingSignIn(); };
    SupportMockService* mock = &account.mock;
    context.websiteSessionScript = [mock] {
      return SupportPageScripts::websiteSessionScript(mock->tokens, mock->configuration, 1768473000);
    };
    context.handleWebsiteSignOut = [&model] { model.handleWebsiteSignOut(); };
    SupportPageContext::setOverride(context);

    SupportWindowController::Environment environment;
    environment.defaults = account.mock.defaults.get();
    environment.center = &center;
    environment.settings = &settings;
    environment.account = &model;
    environment.liveChat = [this]() -> SupportLiveChatModel& { return *liveChat; };
    SupportWindowController::setEnvironment(environment);
    SupportWindowOperations::install(&SupportWindowController::operations());
    center.addObserver(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"),
                       [this](const Notification&) { ++visibilityAnnouncements; });
  }
  ~SupportWindowsRig() {
    for (SupportWindowID id : SupportWindowIDs::all()) SupportWindowController::close(id);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SupportWindowOperations::install(nullptr);
    SupportWindowController::resetEnvironment();
    SupportPageContext::setOverride(std::nullopt);
  }

  static SupportLockedSiteWebPage& page(SupportWindowID id) {
    return *SupportWindowController::controllerFor(id)->session().lockedSitePage();
  }
  bool shows(SupportSiteWebPage& page, const QString& path) { return supportPageShows(page, path, account.scheduler); }
  static QVariant value(SupportSiteWebPage& page, const QString& expression) { return supportPageValue(page, expression); }
  // The notice the window shows now, or "<none>".
  static QString shownNotice(SupportWindowID id) {
    auto* controller = SupportWindowController::controllerFor(id);
    auto* notice = controller ? controller->window()->findChild<SupportBlockedLinkNotice*>() : nullptr;
    return notice && notice->isVisible() ? notice->text() : QStringLiteral("<none>");
  }
};

}  // namespace

class TestSupportWindowsSession : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    QUILLORA_REQUIRE_SESSION();
    QUILLORA_REQUIRE_TLS();
    // The account's wipe reaches the pages' engine as it does in the application.
    SupportWebsiteEngine::install(&SupportWebsiteEngineProvider::shared());
  }

  void oneWindowKeepsItsPageAndHistory() {
    SupportWindowsRig rig;
    SupportWindowController* first = SupportWindowController::show(SupportWindowID::trackTicket);
    QVERIFY(rig.shows(SupportWindowsRig::page(SupportWindowID::trackTicket), QStringLiteral("/ticket-status")));
    SupportLockedSiteWebPage& page = SupportWindowsRig::page(SupportWindowID::trackTicket);
    QWebEngineView* view = first->session().webView();
    rig.value(page, QStringLiteral("document.getElementById('mine').click(), true"));
    QVERIFY(rig.shows(page, QStringLiteral("/my-tickets")));
    QCOMPARE(first->chrome()->headerTitle(), QStringLiteral("Track ticket"));

    const int announcements = rig.visibilityAnnouncements;
    SupportWindowChrome* oldChrome = first->chrome();
    QPointer<SupportWindowChrome> guardOld(oldChrome);
    QCOMPARE(SupportWindowController::show(SupportWindowID::trackTicket), first);
    QCOMPARE(SupportWindowController::controllers().size(), 1);
    QVERIFY(!guardOld);  // the content was built anew
    QCOMPARE(first->session().webView(), view);
    QVERIFY(first->window()->isAncestorOf(view));
    QVERIFY(view->history()->canGoBack());
    QCOMPARE(rig.visibilityAnnouncements, announcements + 1);

    first->window()->showMinimized();
    QTRY_VERIFY_WITH_TIMEOUT(first->window()->isMinimized(), 5000);
    QCOMPARE(SupportWindowController::openWindowIdentifiers(), QSet<QString>{QStringLiteral("support:trackTicket")});
    SupportWindowController::close(SupportWindowID::trackTicket);
    QVERIFY(SupportWindowController::openWindowIdentifiers().isEmpty());
    QVERIFY(rig.account.mock.defaults->stringValue(QStringLiteral("SupportWindowFrame.trackTicket")));
  }

  void aRefusedClickShowsTheNoticeForEightSeconds() {
    SupportWindowsRig rig;
    SupportWindowController* controller = SupportWindowController::show(SupportWindowID::trackTicket);
    SupportLockedSiteWebPage& page = SupportWindowsRig::page(SupportWindowID::trackTicket);
    QVERIFY(rig.shows(page, QStringLiteral("/ticket-status")));
    QVERIFY(QTest::qWaitForWindowExposed(controller->window()));
    QTest::qWait(500);  // the page's first frame on screen
    const QPoint target = controller->session().webView()->mapToGlobal(QPoint(100, 100));
    SessionTools::output(QStringLiteral("/usr/bin/xdotool"),
                         {QStringLiteral("mousemove"), QString::number(target.x()), QString::number(target.y()),
                          QStringLiteral("click"), QStringLiteral("1")});
    QVERIFY(rig.account.settle([&] { return page.blockedLinkNotice().has_value(); }));
    QCOMPARE(SupportWindowsRig::shownNotice(SupportWindowID::trackTicket),
             QStringLiteral("You can use Quillora Support on this page. Close this window to leave."));
    // At the bottom of the web area.
    auto* notice = controller->window()->findChild<SupportBlockedLinkNotice*>();
    const QWidget* host = notice->parentWidget();
    QCOMPARE(notice->geometry().bottom(), host->rect().bottom());
    QCOMPARE(rig.account.mock.server.requestCount(QStringLiteral("/contact")), 0);
    rig.account.scheduler.advance(7900);
    QVERIFY(page.blockedLinkNotice());
    rig.account.scheduler.advance(100);
    QCOMPARE(SupportWindowsRig::shownNotice(SupportWindowID::trackTicket), QStringLiteral("<none>"));
    // The dismiss button hides it at once.
    page.showBlockedLinkNotice();
    controller->window()->findChild<SupportBlockedLinkNotice*>()->dismissButton()->click();
    QVERIFY(!page.blockedLinkNotice());
  }

  void signOutWithTheSignInPageClosesTheAccountBoundWindows() {
    SupportWindowsRig rig(true);
    SupportAccountModel& model = rig.account.account();
    SupportWindowController::show(SupportWindowID::account);
    SupportLockedSiteWebPage& account = SupportWindowsRig::page(SupportWindowID::account);
    QVERIFY2(rig.shows(account, QStringLiteral("/account")), qPrintable(account.webPage()->url().toString()));
    for (SupportWindowID id : {SupportWindowID::submitTicket, SupportWindowID::trackTicket, SupportWindowID::vulnerability,
                               SupportWindowID::liveChat})
      SupportWindowController::show(id);
    QCOMPARE(SupportWindowController::controllerFor(SupportWindowID::account)->chrome()->headerTitle(), QStringLiteral("Account"));
    const QString key = SupportPageScripts::scriptStringLiteral(SupportWebsiteSession::storageKey(rig.account.mock.configuration));
    QVERIFY(!rig.value(account, QStringLiteral("localStorage.getItem(%1)").arg(key)).isNull());
    rig.value(account, QStringLiteral("document.cookie = 'site=1; max-age=3600', true"));
    QCOMPARE(rig.value(account, QStringLiteral("document.cookie")).toString(), QStringLiteral("site=1"));
    QCOMPARE(SupportWindowController::openWindowIdentifiers().size(), 5);

    model.signOut(true);
    QCOMPARE(rig.account.websiteData.removals, QStringList{QStringLiteral("all")});
    // The real stores empty, then the model goes on.
    bool emptied = false;
    SupportSiteRules::removeAllSupportWebsiteData([&] { emptied = true; }, rig.account.mock.configuration);
    // Four hidden pages empty the stores while five windows close: a loaded machine takes its time.
    QVERIFY(rig.account.settle([&] { return emptied; }, 45000));
    rig.account.websiteData.completeAll();
    QCOMPARE(SupportWindowController::openWindowIdentifiers(), QSet<QString>{QStringLiteral("support:account")});
    QVERIFY(rig.shows(account, QStringLiteral("/login")));
    QVERIFY(SupportWindowController::controllerFor(SupportWindowID::account)->window()->isVisible());
    QVERIFY(rig.value(account, QStringLiteral("localStorage.getItem(%1)").arg(key)).isNull());
    QCOMPARE(rig.value(account, QStringLiteral("document.cookie")).toString(), QString());
    QCOMPARE(SupportWindowController::controllerFor(SupportWindowID::account)->chrome()->headerTitle(),
             QStringLiteral("Sign in or Create Account"));
    // The clear-storage script went with the finished load of "/login".
    QVERIFY(rig.account.settle([&] { return !account.clearsStorageOnce(); }));
  }

  // A sign-in that failed is said in the window the user signs in from, and goes once cleared.
  void aFailedSignInIsShown() {
    SupportWindowsRig rig;
    SupportAccountModel& model = rig.account.account();
    SupportWindowController* controller = SupportWindowController::show(SupportWindowID::account);
    auto* content = controller->window()->findChild<SupportLockedSiteWindow*>();
    QVERIFY(content);
    QVERIFY(!content->signInError());
    model.setErrorText(QStringLiteral("Couldn't finish signing in. Please try again."));
    QVERIFY(content->signInError());
    QCOMPARE(content->signInError()->text(), QStringLiteral("Couldn't finish signing in. Please try again."));
    QVERIFY(content->signInError()->isVisibleTo(controller->window()));
    model.setErrorText(std::nullopt);
    QVERIFY(!content->signInError());
  }

  void differentAccountButtonWaitsForTheSwitch() {
    SupportWindowsRig rig;
    SupportAccountModel& model = rig.account.account();
    SupportWindowController* controller = SupportWindowController::show(SupportWindowID::account);
    SupportLockedSiteWebPage& page = SupportWindowsRig::page(SupportWindowID::account);
    QVERIFY(rig.shows(page, QStringLiteral("/app-sign-in")));
    auto* content = controller->window()->findChild<SupportLockedSiteWindow*>();
    QVERIFY(content->differentAccountButton());
    QVERIFY(content->differentAccountButton()->isEnabled());
    model.useDifferentAccount();
    QVERIFY(model.switchingAccount());
    content = controller->window()->findChild<SupportLockedSiteWindow*>();
    QVERIFY(!content->differentAccountButton()->isEnabled());
    const QUrl before = page.webPage()->url();
    rig.account.websiteData.completeAll();  // the store is empty: the windows reload
    QVERIFY(!model.switchingAccount());
    QVERIFY(rig.account.settle([&] { return page.webPage()->url() != before && !page.webPage()->isLoading(); }));
    QCOMPARE(page.webPage()->url().path(), QStringLiteral("/app-sign-in"));
    content = controller->window()->findChild<SupportLockedSiteWindow*>();
    QVERIFY(content->differentAccountButton()->isEnabled());

    // After a sign-in the account page browses the site: no button.
    SupportWindowController::showAccount();
    QVERIFY(rig.shows(page, QStringLiteral("/account")));
    QVERIFY(!controller->window()->findChild<SupportLockedSiteWindow*>()->differentAccountButton());
  }

  void liveChatTitleAndPin() {
    SupportWindowsRig rig;
    SupportWindowController* chat = SupportWindowController::show(SupportWindowID::liveChat);
    QSignalSpy answered(rig.liveChat.get(), &SupportLiveChatModel::availabilityChanged);
    QVERIFY(rig.shows(*chat->session().liveChatWebPage(), QStringLiteral("/")));
    QVERIFY(rig.account.settle([&] { return !answered.isEmpty(); }));
    QCOMPARE(chat->chrome()->headerTitle(), QString());
    rig.account.mock.server.route(QStringLiteral("/api/live-chat/state"),
                                  SupportMockService::json(200, QByteArray(R"({"availability":"available"})")));
    rig.liveChat->refresh();
    QVERIFY(rig.account.settle([&] { return chat->chrome()->headerTitle() == QLatin1String("Live Chat"); }));

    chat->session().liveChatWebPage()->showBlockedLinkNotice();
    QCOMPARE(SupportWindowsRig::shownNotice(SupportWindowID::liveChat),
             QStringLiteral("You can use Live Chat on this page. Close this window to leave."));

    const int announcements = rig.visibilityAnnouncements;
    chat->setPinned(true);
    QVERIFY(chat->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(chat->session().isWindowPinned());
    QCOMPARE(rig.visibilityAnnouncements, announcements + 1);
    chat->setPinned(false);
    QVERIFY(!chat->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // Closed and opened again: a new page at the saved frame.
    QPointer<SupportLiveChatWebPage> firstPage = chat->session().liveChatWebPage();
    chat->window()->setGeometry(200, 150, 380, 520);
    SupportWindowController::close(SupportWindowID::liveChat);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!firstPage);
    chat = SupportWindowController::show(SupportWindowID::liveChat);
    QCOMPARE(chat->window()->geometry().size(), QSize(380, 520));
  }

  void savedFramesThatCannotBeUsedAreCentred() {
    SupportWindowsRig rig;
    const QRect primary = QGuiApplication::primaryScreen()->availableGeometry();
    const auto centredOnPrimary = [&](SupportWindowController* controller) {
      const QRect frame = controller->window()->geometry();
      return frame.size() == QSize(760, 820) && qAbs(frame.center().x() - primary.center().x()) <= 2;
    };
    rig.account.mock.defaults->set(QStringLiteral("SupportWindowFrame.account"),
                                   WindowFrameString::encode(QRectF(100, 100, 600, 600)));
    SupportWindowController* account = SupportWindowController::show(SupportWindowID::account);
    QVERIFY2(centredOnPrimary(account), qPrintable(WindowFrameString::encode(account->window()->geometry())));
    SupportWindowController::close(SupportWindowID::account);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    rig.account.mock.defaults->set(QStringLiteral("SupportWindowFrame.account"),
                                   WindowFrameString::encode(QRectF(100, 100, 560, 640)));
    account = SupportWindowController::show(SupportWindowID::account);
    QCOMPARE(account->window()->geometry().size(), QSize(560, 640));
    SupportWindowController::close(SupportWindowID::account);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A frame on the second monitor, which is then removed.
    rig.account.mock.defaults->set(QStringLiteral("SupportWindowFrame.submitTicket"),
                                   WindowFrameString::encode(QRectF(2400, 100, 760, 820)));
    SessionTools::output(QStringLiteral("/usr/bin/xrandr"), {QStringLiteral("--delmonitor"), QStringLiteral("M-2")});
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::screens().size(), 1, 10000);
    SupportWindowController* ticket = SupportWindowController::show(SupportWindowID::submitTicket);
    const bool centred = centredOnPrimary(ticket);
    SupportWindowController::close(SupportWindowID::submitTicket);
    SessionTools::output(QStringLiteral("/usr/bin/xrandr"), {QStringLiteral("--setmonitor"), QStringLiteral("M-2"),
                                                            QStringLiteral("1920/508x1080/286+1920+0"), QStringLiteral("none")});
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::screens().size(), 2, 10000);
    QVERIFY(centred);
  }

  // As root the web engine refuses to start without its sandbox and ends the process: the
  // window is not made, a notice says why, and the process goes on.
  void aPageTheEngineCannotShowSaysSoInsteadOfEndingTheProcess() {
    if (::geteuid() != 0) QSKIP("only the root user is refused by the web engine");
    struct Notices final : AlertPresenter {
      void present(const AlertRequest& request, Completion completion) override {
        shown << request;
        completion(0);
      }
      QList<AlertRequest> shown;
    } notices;
    AlertPresenter::install(&notices);
    const QByteArray sandbox = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    const auto restore = qScopeGuard([&] {
      qputenv("QTWEBENGINE_DISABLE_SANDBOX", sandbox);
      AlertPresenter::install(nullptr);
    });
    SupportWindowsRig rig;
    LogCapture log;
    QCOMPARE(SupportWindowController::show(SupportWindowID::submitTicket), nullptr);
    SupportWindowController::showAccount();
    QVERIFY(!SupportWindowController::controllers().contains(SupportWindowID::submitTicket));
    QVERIFY(!SupportWindowController::controllers().contains(SupportWindowID::account));
    QCOMPARE(notices.shown.size(), 2);
    QCOMPARE(notices.shown.first().title, QStringLiteral("Support Page Unavailable"));
    QVERIFY(notices.shown.first().message.contains(QStringLiteral("runs as the root user")));
    QVERIFY(log.contains(QStringLiteral("[Quillora Support] page not opened")));
  }
};

QUILLORA_TEST_MAIN(TestSupportWindowsSession)
#include "test_support_windows_session.moc"
