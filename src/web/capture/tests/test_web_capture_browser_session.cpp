// The tabbed capture browser in real windows over a loopback server: the primary window, the
// address field, Capture Full Page end to end, the session of the primary window, cascading
// windows, the window limit, stored frames and networking switched off.

#include "platform/testing/recording_alert_presenter.h"
#include "platform/testing/test_registry.h"
#include "platform/testing/web_test_process.h"
#include "fixtures/scripted_scan_capture_service.h"
#include "fixtures/web_capture_browser_rig.h"

#include "web/capture/fullpage/scans/views/web_capture_scan_side_panel.h"
#include "web/capture/fullpage/scans/web_capture_page_scan_coordinator.h"
#include "web/capture/views/web_capture_address_text_field.h"
#include "web/capture/views/web_capture_browser_window.h"
#include "web/capture/views/web_capture_home_view.h"
#include "web/capture/views/web_capture_view.h"
#include "web/capture/views/web_capture_window_controller.h"
#include "web/capture/web_capture_browser_service_provider.h"
#include "web/capture/web_capture_engine.h"
#include "web/capture/web_capture_view_model.h"
#include "web/capture/web_capture_window_frame_store.h"

#include "platform/foundation/window_frame_string.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>

QUILLORA_WEB_TEST_PROCESS()

namespace {

constexpr int kBrowserLoadMs = 30000;

// Every test starts and ends without capture windows, and opens them over its own rig.
struct BrowserSessionScope {
  WebCaptureBrowserRig& rig;
  explicit BrowserSessionScope(WebCaptureBrowserRig& r) : rig(r) {
    WebCaptureWindowController::environmentFactory() = [&r] { return r.environment(); };
  }
  ~BrowserSessionScope() {
    WebCaptureWindowController::closeAllWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    WebCaptureWindowController::environmentFactory() = [] { return WebCaptureViewModelEnvironment::standard(); };
  }
};

bool browserPageReady(WebCaptureViewModel& model) {
  return QTest::qWaitFor([&] {
    const auto state = model.activeNavigationState();
    return state && !state->isLoading && state->isDocumentReady;
  }, kBrowserLoadMs);
}

QStringList chipTitles(WebCaptureView& view) {
  QStringList titles;
  for (QToolButton* select : view.tabStrip()->findChildren<QToolButton*>(QStringLiteral("webCaptureTabSelect"))) {
    if (!select->parentWidget()->isHidden()) titles << select->text();
  }
  return titles;
}

// The chips after the view's coalesced redraw.
QStringList settledChipTitles(WebCaptureView& view) {
  QTest::qWait(20);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return chipTitles(view);
}

QRect availableCentre(const QSize& size) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  const QPoint offset((area.width() - size.width()) / 2, (area.height() - size.height()) / 2);
  return QRect(area.topLeft() + offset, size);
}

}  // namespace

class TestWebCaptureBrowserSession : public QObject {
  Q_OBJECT
 private slots:
  void init() { QUILLORA_REQUIRE_SESSION(); }

