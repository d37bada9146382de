// The bring-to-front picker over real capture windows: what the status menu's "Bring Capture
// Window to Front" lists with two tabbed and two standalone windows open, a click in another of
// our windows closing it, Escape in a page staying with the page, and a card bringing its
// window forward.

#include "fixtures/real_click.h"
#include "platform/testing/test_registry.h"
#include "platform/testing/web_test_process.h"
#include "web/capture/tests/fixtures/web_capture_browser_rig.h"

#include "web/browser/launch/views/browser_window_directory_provider.h"
#include "web/browser/launch/views/browser_window_picker_sections.h"
#include "web/browser/launch/views/standalone_web_capture_window_controller.h"
#include "web/browser/views/browser_window_front_picker_panel.h"
#include "web/browser/views/browser_window_sectioned_picker_view.h"
#include "web/capture/views/web_capture_browser_window.h"
#include "web/capture/views/web_capture_window_controller.h"

#include <QScrollArea>
#include <QTest>

QUILLORA_WEB_TEST_PROCESS()

namespace {

struct CaptureWindowsScope {
  explicit CaptureWindowsScope(WebCaptureBrowserRig& rig) {
    StandaloneWebCaptureWindowController::environmentFactory() = [&rig] { return rig.environment(); };
    WebCaptureWindowController::environmentFactory() = [&rig] { return rig.environment(); };
  }
  ~CaptureWindowsScope() {
    BrowserWindowFrontPickerPanelController::shared().dismiss();
    StandaloneWebCaptureWindowController::closeAllWindows();
    WebCaptureWindowController::closeAllWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    StandaloneWebCaptureWindowController::environmentFactory() = [] {
      return WebCaptureViewModelEnvironment::standard();
    };
    WebCaptureWindowController::environmentFactory() = [] { return WebCaptureViewModelEnvironment::standard(); };
  }
};

QStringList cardTitles(const BrowserWindowSectionedPickerView* view) {
  QStringList titles;
  for (const BrowserWindowPickerCard* card : view->cards()) titles << card->item().title;
  return titles;
}

using realclick::clickAt;

}  // namespace

class TestBrowserWindowFrontPickerSession : public QObject {
  Q_OBJECT
 private slots:
  void init() { QUILLORA_REQUIRE_SESSION(); }

  void picksAmongTheOpenCaptureWindows() {
    WebCaptureBrowserRig rig;
    CaptureWindowsScope scope(rig);
    rig.server.routeHtml(QStringLiteral("/page"), WebCaptureBrowserRig::tallPage(QStringLiteral("Alone"), 800));
    WebCaptureWindowController::showPrimaryWindow();
    QVERIFY(WebCaptureWindowController::openNewWindow());
    StandaloneWebCaptureWindowController* loaded =
        StandaloneWebCaptureWindowController::openWindow(rig.server.url(QStringLiteral("/page")), std::nullopt);
    StandaloneWebCaptureWindowController* blank =
        StandaloneWebCaptureWindowController::openWindow(QUrl(QStringLiteral("ftp://x")), std::nullopt);
    QVERIFY(loaded && blank);
    QTRY_VERIFY(loaded->window()->isVisible() && blank->window()->isVisible());

    // Sections straight from the controllers: tabbed first, each in opening order.
    const QList<BrowserWindowPickerSection> sections = captureWindowPickerSections(
        WebCaptureWindowController::controllers(), StandaloneWebCaptureWindowController::openControllers());
    QCOMPARE(sections.size(), 2);
    QCOMPARE(sections.at(0).title, QStringLiteral("Tabbed windows (2)"));
    QCOMPARE(sections.at(1).title, QStringLiteral("Standalone windows (2)"));
    QCOMPARE(sections.at(1).items.at(0).subtitle, rig.server.url(QStringLiteral("/page")).toString());
    QCOMPARE(sections.at(1).items.at(1).subtitle, QStringLiteral("No URL loaded"));
    QCOMPARE(sections.at(1).items.at(0).id, loaded->configuration().windowID);

    // The status menu's door.
    BrowserWindowDirectoryProvider::shared().bringCaptureBrowserToFront();
    BrowserWindowFrontPickerPanelController& picker = BrowserWindowFrontPickerPanelController::shared();
    QTRY_VERIFY(picker.panel()->isVisible());
    auto* view = picker.panel()->findChild<BrowserWindowSectionedPickerView*>();
    QVERIFY(view);
    QCOMPARE(view->sectionTitles(),
             (QStringList{QStringLiteral("Tabbed windows (2)"), QStringLiteral("Standalone windows (2)")}));
    QCOMPARE(cardTitles(view), (QStringList{QStringLiteral("Web Capture 1"), QStringLiteral("Web Capture 2"),
                                            QStringLiteral("Standalone 1"), QStringLiteral("Standalone 2")}));
    QVERIFY(view->cards().at(0)->hasThumbnail());  // a real snapshot of the window

    // Escape typed in a page is the page's.
    QWidget* tabbed = WebCaptureWindowController::controllers().first()->window();
    QTest::keyClick(tabbed, Qt::Key_Escape);
    QVERIFY(picker.panel()->isVisible());

    // A click in another of our windows closes the picker, unless it is pinned.
    const QRect frame = blank->window()->frameGeometry();
    const QPoint elsewhere = frame.topLeft() + QPoint(frame.width() / 2, frame.height() - 20);
    QVERIFY(!picker.panel()->frameGeometry().contains(elsewhere));
    picker.togglePin();
    QVERIFY(clickAt(elsewhere));
    QTest::qWait(100);
    QVERIFY(picker.panel()->isVisible());
    picker.togglePin();
    QVERIFY(clickAt(elsewhere));
    QTRY_VERIFY(!picker.panel()->isVisible());

    // A card: the picker goes, then its window comes forward.
    BrowserWindowDirectoryProvider::shared().bringCaptureBrowserToFront();
    QTRY_VERIFY(picker.panel()->isVisible());
    view = picker.panel()->findChild<BrowserWindowSectionedPickerView*>();
    QVERIFY(view);
    // A real click: the window manager weighs the activation's time against the user's last
    // click, which a synthetic click would not move on.
    QWidget* card = view->cards().at(2);
    QScrollArea* scroll = view->findChild<QScrollArea*>();
    QVERIFY(scroll);
    scroll->ensureWidgetVisible(card);
    QTest::qWait(100);
    QVERIFY(clickAt(card->mapToGlobal(card->rect().center())));
    QTRY_VERIFY(!picker.panel()->isVisible());
    QTRY_VERIFY(loaded->window()->isActiveWindow());
  }
};

QUILLORA_TEST_MAIN(TestBrowserWindowFrontPickerSession)
#include "test_browser_window_front_picker_session.moc"
