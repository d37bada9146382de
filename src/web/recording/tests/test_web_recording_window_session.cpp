// Tabbed recording windows end to end over scratch settings, a loopback server and a recording
// manager with stand-in tab coordinators: opening, the limit, frames, pinning and closing; the
// view's controls for each recording state; the page area's mounted views; the bookmarks
// popover; and the microphone tab sheet.

#include "platform/testing/test_registry.h"

#include "platform/testing/session_tools.h"
#include "platform/testing/web_test_process.h"
#include "fixtures/web_recording_manager_rig.h"
#include "ui/theme/views/archiver_compact_icon_button.h"
#include "ui/windows/views/quillora_immersive_window_chrome.h"
#include "web/capture/views/web_capture_address_text_field.h"
#include "web/capture/views/web_capture_browser_window.h"
#include "web/capture/views/web_capture_home_view.h"
#include "web/capture/views/web_capture_window_controller.h"
#include "web/recording/views/web_recording_audio_tab_selection_sheet.h"
#include "web/recording/views/web_recording_home_view.h"
#include "web/recording/views/web_recording_navigation_bar_recording_controls.h"
#include "web/recording/views/web_recording_tab_thumbnail_loader.h"
#include "web/recording/views/web_recording_tab_viewport_container.h"
#include "web/recording/views/web_recording_view.h"
#include "web/recording/web_recording_bookmark_store.h"
#include "web/recording/web_recording_session_store.h"
#include "web/recording/web_recording_window_controller.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

QUILLORA_WEB_TEST_PROCESS()

namespace {

constexpr int kWindowLoadTimeoutMs = 30000;

// The manager rig with three pages and the window class reading all of it; every window is
// closed at the end.
struct WindowRig : WebRecordingManagerRig {
  WindowRig() {
    settings->setRecordMicrophone(false);
    server.routeHtml(QStringLiteral("/a"), page(QStringLiteral("Page A"), QStringLiteral("a")));
    server.routeHtml(QStringLiteral("/b"), page(QStringLiteral("Page B"), QStringLiteral("b")));
    server.routeHtml(QStringLiteral("/canvas.html"), page(QStringLiteral("Canvas"), QStringLiteral("<canvas></canvas>")));
    makeRecordingWindowsHere();
  }
  ~WindowRig() {
    WebRecordingWindowController::closeAllWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    WebRecordingWindowController::environmentFactory() = [] { return WebRecordingWindowEnvironment{}; };
  }

  // Types the address into the view's field, presses Return and waits for the tab's title and
  // the end of its load. The title comes with the document, before the load ends; an end that
  // arrives once the caller has moved on syncs the tabs under it (and picks an active tab).
  static QUuid typeAddress(WebRecordingView& view, WebRecordingViewModel& model, const QUrl& url, const QString& title) {
    view.addressField()->setFocus();
    view.addressField()->selectAll();
    QTest::keyClicks(view.addressField(), url.toString());
    QTest::keyClick(view.addressField(), Qt::Key_Return);
    const QUuid tab = *model.activeTabID();
    [&] {
      QTRY_VERIFY_WITH_TIMEOUT(model.engine().tab(tab) && model.engine().tab(tab)->title == title &&
                                   !model.engine().navigationState(tab)->isLoading,
                               kWindowLoadTimeoutMs);
    }();
    return tab;
  }

  // The window's frame as the X server has it, once the window manager has applied it.
  static QRect serverFrame(QWidget* window) {
    const QHash<QString, int> frame = SessionTools::windowGeometry(QString::number(window->winId()));
    return QRect(frame.value(QStringLiteral("X"), -1), frame.value(QStringLiteral("Y"), -1),
                 frame.value(QStringLiteral("WIDTH")), frame.value(QStringLiteral("HEIGHT")));
  }

  // Gives a shown window a frame by code and waits until it is the window's for good: applied
  // by the window manager, and every notice of an earlier frame read. Qt takes the new frame at
  // once, so a notice still on its way puts the earlier one back a moment later.
  static void setSettledFrame(QWidget* window, const QRect& frame) {
    window->setGeometry(frame);
    [&] { QTRY_COMPARE_WITH_TIMEOUT(serverFrame(window), frame, kWindowLoadTimeoutMs); }();
    QGuiApplication::sync();
  }