  void primaryWindowLoadsTypedAddressAndCapturesTheFullPage() {
    WebCaptureBrowserRig rig;
    BrowserSessionScope scope(rig);
    rig.server.routeHtml(QStringLiteral("/long.html"), WebCaptureBrowserRig::tallPage(QStringLiteral("Long Page"), 3000));

    WebCaptureWindowController::showPrimaryWindow();
    QCOMPARE(WebCaptureWindowController::controllers().size(), 1);
    WebCaptureWindowController* controller = WebCaptureWindowController::controllers().first();
    QTRY_VERIFY(controller->window()->isVisible());
    QCOMPARE(controller->window()->geometry(), availableCentre(QSize(900, 700)));
    WebCaptureView& view = *controller->view();
    QTRY_VERIFY(view.homeView()->isVisible());
    QCOMPARE(view.findChild<QToolButton*>(QStringLiteral("webCaptureTabClose")), nullptr);
    // The door again brings the same window forward.
    WebCaptureWindowController::showPrimaryWindow();
    QCOMPARE(WebCaptureWindowController::controllers().size(), 1);

    WebCaptureAddressTextField* field = view.addressField();
    QApplication::setActiveWindow(controller->window());
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    QTest::keyClicks(field, rig.server.url(QStringLiteral("/long.html")).toString());
    QTest::keyClick(field, Qt::Key_Return);
    WebCaptureViewModel& model = controller->viewModel();
    QVERIFY(browserPageReady(model));
    QTRY_COMPARE(settledChipTitles(view), QStringList{QStringLiteral("Long Page")});
    QTRY_VERIFY(!view.homeView()->isVisible());

    auto* capture = view.findChild<QPushButton*>(QStringLiteral("webCaptureCaptureFullPage"));
    QTRY_VERIFY(capture->isEnabled());
    QCOMPARE(capture->toolTip(), QStringLiteral("Capture the full page"));
    capture->click();
    QTRY_VERIFY_WITH_TIMEOUT(model.statusMessage().value_or(QString()).startsWith(QLatin1String("Saved ")), 120000);
    const QString fileName = model.statusMessage()->mid(6);
    QVERIFY(fileName.startsWith(QLatin1String("Web Capture 127.0.0.1 ")));
    QVERIFY(fileName.endsWith(QLatin1String(".png")));
    QCOMPARE(rig.history->entries().size(), 1);
    QCOMPARE(rig.history->entries().first().fileName, fileName);
    QCOMPARE(rig.reveals.size(), 1);
    QVERIFY(QFileInfo::exists(rig.reveals.first().first().toLocalFile()));
    QCOMPARE(QFileInfo(rig.reveals.first().first().toLocalFile()).dir().dirName(), QStringLiteral("Quillora Web Capture"));

    // With the scan validated, the next capture goes straight to the final image.
    QTRY_VERIFY(capture->isEnabled());
    capture->click();
    QTRY_VERIFY_WITH_TIMEOUT(rig.history->entries().size() == 2, 120000);
  }

  void typingSurvivesASlowLoadAndTabsShowTheirOwnAddress() {
    WebCaptureBrowserRig rig;
    BrowserSessionScope scope(rig);
    rig.server.routeHtml(QStringLiteral("/slow"), WebCaptureBrowserRig::tallPage(QStringLiteral("Slow"), 800), 1500);
    rig.server.routeHtml(QStringLiteral("/fast"), WebCaptureBrowserRig::tallPage(QStringLiteral("Fast"), 800));
    WebCaptureWindowController::showPrimaryWindow();
    WebCaptureWindowController* controller = WebCaptureWindowController::controllers().first();
    WebCaptureViewModel& model = controller->viewModel();
    WebCaptureView& view = *controller->view();

    model.openURL(rig.server.url(QStringLiteral("/fast")));
    QVERIFY(browserPageReady(model));
    const QUuid fastTab = *model.activeTabID();
    model.newTab();
    model.openURL(rig.server.url(QStringLiteral("/slow")));
    QApplication::setActiveWindow(controller->window());
    view.addressField()->setFocus();
    QTRY_VERIFY(view.addressField()->hasFocus());
    view.addressField()->selectAll();
    QTest::keyClicks(view.addressField(), QStringLiteral("typed.example"));
    QVERIFY(browserPageReady(model));
    QTest::qWait(50);
    QCOMPARE(view.addressField()->text(), QStringLiteral("typed.example"));
    QCOMPARE(model.urlFieldText(), QStringLiteral("typed.example"));

    view.selectTab(fastTab);
    QCOMPARE(model.urlFieldText(), rig.server.url(QStringLiteral("/fast")).toString());
    QTRY_COMPARE(view.addressField()->text(), rig.server.url(QStringLiteral("/fast")).toString());

    // Bad input keeps the page; closing the last tab leaves a blank "New Tab".
    model.setURLFieldText(QStringLiteral("foo bar"));
    model.submitAddress();
    QCOMPARE(model.statusMessage(), QStringLiteral("“foo bar” is not a valid URL."));
    QCOMPARE(model.activeNavigationState()->url, rig.server.url(QStringLiteral("/fast")));
    const QList<WebCaptureTab> open = model.tabs();
    for (const WebCaptureTab& tab : open) model.closeTab(tab.id);
    QCOMPARE(model.tabs().size(), 1);
    QCOMPARE(model.tabs().first().title, QStringLiteral("New Tab"));
    QCOMPARE(model.urlFieldText(), QString());
    QTRY_COMPARE(view.addressField()->text(), QString());
  }

