// The standalone recording window in real windows over a loopback server: opened through the
// launch picker's standalone card and its own new-window button, its one page, frame and session
// key; the limit of ten; closing it while a real tab recording runs; and the recording family's
// bring-to-front picker with its standalone card, clicked for real.

#include "platform/testing/test_registry.h"

#include "platform/testing/log_capture.h"
#include "platform/testing/media_tools.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/web_test_process.h"
#include "fixtures/real_click.h"
#include "web/recording/tests/fixtures/real_tab_recording.h"
#include "web/recording/tests/fixtures/web_recording_manager_rig.h"

#include "ui/theme/views/archiver_compact_icon_button.h"
#include "web/browser/launch/views/browser_launch_picker_coordinator.h"
#include "web/browser/launch/views/browser_window_directory_provider.h"
#include "web/browser/launch/views/browser_window_picker_sections.h"
#include "web/browser/launch/views/standalone_web_recording_view.h"
#include "web/browser/launch/views/standalone_web_recording_window_controller.h"
#include "web/browser/launch/views/standalone_web_windows_provider.h"
#include "web/browser/views/browser_launch_picker_panel.h"
#include "web/browser/views/browser_launch_picker_view.h"
#include "web/browser/views/browser_window_front_picker_panel.h"
#include "web/browser/views/browser_window_sectioned_picker_view.h"
#include "web/browser/views/launch_picker_option_card.h"
#include "web/capture/views/web_capture_browser_window.h"
#include "web/recording/views/web_recording_navigation_bar_recording_controls.h"
#include "web/recording/web_recording_session_store.h"
#include "web/recording/web_recording_view_model.h"
#include "web/recording/web_recording_window_controller.h"

#include <QDir>
#include <QGuiApplication>
#include <QJsonObject>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

QUILLORA_WEB_TEST_PROCESS()

namespace {

constexpr int kStandaloneLoadMs = 30000;

const char* kStandaloneCanvasPage =
    "<!doctype html><html><head><title>Canvas</title></head>"
    "<body style=\"margin:0;overflow:hidden\"><canvas id=\"c\" style=\"display:block;width:100vw;height:100vh\">"
    "</canvas><script>const c = document.getElementById('c'); const g = c.getContext('2d');"
    "function draw(t) { c.width = innerWidth; c.height = innerHeight;"
    " g.fillStyle = 'hsl(' + ((t / 20) % 360) + ', 70%, 45%)'; g.fillRect(0, 0, c.width, c.height);"
    " requestAnimationFrame(draw); } requestAnimationFrame(draw);</script></body></html>";

// The manager rig with two pages and both recording window classes made over it; a launch
// coordinator and picker panel of its own. Everything is closed at the end.
struct StandaloneRecordingRig : WebRecordingManagerRig {
  QString folder = QDir::homePath() + QStringLiteral("/Movies");
  BrowserLaunchPickerPanelController panel;
  BrowserLaunchPickerCoordinator coordinator{settings.get(), &panel};

  StandaloneRecordingRig() {
    settings->setRecordMicrophone(false);
    server.routeHtml(QStringLiteral("/a"), page(QStringLiteral("Page A"), QStringLiteral("a")));
    server.routeHtml(QStringLiteral("/canvas.html"), QString::fromUtf8(kStandaloneCanvasPage));
    makeRecordingWindowsHere();
    installWebRecordingLaunchFamily(coordinator);
  }
  ~StandaloneRecordingRig() {
    panel.dismiss();
    BrowserWindowFrontPickerPanelController::shared().dismiss();
    StandaloneWebRecordingWindowController::closeAllWindows();
    WebRecordingWindowController::closeAllWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    StandaloneWebRecordingWindowController::openAnotherWindowHandler() = nullptr;
    WebRecordingWindowController::environmentFactory() = [] { return WebRecordingWindowEnvironment{}; };
  }

  // Tab recordings by the real coordinator into `folder` (before any window opens).
  void recordForReal() {
    QDir().mkpath(folder);
    QDir().mkpath(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    manager = std::make_unique<RecordingManager>(center, realTabRecordingEnvironment(settings.get(), folder));
  }

  BrowserLaunchPickerView* picker() const { return qobject_cast<BrowserLaunchPickerView*>(panel.panel()->content()); }

  // The picker's address step: the typed address and Return.
  bool enterAddress(const QUrl& url) const {
    if (!QTest::qWaitFor([this] { return picker() && picker()->addressField(); }, 3000)) return false;
    QTest::keyClicks(picker()->addressField(), url.toString());
    QTest::keyClick(picker()->addressField(), Qt::Key_Return);
    return true;
  }

  static bool pageLoaded(StandaloneWebRecordingWindowController* controller, const QString& title) {
    WebRecordingViewModel& model = controller->model();
    return QTest::qWaitFor([&model, &title] {
      const auto state = model.activeNavigationState();
      return state && state->title == title && !state->isLoading;
    }, kStandaloneLoadMs);
  }

  static QAbstractButton* control(StandaloneWebRecordingView* view, const QString& name) {
    for (auto* button : view->recordingControls()->findChildren<ArchiverCompactIconButton*>())
      if (!button->isHidden() && button->accessibleName() == name) return button;
    return nullptr;
  }

  QStringList movies() const { return QDir(folder).entryList({QStringLiteral("*.mp4")}, QDir::Files); }
};

QString upperID(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

}  // namespace

class TestStandaloneWebRecordingSession : public QObject {
  Q_OBJECT
 private slots:
  void init() { QUILLORA_REQUIRE_SESSION(); }