  static QStringList controlSymbols(WebRecordingView& view) {
    QStringList symbols;
    for (auto* button : view.recordingControls()->findChildren<ArchiverCompactIconButton*>())
      if (!button->isHidden()) symbols << button->systemImage();
    return symbols;
  }
  static QString controlSpinner(WebRecordingView& view) {
    for (auto* spinner : view.recordingControls()->findChildren<QProgressBar*>())
      if (!spinner->isHidden()) return spinner->accessibleName();
    return QString();
  }
  // Shown children: a rebuilt strip hides its old items and deletes them later, so an item of
  // a hidden row may still be there, shown itself.
  static QList<QWidget*> visibleChildren(QWidget* parent, const QString& name) {
    QList<QWidget*> found;
    for (QWidget* child : parent->findChildren<QWidget*>(name))
      if (child->isVisibleTo(parent)) found << child;
    return found;
  }
  static void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }
};

}  // namespace

class TestWebRecordingWindowSession : public QObject {
  Q_OBJECT
 private slots:
  void init() { QUILLORA_REQUIRE_SESSION(); }

  // The recording browser opened while a capture window is shown does not open exactly on top of
  // it (both would be centred), and neither does the capture window opened after it.
  void aRecordingWindowOpensClearOfACaptureWindow() {
    WindowRig rig;
    rig.settings->setWebCaptureNetworkEnabled(true);
    WebCaptureWindowController::environmentFactory() = [&rig] {
      WebCaptureViewModelEnvironment environment = WebCaptureViewModelEnvironment::standard();
      environment.settings = rig.settings.get();
      environment.defaults = rig.defaults.get();
      return environment;
    };
    WebCaptureWindowController::showPrimaryWindow();
    QCOMPARE(WebCaptureWindowController::controllers().size(), 1);
    QWidget* capture = WebCaptureWindowController::controllers().first()->window();
    QVERIFY(QTest::qWaitForWindowExposed(capture));
    WebRecordingWindowController::showRecordingBrowser();
    QWidget* recording = WebRecordingWindowController::controllers().first()->window();
    QVERIFY(QTest::qWaitForWindowExposed(recording));
    const QPoint apart = recording->geometry().topLeft() - capture->geometry().topLeft();
    QVERIFY2(apart.manhattanLength() > 8, qPrintable(QStringLiteral("%1,%2").arg(apart.x()).arg(apart.y())));
    QVERIFY(QGuiApplication::screenAt(recording->geometry().center())->availableGeometry().contains(recording->geometry()));
    WebCaptureWindowController::closeAllWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    WebCaptureWindowController::environmentFactory() = [] { return WebCaptureViewModelEnvironment::standard(); };
  }