  // A page the server sends with 404, a port nobody answers on, a page slow to answer: the
  // status names the answer or the reason in plain words, the server's page can be captured,
  // and the address field shows where a load goes while it is under way.
  void failedAndSlowLoadsSayWhatHappens() {
    WebCaptureBrowserRig rig;
    rig.server.route(QStringLiteral("/missing"),
                     {404, "text/html; charset=utf-8",
                      WebCaptureBrowserRig::tallPage(QStringLiteral("Missing"), 1200).toUtf8(), {}, 0});
    rig.server.routeHtml(QStringLiteral("/slow"), WebCaptureBrowserRig::tallPage(QStringLiteral("Slow"), 800), 4000);
    rig.server.routeHtml(QStringLiteral("/fast"), WebCaptureBrowserRig::tallPage(QStringLiteral("Fast"), 800));
    WebCaptureViewModel model(WebCaptureWindowController::additionalConfiguration(std::nullopt), rig.environment());

    model.openURL(rig.server.url(QStringLiteral("/missing")));
    QTRY_VERIFY_WITH_TIMEOUT(model.statusMessage().has_value(), kBrowserLoadMs);
    const QString status = *model.statusMessage();
    QCOMPARE(status, QStringLiteral("Navigation failed: The server answered 404 Not Found."));
    QVERIFY(!status.contains(QLatin1Char('<')));
    QCOMPARE(model.activeTab()->title, QStringLiteral("Missing"));
    QTRY_VERIFY_WITH_TIMEOUT(model.canStartCapture(), kBrowserLoadMs);

    // Nobody listens on a port just given up.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    model.setURLFieldText(QStringLiteral("http://127.0.0.1:%1/").arg(port));
    model.submitAddress();
    QTRY_COMPARE_WITH_TIMEOUT(model.statusMessage(), std::optional<QString>(QStringLiteral("Navigation failed: The server refused the connection.")),
                              kBrowserLoadMs);

    model.openURL(rig.server.url(QStringLiteral("/fast")));
    QVERIFY(browserPageReady(model));
    const QString slow = rig.server.url(QStringLiteral("/slow")).toString();
    model.setURLFieldText(slow);
    model.submitAddress();
    QTRY_VERIFY_WITH_TIMEOUT(model.activeNavigationState()->isLoading, kBrowserLoadMs);
    QTest::qWait(1000);
    QVERIFY(model.activeNavigationState()->isLoading);
    QCOMPARE(model.urlFieldText(), slow);
    QCOMPARE(model.activeNavigationState()->url.toString(), slow);
    QVERIFY(browserPageReady(model));
    QCOMPARE(model.urlFieldText(), slow);
  }