  void theLaunchPickerOpensStandaloneRecordingWindows() {
    StandaloneRecordingRig rig;
    // The standalone card, an address, Return: one window on that page, no panel.
    rig.coordinator.openWebRecording();
    QTRY_VERIFY(rig.panel.panel()->isVisible());
    QVERIFY(rig.picker()->standaloneCard());
    QCOMPARE(rig.picker()->standaloneCard()->title(), QStringLiteral("Standalone Recording"));
    rig.picker()->standaloneCard()->click();
    QVERIFY(rig.enterAddress(rig.url("/a")));
    QTRY_COMPARE(StandaloneWebRecordingWindowController::openControllers().size(), 1);
    QVERIFY(!rig.panel.panel()->isVisible());
    StandaloneWebRecordingWindowController* first = StandaloneWebRecordingWindowController::openControllers().first();
    QVERIFY(QTest::qWaitForWindowExposed(first->window()));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect centred(area.topLeft() + QPoint((area.width() - 900) / 2, (area.height() - 700) / 2), QSize(900, 700));
    QCOMPARE(first->window()->geometry(), centred);
    QCOMPARE(first->window()->minimumSize(), QSize(600, 400));
    QCOMPARE(first->sessionStore().userDefaultsKey(),
             QStringLiteral("Quillora.WebRecording.Session.") + upperID(first->windowID()));
    QCOMPARE(rig.manager->standaloneWebRecordingWindowControllers(), QList<WebRecordingBrowserHost*>{first});
    QVERIFY(rig.manager->webRecordingWindowControllers().isEmpty());
    QCOMPARE(first->model().host(), first);

    // One page, shown in the window; the address field and the pickers' label name it.
    WebRecordingViewModel& model = first->model();
    QVERIFY(StandaloneRecordingRig::pageLoaded(first, QStringLiteral("Page A")));
    QCOMPARE(model.tabs().size(), 1);
    QCOMPARE(first->view()->addressField()->text(), rig.url("/a").toString());
    QCOMPARE(model.currentPageLabel(), rig.url("/a").toString());
    QWidget* page = model.engine().webView(*model.activeTabID());
    QTRY_COMPARE(first->view()->mountedWebView(), page);
    QCOMPARE(page->parentWidget(), first->view()->pageArea());
    QVERIFY(page->isVisible());
    QTRY_VERIFY(first->view()->reloadButton()->isEnabled());
    QCOMPARE(first->view()->reloadButton()->toolTip(), QStringLiteral("Reload"));

    // The header's pin keeps the window above the others, through the model's host.
    first->view()->togglePin();
    QVERIFY(model.isWindowPinned());
    QVERIFY(first->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    first->view()->togglePin();
    QVERIFY(!first->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // Its new-window button asks the picker for another address; the window opens beside it.
    first->view()->newWindowButton()->click();
    QTRY_VERIFY(rig.panel.panel()->isVisible());
    QCOMPARE(rig.coordinator.intent(), BrowserLaunchIntent::pickAnotherStandaloneURL);
    QVERIFY(rig.enterAddress(rig.url("/a")));
    QTRY_COMPARE(StandaloneWebRecordingWindowController::openControllers().size(), 2);
    StandaloneWebRecordingWindowController* second = StandaloneWebRecordingWindowController::openControllers().last();
    QCOMPARE(second->window()->geometry(), first->window()->frameGeometry().translated(28, 28).intersected(area));
    QVERIFY(second->windowID() != first->windowID());

    // Closing leaves both lists and drops the window's own frame key: no later window has its id.
    first->window()->setGeometry(130, 100, 800, 560);
    QCoreApplication::processEvents();
    const QUuid firstID = first->windowID();
    rig.defaults->set(QStringLiteral("StandaloneWebRecordingWindowFrame.") + upperID(firstID),
                      QStringLiteral("{{130, 100}, {800, 560}}"));  // as a live resize leaves it
    first->window()->close();
    QVERIFY(!rig.defaults->stringValue(QStringLiteral("StandaloneWebRecordingWindowFrame.") + upperID(firstID)));
    QCOMPARE(StandaloneWebRecordingWindowController::openControllers(),
             QList<StandaloneWebRecordingWindowController*>{second});
    QCOMPARE(rig.manager->standaloneWebRecordingWindowControllers(), QList<WebRecordingBrowserHost*>{second});

    // Recording networking off: every standalone window closes; none opens, silently.
    StandaloneWebWindows::install(&StandaloneWebWindowsProvider::shared());
    rig.settings->setWebRecordingNetworkEnabled(false);
    rig.scheduler.runPending();
    StandaloneWebWindows::install(nullptr);
    QVERIFY(StandaloneWebRecordingWindowController::openControllers().isEmpty());
    QVERIFY(rig.manager->standaloneWebRecordingWindowControllers().isEmpty());
    QVERIFY(!StandaloneWebRecordingWindowController::openWindow(rig.url("/a"), std::nullopt));
    QVERIFY(rig.alerts.alerts.isEmpty());
  }

  void aRefusedAddressStaysInTheFieldAndTenIsTheLimit() {
    StandaloneRecordingRig rig;
    StandaloneWebRecordingWindowController* refused =
        StandaloneWebRecordingWindowController::openWindow(QUrl(QStringLiteral("ftp://x")), std::nullopt);
    QVERIFY(refused);
    QCOMPARE(refused->model().urlFieldText(), QStringLiteral("ftp://x"));
    QCOMPARE(refused->view()->addressField()->text(), QStringLiteral("ftp://x"));
    QCOMPARE(refused->model().currentPageLabel(), QStringLiteral("New Tab"));
    QVERIFY(refused->view()->newWindowButton()->isEnabled());
    QCOMPARE(refused->view()->newWindowButton()->toolTip(), QStringLiteral("Open another standalone window"));

    for (int i = 1; i < 10; ++i)
      QVERIFY(StandaloneWebRecordingWindowController::openWindow(QUrl(QStringLiteral("ftp://x")), std::nullopt));
    QVERIFY(!refused->view()->newWindowButton()->isEnabled());
    QCOMPARE(refused->view()->newWindowButton()->toolTip(),
             QStringLiteral("You can open up to 10 standalone windows at once."));
    QVERIFY(!StandaloneWebRecordingWindowController::openWindow(QUrl(QStringLiteral("ftp://x")), std::nullopt));
    refused->view()->openAnotherWindow();
    QCOMPARE(rig.alerts.titles(), (QStringList{QStringLiteral("Standalone Recording window limit"),
                                               QStringLiteral("Standalone Recording window limit")}));
    QVERIFY(!rig.panel.panel()->isVisible());
    QCOMPARE(rig.manager->standaloneWebRecordingWindowControllers().size(), 10);
    // Tabbed recording windows are counted apart.
    QVERIFY(WebRecordingWindowController::openWindow(false));

    refused->window()->close();
    QTRY_VERIFY(StandaloneWebRecordingWindowController::openControllers().first()->view()->newWindowButton()->isEnabled());
    QCOMPARE(StandaloneWebRecordingWindowController::openControllers().size(), 9);
  }

  void closingWhileRecordingStopsTheRecordingBeforeThePageGoes() {
    StandaloneRecordingRig rig;
    rig.recordForReal();
    rig.settings->setRecordMicrophone(true);
    LogCapture log;
    StandaloneWebRecordingWindowController* controller =
        StandaloneWebRecordingWindowController::openWindow(rig.url("/canvas.html"), std::nullopt);
    QVERIFY(controller);
    QVERIFY(QTest::qWaitForWindowExposed(controller->window()));
    QVERIFY(StandaloneRecordingRig::pageLoaded(controller, QStringLiteral("Canvas")));
    StandaloneWebRecordingView* view = controller->view();
    WebRecordingViewModel& model = controller->model();
    const QUuid tab = *model.activeTabID();

    // The navigation bar's record button; the only tab takes the microphone.
    QTRY_VERIFY(StandaloneRecordingRig::control(view, QStringLiteral("Record")));
    StandaloneRecordingRig::control(view, QStringLiteral("Record"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(model.recordingState(tab), TabRecordingState::recording, 15000);
    QTRY_VERIFY(!view->reloadButton()->isEnabled());
    QCOMPARE(view->reloadButton()->toolTip(), QStringLiteral("Reload unavailable while recording"));
    QTRY_VERIFY(StandaloneRecordingRig::control(view, QStringLiteral("Stop")));  // shown on a later turn of the loop

    // Its card in the recording picker: the page, recording, with the microphone while it is on.
    BrowserWindowFrontPickerItem item = standaloneRecordingPickerItem(controller, 0, true);
    QCOMPARE(item.id, controller->windowID());
    QCOMPARE(item.title, QStringLiteral("Standalone 1"));
    QCOMPARE(item.subtitle, rig.url("/canvas.html").toString());
    QVERIFY(item.isRecording);
    QVERIFY(item.hasMicrophoneAudio);
    QVERIFY(!standaloneRecordingPickerItem(controller, 0, false).hasMicrophoneAudio);
    QTest::qWait(1500);

    // Closing: the window's recordings stop before its tab goes, and it leaves both lists.
    const QString stopLine = QStringLiteral("🌐 WebRecording: stopAllWebRecordingTabs window=") +
                             controller->windowID().toString(QUuid::WithoutBraces);
    std::optional<bool> stoppedBeforeTabsWent;
    connect(&model, &WebRecordingViewModel::tabsChanged, this, [&] {
      if (model.tabs().isEmpty()) stoppedBeforeTabsWent = log.contains(stopLine);
    });
    controller->window()->close();
    QCOMPARE(stoppedBeforeTabsWent, std::optional<bool>(true));
    QCOMPARE(model.currentPageLabel(), QStringLiteral("No URL loaded"));  // no page left to name
    QVERIFY(StandaloneWebRecordingWindowController::openControllers().isEmpty());
    QVERIFY(rig.manager->standaloneWebRecordingWindowControllers().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!rig.manager->isRecording(), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(rig.movies().size(), 1, 30000);
    const QJsonObject probe = MediaTools::ffprobe(QDir(rig.folder).filePath(rig.movies().first()));
    QVERIFY(probe[QStringLiteral("format")].toObject()[QStringLiteral("duration")].toString().toDouble() > 0.5);
  }

  void theRecordingPickerBringsAStandaloneWindowForward() {
    StandaloneRecordingRig rig;
    WebRecordingWindowController* tabbed = WebRecordingWindowController::openWindow(true);
    StandaloneWebRecordingWindowController* standalone =
        StandaloneWebRecordingWindowController::openWindow(rig.url("/a"), std::nullopt);
    QVERIFY(tabbed && standalone);
    QVERIFY(QTest::qWaitForWindowExposed(standalone->window()));
    QVERIFY(StandaloneRecordingRig::pageLoaded(standalone, QStringLiteral("Page A")));
    tabbed->makeKeyAndOrderFront();
    QTRY_VERIFY(tabbed->window()->isActiveWindow());

    // The status menu counts both kinds, and its door lists both.
    BrowserWindowDirectoryProvider& directory = BrowserWindowDirectoryProvider::shared();
    QCOMPARE(directory.openWebRecordingWindowCount(), 2);
    QVERIFY(directory.canOpenAnotherWebRecordingWindow());
    QVERIFY(!directory.isSoleWebRecordingWindowFrontmost());
    directory.bringRecordingBrowserToFront();
    BrowserWindowFrontPickerPanelController& picker = BrowserWindowFrontPickerPanelController::shared();
    QTRY_VERIFY(picker.panel()->isVisible());
    auto* view = picker.panel()->findChild<BrowserWindowSectionedPickerView*>();
    QVERIFY(view);
    QCOMPARE(view->sectionTitles(),
             (QStringList{QStringLiteral("Tabbed windows (1)"), QStringLiteral("Standalone windows (1)")}));
    QCOMPARE(view->cards().size(), 2);
    BrowserWindowPickerCard* card = view->cards().at(1);
    QCOMPARE(card->item().title, QStringLiteral("Standalone 1"));
    QCOMPARE(card->item().subtitle, rig.url("/a").toString());
    QCOMPARE(card->item().id, standalone->windowID());
    QVERIFY(!card->item().isRecording);
    QVERIFY(card->hasThumbnail());

    // A real click on its card: the picker goes, that window is the active one.
    view->findChild<QScrollArea*>()->ensureWidgetVisible(card);
    QTest::qWait(100);
    QVERIFY(realclick::clickAt(card->mapToGlobal(card->rect().center())));
    QTRY_VERIFY(!picker.panel()->isVisible());
    QTRY_VERIFY(standalone->window()->isActiveWindow());
    // The window manager names its active window only once it has handled the focus change the
    // toolkit may already have seen; a loaded machine leaves the closed picker named a while.
    const QString chosen = QStringLiteral("0x") + QString::number(standalone->window()->winId(), 16);
    QString active;
    const auto chosenIsActive = [&] {
      active = SessionTools::output(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")});
      return active.section(QLatin1Char('#'), 1).trimmed() == chosen;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(chosenIsActive(), qPrintable(active), 10000);
    // And it stays so: no focus handed back to the window the picker was opened over.
    QTest::qWait(500);
    QVERIFY2(chosenIsActive(), qPrintable(active));
    QVERIFY(standalone->window()->isActiveWindow());
  }
};

QUILLORA_TEST_MAIN(TestStandaloneWebRecordingSession)
#include "test_standalone_web_recording_session.moc"