  void windowsOpenWithinTheLimitKeepTheirFramesAndClose() {
    WindowRig rig;
    rig.settings->setWebRecordingNetworkEnabled(false);
    WebRecordingWindowController::showRecordingBrowser();
    QCOMPARE(WebRecordingWindowController::openWindow(false), nullptr);
    QVERIFY(WebRecordingWindowController::controllers().isEmpty());

    rig.settings->setWebRecordingNetworkEnabled(true);
    WebRecordingWindowController::showRecordingBrowser();
    QCOMPARE(WebRecordingWindowController::controllers().size(), 1);
    WebRecordingWindowController* primary = WebRecordingWindowController::controllers().first();
    QVERIFY(primary->isPrimaryWindow());
    QCOMPARE(primary->window()->size(), QSize(900, 700));
    QCOMPARE(primary->window()->minimumSize(), QSize(600, 400));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect centred(area.topLeft() + QPoint((area.width() - 900) / 2, (area.height() - 700) / 2), QSize(900, 700));
    QCOMPARE(primary->window()->geometry(), centred);
    QCOMPARE(rig.manager->webRecordingWindowControllers(), QList<WebRecordingBrowserHost*>{primary});
    QCOMPARE(primary->model().host(), primary);
    WebRecordingWindowController::showRecordingBrowser();  // brings it forward
    QCOMPARE(WebRecordingWindowController::controllers().size(), 1);

    // Nine more, then the limit alert; still ten.
    for (int i = 0; i < 9; ++i) QVERIFY(WebRecordingWindowController::openWindow(false));
    QCOMPARE(WebRecordingWindowController::openWindow(false), nullptr);
    QCOMPARE(WebRecordingWindowController::controllers().size(), 10);
    QCOMPARE(rig.alerts.titles(), QStringList{QStringLiteral("Recording Browser window limit")});
    QCOMPARE(rig.alerts.alerts.first().message,
             QStringLiteral("You can open up to 10 Recording Browser windows at once. Close one to open another."));
    QCOMPARE(rig.manager->webRecordingWindowControllers().size(), 10);

    // A closed window leaves both lists; the primary's frame is kept and the next primary window
    // opens there, another window's own key (never read again) goes.
    WebRecordingWindowController* second = WebRecordingWindowController::controllers().at(1);
    const QString secondKey = QStringLiteral("WebRecordingWindowFrame.") + second->windowID().toString(QUuid::WithoutBraces).toUpper();
    WindowRig::setSettledFrame(primary->window(), QRect(120, 90, 800, 560));
    QCOMPARE(primary->window()->geometry(), QRect(120, 90, 800, 560));
    primary->closeWindow();
    // As text: QtTest prints any optional as <null>, so a wrong frame would read as a missing one.
    QCOMPARE(rig.defaults->stringValue(QStringLiteral("WebRecordingWindowFrame")).value_or(QString()),
             QStringLiteral("{{120, 90}, {800, 560}}"));
    QCOMPARE(WebRecordingWindowController::controllers().size(), 9);
    QCOMPARE(rig.manager->webRecordingWindowControllers().size(), 9);
    rig.defaults->set(secondKey, QStringLiteral("{{300, 200}, {820, 600}}"));  // as a live resize leaves it
    second->closeWindow();
    QVERIFY(!rig.defaults->stringValue(secondKey).has_value());
    WebRecordingWindowController* reopened = WebRecordingWindowController::openWindow(true);
    QCOMPARE(reopened->window()->geometry(), QRect(120, 90, 800, 560));

    // Too small, or garbage: the centred default.
    reopened->closeWindow();
    for (const QString& stored : {QStringLiteral("{{120, 90}, {599, 400}}"), QStringLiteral("garbage")}) {
      rig.defaults->set(QStringLiteral("WebRecordingWindowFrame"), stored);
      WebRecordingWindowController* fresh = WebRecordingWindowController::openWindow(true);
      QCOMPARE(fresh->window()->size(), QSize(900, 700));
      fresh->window()->hide();  // a hidden window is not closed: nothing saved
      WebRecordingWindowController::removeController(fresh);
      fresh->deleteLater();
    }

    // Switching networking off closes every window and forgets the primary session.
    WebRecordingServices::install(&WebRecordingWindowServices::shared());
    rig.defaults->set(WebRecordingSessionStore::kPrimaryKey, QByteArray("{\"tabURLs\":[],\"activeTabIndex\":0}"));
    rig.settings->setWebRecordingNetworkEnabled(false);
    rig.scheduler.runPending();
    WebRecordingServices::install(nullptr);
    QVERIFY(WebRecordingWindowController::controllers().isEmpty());
    QVERIFY(rig.manager->webRecordingWindowControllers().isEmpty());
    QVERIFY(!rig.defaults->hasStoredValue(WebRecordingSessionStore::kPrimaryKey));
  }