  // The scan panel over a window of its default size, after a series with three scans of a tall
  // page and notes of three lines: every line and label shows whole, and the thumbnails are wide
  // enough to read, in a light and a dark palette.
  void theScanPanelFitsTheDefaultWindow() {
    WebCaptureBrowserRig rig;
    BrowserSessionScope scope(rig);
    rig.server.routeHtml(QStringLiteral("/page"), WebCaptureBrowserRig::tallPage(QStringLiteral("Page"), 1500));
    WebCaptureWindowController::showPrimaryWindow();
    WebCaptureWindowController* controller = WebCaptureWindowController::controllers().first();
    QTRY_VERIFY(controller->window()->isVisible());
    QCOMPARE(controller->window()->size(), QSize(900, 700));
    WebCaptureViewModel& model = controller->viewModel();
    model.openURL(rig.server.url(QStringLiteral("/page")));
    QVERIFY(browserPageReady(model));

    ScriptedScanCaptureService service(Scheduler::main());
    service.heights = {1000, 20000, 20000};
    service.imageSize = QSize(1280, 20000);
    service.renderingProblems = {QStringLiteral("Repeated sticky or fixed header cropped from tile 12."),
                                 QStringLiteral("A fixed header stayed pinned while the page scrolled."),
                                 QStringLiteral("Page truncated at 32000 points.")};
    model.pageScans().startScansThenSave(*model.activeTabID(), rig.server.url(QStringLiteral("/page")), service);
    QTRY_VERIFY_WITH_TIMEOUT(model.pageScans().validationFinished() && !model.pageScans().isSavingFinal(), 30000);
    auto* panel = controller->window()->findChild<WebCaptureScanSidePanel*>();
    QVERIFY(panel);
    QTRY_VERIFY(panel->isVisible());
    QCOMPARE(panel->findChildren<QToolButton*>().size(), 3);

    const QPalette light = controller->window()->palette();
    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(0x24, 0x26, 0x2b));
    dark.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xea));
    dark.setColor(QPalette::ButtonText, QColor(0xe8, 0xe8, 0xea));
    dark.setColor(QPalette::PlaceholderText, QColor(0xb4, 0xb6, 0xbc));
    dark.setColor(QPalette::Mid, QColor(0x50, 0x52, 0x58));
    for (const auto& [name, palette] : {std::pair{QStringLiteral("light"), light}, std::pair{QStringLiteral("dark"), dark}}) {
      controller->window()->setPalette(palette);
      QTest::qWait(50);
      // To look at: QUILLORA_PANEL_GRABS names a folder for the window's pictures.
      if (const QString folder = qEnvironmentVariable("QUILLORA_PANEL_GRABS"); !folder.isEmpty())
        controller->window()->grab().save(folder + QStringLiteral("/scan-panel-") + name + QStringLiteral(".png"));
      const QRect shown = panel->rect();
      for (QLabel* label : panel->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty()) continue;
        const QRect at(label->mapTo(panel, QPoint(0, 0)), label->size());
        QVERIFY2(shown.contains(at), qPrintable(name + QStringLiteral(": ") + label->text()));
        const int needed = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
        QVERIFY2(label->height() >= needed, qPrintable(label->text()));
      }
      for (QToolButton* thumbnail : panel->findChildren<QToolButton*>()) {
        const QRect at(thumbnail->mapTo(panel, QPoint(0, 0)), thumbnail->size());
        QVERIFY2(shown.contains(at), qPrintable(name + QStringLiteral(": ") + thumbnail->text()));
        QVERIFY(thumbnail->height() >= thumbnail->sizeHint().height());
        QVERIFY(thumbnail->width() >= thumbnail->sizeHint().width());
        QVERIFY2(thumbnail->iconSize().width() >= 96, qPrintable(QString::number(thumbnail->iconSize().width())));
      }
    }
  }

  void openingBookmarkingAndFailuresFollowTheActiveTab() {
    WebCaptureBrowserRig rig;
    rig.server.routeHtml(QStringLiteral("/a"), WebCaptureBrowserRig::tallPage(QStringLiteral("New Tab"), 600));
    rig.server.routeHtml(QStringLiteral("/a/"), WebCaptureBrowserRig::tallPage(QStringLiteral("Slash"), 600));
    WebCaptureViewModel model(WebCaptureWindowController::additionalConfiguration(std::nullopt), rig.environment());
    const QUrl a = rig.server.url(QStringLiteral("/a"));
    model.openURL(a);  // the blank active tab takes it
    QCOMPARE(model.tabs().size(), 1);
    QVERIFY(browserPageReady(model));
    const QUuid first = *model.activeTabID();
    model.openURL(rig.server.url(QStringLiteral("/a/")));  // another address: a new tab
    QCOMPARE(model.tabs().size(), 2);
    QVERIFY(browserPageReady(model));
    model.openURL(a);  // shown already: that tab, nothing loaded
    QCOMPARE(model.tabs().size(), 2);
    QCOMPARE(*model.activeTabID(), first);

    // A page titled "New Tab" is bookmarked by its host; bookmarks are never merged.
    model.addBookmark();
    model.addBookmark();
    QCOMPARE(rig.bookmarks->bookmarks().size(), 2);
    QCOMPARE(rig.bookmarks->bookmarks().first().title, QStringLiteral("127.0.0.1"));
    QCOMPARE(rig.bookmarks->bookmarks().first().url, a.toString());
    QCOMPARE(model.statusMessage(), QStringLiteral("Bookmarked “127.0.0.1”"));
    model.openBookmark({QUuid::createUuid(), QStringLiteral("Bad"), QStringLiteral("http://exa mple.com"), {}});
    QCOMPARE(model.statusMessage(), QStringLiteral("“http://exa mple.com” is not a valid URL."));

    // Failures of a tab in the background are not shown.
    const QUuid background = model.tabs().at(1).id;
    model.engine().navigationFailed(background, QStringLiteral("boom"));
    QCOMPARE(model.statusMessage(), QStringLiteral("“http://exa mple.com” is not a valid URL."));
    model.engine().navigationFailed(first, QString());
    QCOMPARE(model.statusMessage(), WebCaptureError::navigationFailed().description());

    // Home resets the tab to a blank "New Tab"; the window without restore writes no session.
    model.goHome();
    QCOMPARE(model.activeTab()->title, QStringLiteral("New Tab"));
    QCOMPARE(model.urlFieldText(), QString());
    QVERIFY(!model.canBookmark());
    model.persistSession();
    QVERIFY(!rig.defaults->object(WebCaptureSessionStore::kPrimaryKey).isValid());
    model.prepareForClose();
    QVERIFY(model.tabs().isEmpty());
  }

  void primarySessionIsKeptAndRestored() {
    WebCaptureBrowserRig rig;
    BrowserSessionScope scope(rig);
    rig.settings->setWebCaptureRestoreLastSession(true);
    rig.server.routeHtml(QStringLiteral("/one"), WebCaptureBrowserRig::tallPage(QStringLiteral("One"), 600));
    rig.server.routeHtml(QStringLiteral("/two"), WebCaptureBrowserRig::tallPage(QStringLiteral("Two"), 600));
    // The primary window's store is the shared one in the application; here the rig's.
    WebCaptureWindowConfiguration primary = WebCaptureWindowController::primaryConfiguration();
    primary.sessionStore = rig.sessions.get();

    {
      WebCaptureViewModel model(primary, rig.environment());
      model.openURL(rig.server.url(QStringLiteral("/one")));  // into the first, blank tab
      model.newTab();                                          // a blank tab between the pages
      model.newTab();
      model.openURL(rig.server.url(QStringLiteral("/two")));  // into the new, blank tab
      QVERIFY(browserPageReady(model));
      QCOMPARE(model.tabs().size(), 3);
      model.persistSession();
      const auto stored = WebCaptureSessionStore::load(*rig.defaults, WebCaptureSessionStore::kPrimaryKey);
      QVERIFY(stored);
      QCOMPARE(stored->tabURLs, (QStringList{rig.server.url(QStringLiteral("/one")).toString(),
                                             rig.server.url(QStringLiteral("/two")).toString()}));
      QCOMPARE(stored->activeTabIndex, 1);

      // The active position counts saved tabs only: a blank tab before the active one does not
      // move the restored selection onto another page.
      model.closeTab(model.tabs().first().id);                // [blank, two]
      model.openURL(rig.server.url(QStringLiteral("/one")));  // [blank, two, one]
      model.openURL(rig.server.url(QStringLiteral("/two")));  // activates two
      model.persistSession();
      QCOMPARE(rig.sessions->snapshot()->activeTabIndex, 0);
      model.newTab();  // a blank active tab is stored as 0
      model.persistSession();
      QCOMPARE(rig.sessions->snapshot()->activeTabIndex, 0);
      model.closeTab(*model.activeTabID());
      model.openURL(rig.server.url(QStringLiteral("/one")));
      model.closeTab(model.tabs().first().id);  // [two, one]
      model.openURL(rig.server.url(QStringLiteral("/two")));
      model.persistSession();
      model.prepareForClose();
    }
    {
      WebCaptureSessionStore fresh(*rig.defaults, WebCaptureSessionStore::kPrimaryKey);
      primary.sessionStore = &fresh;
      WebCaptureViewModel model(primary, rig.environment());
      QCOMPARE(model.tabs().size(), 2);
      QCOMPARE(*model.activeTabID(), model.tabs().at(0).id);
      QVERIFY(browserPageReady(model));
      QCOMPARE(model.activeNavigationState()->url, rig.server.url(QStringLiteral("/two")));
      model.prepareForClose();
    }

    rig.sessions->save({{QStringLiteral("ftp://x")}, 0});
    {
      primary.sessionStore = rig.sessions.get();
      WebCaptureViewModel model(primary, rig.environment());
      QCOMPARE(model.tabs().size(), 1);
      QVERIFY(model.tabs().first().url.isEmpty());
      model.prepareForClose();
    }

    // Additional windows never read or write the key.
    const QVariant before = rig.defaults->object(WebCaptureSessionStore::kPrimaryKey);
    {
      WebCaptureViewModel model(WebCaptureWindowController::additionalConfiguration(std::nullopt), rig.environment());
      QCOMPARE(model.tabs().size(), 1);
      model.openURL(rig.server.url(QStringLiteral("/one")));
      model.persistSession();
      model.prepareForClose();
    }
    QCOMPARE(rig.defaults->object(WebCaptureSessionStore::kPrimaryKey), before);
  }

  void windowsCascadeStopAtTenAndCloseWhenNetworkingGoesOff() {
    WebCaptureBrowserRig rig;
    BrowserSessionScope scope(rig);
    RecordingAlertPresenter alerts;
    rig.settings->setWebCaptureRestoreLastSession(true);
    // A stored frame too small to use: the primary window opens at its default size, centred.
    rig.defaults->set(QStringLiteral("WebCaptureWindowFrame"), WindowFrameString::encode(QRectF(40, 40, 590, 700)));
    WebCaptureWindowController::showPrimaryWindow();
    WebCaptureWindowController* first = WebCaptureWindowController::controllers().first();
    QTRY_VERIFY(first->window()->isVisible());
    QCOMPARE(first->window()->geometry(), availableCentre(QSize(900, 700)));
    QApplication::setActiveWindow(first->window());

    QVERIFY(WebCaptureWindowController::openNewWindow());
    WebCaptureWindowController* second = WebCaptureWindowController::controllers().at(1);
    QCOMPARE(second->window()->geometry(), first->window()->geometry().translated(28, 28));
    for (int i = 2; i < 10; ++i) QVERIFY(WebCaptureWindowController::openNewWindow());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (WebCaptureWindowController* controller : WebCaptureWindowController::controllers()) {
      QVERIFY(QRectF(QGuiApplication::screenAt(controller->window()->geometry().center())->availableGeometry())
                  .contains(QRectF(controller->window()->geometry())) ||
              area.contains(controller->window()->geometry()));
    }
    QVERIFY(!WebCaptureWindowController::openNewWindow());
    QCOMPARE(WebCaptureWindowController::controllers().size(), 10);
    QCOMPARE(alerts.alerts.size(), 1);
    QCOMPARE(alerts.alerts.first().title, QStringLiteral("Web Capture window limit"));

    // Networking off: the settings store closes every capture window and drops the session.
    rig.server.routeHtml(QStringLiteral("/kept"), WebCaptureBrowserRig::tallPage(QStringLiteral("Kept"), 600));
    first->viewModel().openURL(rig.server.url(QStringLiteral("/kept")));
    QVERIFY(browserPageReady(first->viewModel()));
    WebCaptureBrowserServiceProvider provider(*rig.defaults);
    provider.closeWindows = [] { WebCaptureWindowController::closeAllWindows(); };
    WebCaptureBrowserServices::install(&provider);
    rig.settings->setWebCaptureNetworkEnabled(false);
    rig.scheduler.runPending();
    WebCaptureBrowserServices::install(nullptr);
    QCOMPARE(WebCaptureWindowController::controllers().size(), 0);
    QVERIFY(!rig.defaults->object(WebCaptureSessionStore::kPrimaryKey).isValid());
    // Closing stored the primary frame under the shared key.
    QVERIFY(rig.defaults->stringValue(QStringLiteral("WebCaptureWindowFrame")).has_value());
    QVERIFY(!WebCaptureWindowController::openNewWindow());
  }
};

QUILLORA_TEST_MAIN(TestWebCaptureBrowserSession)
#include "test_web_capture_browser_session.moc"