  void pinningKeepsTheWindowAboveOthers() {
    WindowRig rig;
    WebRecordingWindowController* controller = WebRecordingWindowController::openWindow(true);
    QVERIFY(QTest::qWaitForWindowExposed(controller->window()));
    const auto state = [controller] {
      return SessionTools::output(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(controller->window()->winId()),
                                                            QStringLiteral("_NET_WM_STATE")});
    };
    // The header's pin control asks the host.
    controller->view()->togglePin();
    QVERIFY(controller->model().isWindowPinned());
    QVERIFY(controller->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QTRY_VERIFY(state().contains(QStringLiteral("_NET_WM_STATE_ABOVE")));
    QVERIFY(SessionTools::output(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(controller->window()->winId()),
                                                           QStringLiteral("_NET_WM_DESKTOP")})
                .contains(QStringLiteral("4294967295")));
    controller->setWindowPinned(false);
    QVERIFY(!controller->model().isWindowPinned());
    QTRY_VERIFY(!state().contains(QStringLiteral("_NET_WM_STATE_ABOVE")));
  }

  void theViewFollowsEachRecordingState() {
    WindowRig rig;
    WebRecordingWindowController* controller = WebRecordingWindowController::openWindow(false);
    WebRecordingView& view = *controller->view();
    WebRecordingViewModel& model = controller->model();
    QCOMPARE(view.header()->accessibleName(), QStringLiteral("Web Recording window"));
    // One blank tab: no close button, no record button, home disabled, no status bar.
    QCOMPARE(model.tabs().size(), 1);
    QVERIFY(WindowRig::visibleChildren(view.tabStrip(), QStringLiteral("webRecordingTabClose")).isEmpty());
    QVERIFY(WindowRig::controlSymbols(view).isEmpty());
    QVERIFY(!view.homeButton()->isEnabled());
    QVERIFY(view.statusBar()->isHidden());
    QVERIFY(view.viewport()->homeOverlay()->isVisibleTo(view.viewport()));

    const QUuid a = WindowRig::typeAddress(view, model, rig.url("/a"), QStringLiteral("Page A"));
    WindowRig::settle();
    QVERIFY(view.homeButton()->isEnabled());
    QVERIFY(!view.viewport()->homeOverlay()->isVisibleTo(view.viewport()));
    QCOMPARE(WindowRig::controlSymbols(view), QStringList{QStringLiteral("record.circle")});
    model.openNewTab();
    const QUuid b = *model.activeTabID();
    WindowRig::settle();
    QCOMPARE(WindowRig::visibleChildren(view.tabStrip(), QStringLiteral("webRecordingTabClose")).size(), 2);
    model.setActiveTabID(a);

    struct Row {
      TabRecordingState state;
      QStringList buttons;
      QString spinner;
      QString mark;
    };
    const QList<Row> rows{
        {TabRecordingState::starting, {}, QStringLiteral("Starting recording"), QString()},
        {TabRecordingState::recording, {QStringLiteral("pause.circle.fill"), QStringLiteral("stop.circle.fill")}, QString(),
         QStringLiteral("record.circle.fill")},
        {TabRecordingState::paused, {QStringLiteral("play.circle.fill"), QStringLiteral("stop.circle.fill")}, QString(),
         QStringLiteral("pause.circle.fill")},
        {TabRecordingState::stopping, {}, QStringLiteral("Stopping recording"), QString()},
    };
    for (const Row& row : rows) {
      model.setTabRecordingState(a, row.state);
      WindowRig::settle();
      const QString name = tabRecordingStateName(row.state);
      QVERIFY2(WindowRig::controlSymbols(view) == row.buttons, qPrintable(name));
      QCOMPARE(WindowRig::controlSpinner(view), row.spinner);
      // The held tab has no close button; the other one keeps its own.
      QCOMPARE(WindowRig::visibleChildren(view.tabStrip(), QStringLiteral("webRecordingTabClose")).size(), 1);
      QVERIFY(!view.reloadButton()->isEnabled());
      QCOMPARE(view.reloadButton()->toolTip(), QStringLiteral("Reload unavailable while recording"));
      QStringList marks;
      for (QWidget* mark : WindowRig::visibleChildren(view.tabStrip(), QStringLiteral("webRecordingTabMark")))
        marks << mark->property("webRecordingSymbol").toString();
      QCOMPARE(marks, row.mark.isEmpty() ? QStringList{} : QStringList{row.mark});
      QCOMPARE(WindowRig::visibleChildren(view.tabStrip(), QStringLiteral("webRecordingTabSpinner")).size(),
               row.spinner.isEmpty() ? 0 : 1);
      QVERIFY(!view.statusBar()->isHidden());
    }
    model.setTabRecordingState(a, TabRecordingState::recording);
    WindowRig::settle();
    QCOMPARE(view.statusLabel()->text(), QStringLiteral("Recording (Page A)"));
    // The other tab, active while A records, has no record button of its own (blank).
    model.setActiveTabID(b);
    WindowRig::settle();
    QVERIFY(WindowRig::controlSymbols(view).isEmpty());
    QVERIFY(!view.reloadButton()->isEnabled());
    model.removeTabRecordingState(a);
    model.setActiveTabID(std::nullopt);
    WindowRig::settle();
    QVERIFY(WindowRig::controlSymbols(view).isEmpty());
    QVERIFY(view.viewport()->homeOverlay()->isVisibleTo(view.viewport()));
  }

  void recordingThroughTheViewKeepsTheRecordedPageMounted() {
    WindowRig rig;
    WebRecordingWindowController* controller = WebRecordingWindowController::openWindow(true);
    QVERIFY(QTest::qWaitForWindowExposed(controller->window()));
    WebRecordingView& view = *controller->view();
    WebRecordingViewModel& model = controller->model();
    WebRecordingTabViewportContainer& viewport = *view.viewport();

    view.addressField()->setFocus();
    QTest::keyClicks(view.addressField(), rig.url("/canvas.html").toString());
    QTest::keyClick(view.addressField(), Qt::Key_Return);
    const QUuid a = *model.activeTabID();
    QTRY_VERIFY_WITH_TIMEOUT(!view.loadingIndicator()->isHidden(), kWindowLoadTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(model.engine().tab(a)->title == QStringLiteral("Canvas"), kWindowLoadTimeoutMs);
    QTRY_VERIFY(view.loadingIndicator()->isHidden());

    // Record (microphone off): the stand-in coordinator starts it.
    QTRY_COMPARE(WindowRig::controlSymbols(view), QStringList{QStringLiteral("record.circle")});
    view.recordingControls()->findChild<ArchiverCompactIconButton*>()->click();
    QTRY_COMPARE(model.recordingState(a), TabRecordingState::recording);
    QTRY_COMPARE(view.statusLabel()->text(), QStringLiteral("Recording (Canvas)"));
    QVERIFY(!view.reloadButton()->isEnabled());

    // Tab B over the recording tab A: A stays in the area, under B, drawing, without clicks.
    QWidget* aView = model.engine().webView(a);
    view.tabStrip()->findChild<QToolButton*>(QStringLiteral("webRecordingNewTab"))->click();
    const QUuid b = *model.activeTabID();
    WindowRig::typeAddress(view, model, rig.url("/b"), QStringLiteral("Page B"));
    QTRY_VERIFY(viewport.mountedWebViews().contains(b));
    QCOMPARE(viewport.mountedWebViews().value(a), aView);
    QCOMPARE(aView->parentWidget(), &viewport);
    QVERIFY(aView->isVisible());
    QVERIFY(aView->testAttribute(Qt::WA_TransparentForMouseEvents));
    QWidget* bView = model.engine().webView(b);
    QVERIFY(!bView->testAttribute(Qt::WA_TransparentForMouseEvents));
    const QList<QObject*> order = viewport.children();
    QVERIFY(order.indexOf(aView) < order.indexOf(bView));
    QCOMPARE(aView->geometry(), viewport.rect());

    // A file dropped onto the page area is refused; the page stays.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/etc/hostname"))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&viewport, &enter);
    QVERIFY(!enter.isAccepted());
    QCOMPARE(model.engine().tab(b)->title, QStringLiteral("Page B"));

    // Stopping A (through the model's stop) ends it; its view leaves at the next refresh.
    model.stopRecording(a);
    QTRY_COMPARE(model.recordingState(a), TabRecordingState::idle);
    QTRY_VERIFY(!viewport.mountedWebViews().contains(a));
    QVERIFY(aView->parentWidget() != &viewport);
    // Selecting an idle tab takes the previous one out.
    view.selectTab(a);
    QTRY_VERIFY(viewport.mountedWebViews().contains(a) && !viewport.mountedWebViews().contains(b));
  }

  void theBookmarksPopoverListsNewestFirst() {
    WindowRig rig;
    WebRecordingWindowController* controller = WebRecordingWindowController::openWindow(false);
    WebRecordingView& view = *controller->view();
    QVERIFY(QTest::qWaitForWindowExposed(controller->window()));
    view.bookmarksButton()->click();
    QFrame* popover = view.bookmarkPopover();
    QVERIFY(popover && popover->isVisible());
    QCOMPARE(popover->findChild<QLabel*>(QStringLiteral("webCaptureNoBookmarks"))->text(),
             QStringLiteral("No bookmarks yet. Open a page, then add it here."));
    QVERIFY(!popover->findChild<QPushButton*>(QStringLiteral("webCaptureAddBookmark"))->isEnabled());

    const QDateTime now = QDateTime::currentDateTimeUtc();
    rig.bookmarks->add({QUuid::createUuid(), QStringLiteral("Old"), rig.url("/a").toString(), now.addDays(-2)});
    rig.bookmarks->add({QUuid::createUuid(), QStringLiteral("New"), rig.url("/b").toString(), now});
    rig.bookmarks->add({QUuid::createUuid(), QStringLiteral("Bad"), QStringLiteral("not a url"), now.addDays(-1)});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    WindowRig::settle();
    QStringList titles;
    for (QPushButton* row : popover->findChildren<QPushButton*>(QStringLiteral("webCaptureOpenBookmark")))
      if (row->isVisible()) titles << row->findChild<QLabel*>()->text();
    QCOMPARE(titles, (QStringList{QStringLiteral("New"), QStringLiteral("Bad"), QStringLiteral("Old")}));
    QVERIFY(popover->isVisible());

    // The home page lists them too; a bookmark that is no address has no subtitle and does nothing.
    WebCaptureHomeView* home = view.viewport()->homeOverlay();
    QCOMPARE(home->rows().size(), 3);
    QCOMPARE(home->rows().at(1)->subtitleText(), QString());
    home->rows().at(1)->click();
    QVERIFY(controller->model().isBlankTab(*controller->model().activeTabID()));

    // Opening one closes the popover and loads it.
    for (QPushButton* row : popover->findChildren<QPushButton*>(QStringLiteral("webCaptureOpenBookmark")))
      if (row->isVisible() && row->findChild<QLabel*>()->text() == QStringLiteral("New")) row->click();
    QVERIFY(!popover->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(controller->model().activeTab()->title == QStringLiteral("Page B"), kWindowLoadTimeoutMs);
  }

  void theMicrophoneTabSheetConfirmsOrCancels() {
    WindowRig rig;
    rig.settings->setRecordMicrophone(true);
    WebRecordingWindowController* controller = WebRecordingWindowController::openWindow(false);
    QVERIFY(QTest::qWaitForWindowExposed(controller->window()));
    WebRecordingView& view = *controller->view();
    WebRecordingViewModel& model = controller->model();
    const QUuid a = WindowRig::typeAddress(view, model, rig.url("/a"), QStringLiteral("Page A"));
    model.openNewTab();
    const QUuid b = WindowRig::typeAddress(view, model, rig.url("/b"), QStringLiteral("Page B"));
    model.openNewTab();
    const QUuid blank = *model.activeTabID();

    // The pending tab is preselected although another tab is active.
    model.requestRecording(a);
    QVERIFY(model.needsAudioTabSelection());
    QTRY_VERIFY(view.audioTabSheet() && view.audioTabSheet()->isVisible());
    WebRecordingAudioTabSelectionSheet* sheet = view.audioTabSheet();
    QCOMPARE(sheet->windowModality(), Qt::WindowModal);
    QCOMPARE(sheet->selectedTabID(), a);
    QCOMPARE(sheet->tiles().size(), 3);
    QCOMPARE(sheet->tiles().at(0)->accessibleDescription(), QStringLiteral("Selected"));
    QCOMPARE(sheet->tiles().at(0)->accessibleName(), QStringLiteral("Page A"));
    // The blank tab shows "Home" and no picture is taken of it; the pages' pictures arrive.
    QVERIFY(sheet->tiles().at(2)->showsHome());
    QVERIFY(!sheet->thumbnailLoader().isLoading(blank));
    QTRY_VERIFY(sheet->tiles().at(1)->hasImage());
    QVERIFY(sheet->thumbnailLoader().thumbnail(b)->width() <= WebRecordingTabThumbnailLoader::kMaxWidth);
    QVERIFY(!sheet->tiles().at(2)->hasImage());

    // Escape: nothing starts and the pending tab is cleared.
    QTest::keyClick(sheet, Qt::Key_Escape);
    QCOMPARE(model.pendingRecordTabID(), std::nullopt);
    QTRY_VERIFY(!view.audioTabSheet());
    QCOMPARE(model.recordingState(a), TabRecordingState::idle);

    // Again, tap tab B's tile and press Return: B becomes the microphone tab and A records.
    model.requestRecording(a);
    QTRY_VERIFY(view.audioTabSheet() && view.audioTabSheet()->isVisible());
    sheet = view.audioTabSheet();
    sheet->tiles().at(1)->click();
    QCOMPARE(sheet->tiles().at(1)->accessibleDescription(), QStringLiteral("Selected"));
    QCOMPARE(sheet->tiles().at(0)->accessibleDescription(), QStringLiteral("Not selected"));
    QTest::keyClick(sheet, Qt::Key_Return);
    QTRY_VERIFY(!view.audioTabSheet());
    QCOMPARE(model.audioTabID(), b);
    QTRY_COMPARE(model.recordingState(a), TabRecordingState::recording);
    WindowRig::settle();
    QStringList marks;
    for (QWidget* mark : WindowRig::visibleChildren(view.tabStrip(), QStringLiteral("webRecordingTabMark")))
      marks << mark->property("webRecordingSymbol").toString();
    QCOMPARE(marks, (QStringList{QStringLiteral("record.circle.fill"), QStringLiteral("mic.fill")}));
  }
};

QUILLORA_TEST_MAIN(TestWebRecordingWindowSession)
#include "test_web_recording_window_session.moc"
