// A recording window's model over real tabs and a loopback server, driving the recording
// manager with a stand-in tab coordinator: tabs, session restore and saving, bookmarks, the status
// text, settings reactions and the record, pause and audio-tab rules.

#include "platform/testing/test_registry.h"

#include "platform/foundation/scheduler.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/recording_alert_presenter.h"
#include "platform/testing/web_test_process.h"
#include "recording/manager/recording_manager.h"
#include "recording/manager/tests/fixtures/fake_web_recording_windows.h"
#include "fixtures/web_recording_manager_rig.h"
#include "fixtures/web_recording_model_window.h"
#include "web/recording/web_recording_bookmark_store.h"
#include "web/recording/web_recording_session_store.h"
#include "web/recording/web_recording_view_model.h"

#include <QSignalSpy>
#include <QTest>

QUILLORA_WEB_TEST_PROCESS()

namespace {

constexpr int kViewModelLoadTimeoutMs = 30000;

// The manager rig with the microphone and session restore on, and pages A, B and Docs.
struct ViewModelRig : WebRecordingManagerRig {
  ViewModelRig() {
    settings->setRecordMicrophone(true);
    settings->setWebRecordingRestoreLastSession(true);
    server.routeHtml(QStringLiteral("/a"), page(QStringLiteral("Page A"), QStringLiteral("a")));
    server.routeHtml(QStringLiteral("/b"), page(QStringLiteral("Page B"), QStringLiteral("b")));
    server.routeHtml(QStringLiteral("/docs"), page(QStringLiteral("Docs"), QStringLiteral("docs")));
  }

  std::unique_ptr<WebRecordingViewModel> makeModel(WebRecordingSessionStore& store, bool restore = true) {
    WebRecordingViewModel::Services services;
    services.settings = settings.get();
    services.recordingManager = manager.get();
    services.center = &center;
    services.scheduler = &scheduler;
    services.bookmarks = bookmarks.get();
    return std::make_unique<WebRecordingViewModel>(store, restore, services);
  }

  // Opens the address in a new tab of the model and waits until the tab shows its title.
  static QUuid openPage(WebRecordingViewModel& model, const QUrl& url, const QString& title) {
    if (!model.isBlankTab(*model.activeTabID())) model.openNewTab();
    model.openURL(url);
    const QUuid tab = *model.activeTabID();
    [&] {
      QTRY_VERIFY_WITH_TIMEOUT(model.engine().tab(tab) && model.engine().tab(tab)->title == title, kViewModelLoadTimeoutMs);
    }();
    return tab;
  }
};

}  // namespace

class TestWebRecordingViewModelSession : public QObject {
  Q_OBJECT
 private slots:
  void init() { QUILLORA_REQUIRE_SESSION(); }

  void theSessionIsSavedAtCloseAndRestoredByTheNextPrimaryWindow() {
    ViewModelRig rig;
    WebRecordingSessionStore store(*rig.defaults, QUuid(), true);
    {
      auto model = rig.makeModel(store);
      QCOMPARE(model->tabs().size(), 1);
      const QUuid blank = model->tabs().first().id;
      model->openNewTab();
      ViewModelRig::openPage(*model, rig.url("/a"), QStringLiteral("Page A"));
      ViewModelRig::openPage(*model, rig.url("/b"), QStringLiteral("Page B"));
      QCOMPARE(model->tabs().first().id, blank);
      model->saveSessionIfEnabled();
      QCOMPARE(store.snapshot(), (WebRecordingSessionSnapshot{{rig.url("/a").toString(), rig.url("/b").toString()}, 1}));
      model->closeAllTabs();
      QVERIFY(model->tabs().isEmpty());
      QCOMPARE(model->activeTabID(), std::nullopt);
      QCOMPARE(model->statusText(), std::nullopt);
    }
    WebRecordingSessionStore next(*rig.defaults, QUuid(), true);
    auto restored = rig.makeModel(next);
    QCOMPARE(restored->tabs().size(), 2);
    QCOMPARE(restored->tabs().at(0).url, std::optional<QUrl>(rig.url("/a")));
    QCOMPARE(restored->activeTabID(), restored->tabs().at(1).id);
    QCOMPARE(restored->urlFieldText(), rig.url("/b").toString());

    // A window that does not restore, or restore with networking off: one blank tab.
    auto fresh = rig.makeModel(next, false);
    QCOMPARE(fresh->tabs().size(), 1);
    QVERIFY(fresh->isBlankTab(fresh->tabs().first().id));
    rig.settings->setWebRecordingNetworkEnabled(false);
    auto offline = rig.makeModel(next);
    QCOMPARE(offline->tabs().size(), 1);
    // With restore off nothing is written or removed at close.
    offline->saveSessionIfEnabled();
    QVERIFY(rig.defaults->hasStoredValue(WebRecordingSessionStore::kPrimaryKey));
  }

  void unusableEntriesStayBlankAndTheIndexIsClamped() {
    ViewModelRig rig;
    WebRecordingSessionStore store(*rig.defaults, QUuid(), true);
    store.save({{rig.url("/a").toString(), QStringLiteral("no url"), QStringLiteral("ftp://x")}, 7});
    auto model = rig.makeModel(store);
    QCOMPARE(model->tabs().size(), 3);
    QCOMPARE(model->activeTabID(), model->tabs().at(2).id);
    QCOMPARE(model->tabs().at(0).url, std::optional<QUrl>(rig.url("/a")));
    QCOMPARE(model->tabs().at(1).url, std::nullopt);
    QCOMPARE(model->tabs().at(2).url, std::nullopt);
    QCOMPARE(model->urlFieldText(), QString());

    // A stored session without its index restores nothing.
    rig.defaults->set(WebRecordingSessionStore::kPrimaryKey, QByteArray("{\"tabURLs\":[\"https://a.example/\"]}"));
    WebRecordingSessionStore damaged(*rig.defaults, QUuid(), true);
    QCOMPARE(rig.makeModel(damaged)->tabs().size(), 1);

    // A window none of whose tabs has an address removes the session.
    auto empty = rig.makeModel(damaged, false);
    empty->saveSessionIfEnabled();
    QVERIFY(!rig.defaults->hasStoredValue(WebRecordingSessionStore::kPrimaryKey));
  }

  void tabsAddressesAndBookmarks() {
    ViewModelRig rig;
    WebRecordingSessionStore store(*rig.defaults, QUuid(), true);
    auto model = rig.makeModel(store, false);
    // Closing the only tab leaves one new blank tab.
    const QUuid only = model->tabs().first().id;
    model->closeTab(only);
    QCOMPARE(model->tabs().size(), 1);
    QVERIFY(model->tabs().first().id != only);
    QCOMPARE(model->activeTabID(), model->tabs().first().id);

    const QUuid first = model->tabs().first().id;
    const QUuid a = ViewModelRig::openPage(*model, rig.url("/a"), QStringLiteral("Page A"));
    const QUuid b = ViewModelRig::openPage(*model, rig.url("/b"), QStringLiteral("Page B"));
    QCOMPARE(model->tabs().first().id, a);  // the blank first tab took page A
    Q_UNUSED(first);

    // An address a background tab shows selects it without a reload.
    model->openURL(rig.url("/a"));
    QCOMPARE(model->activeTabID(), a);
    QCOMPARE(model->urlFieldText(), rig.url("/a").toString());
    QVERIFY(model->canReloadActiveTab());

    // Bad address text and bookmarks.
    model->setUrlFieldText(QStringLiteral("ftp://x"));
    model->submitAddress();
    QCOMPARE(model->statusMessage(), QStringLiteral("“ftp://x” is not a valid URL."));
    model->openBookmark({QUuid::createUuid(), QStringLiteral("bad"), QStringLiteral("not a url"), QDateTime::currentDateTimeUtc()});
    QCOMPARE(model->statusMessage(), QStringLiteral("“not a url” is not a valid URL."));
    QCOMPARE(model->tabs().size(), 2);
    model->bookmarkCurrentPage();
    model->bookmarkCurrentPage();
    QCOMPARE(rig.bookmarks->bookmarks().size(), 2);
    QCOMPARE(rig.bookmarks->bookmarks().first().title, QStringLiteral("Page A"));
    QCOMPARE(model->statusMessage(), QStringLiteral("Bookmarked “Page A”"));

    // A background tab's failure is not reported; the active tab's is.
    model->handleNavigationFailure(b, QStringLiteral("boom"));
    QCOMPARE(model->statusMessage(), QStringLiteral("Bookmarked “Page A”"));
    model->handleNavigationFailure(a, QString());
    QCOMPARE(model->statusMessage(), QStringLiteral("Navigation failed."));

    // Closing the active tab of three makes the first active, not the neighbour; a recording
    // tab does not close.
    model->openNewTab();
    const QUuid third = *model->activeTabID();
    model->setActiveTabID(b);
    model->setTabRecordingState(third, TabRecordingState::paused);
    model->closeTab(third);
    QCOMPARE(model->tabs().size(), 3);
    QVERIFY(!model->canReloadActiveTab());  // some tab records
    model->removeTabRecordingState(third);
    model->closeTab(b);
    QCOMPARE(model->activeTabID(), a);
    model->goHome();
    QCOMPARE(model->urlFieldText(), QString());
    QVERIFY(model->isBlankTab(a));
    QVERIFY(!model->canStartRecording(a));  // the home page cannot be recorded
  }

  void theStatusTextFollowsTheRecordings() {
    ViewModelRig rig;
    WebRecordingSessionStore store(*rig.defaults, QUuid(), true);
    auto model = rig.makeModel(store, false);
    const QUuid docs = ViewModelRig::openPage(*model, rig.url("/docs"), QStringLiteral("Docs"));
    const QUuid a = ViewModelRig::openPage(*model, rig.url("/a"), QStringLiteral("Page A"));
    const QUuid b = ViewModelRig::openPage(*model, rig.url("/b"), QStringLiteral("Page B"));
    model->setStatusMessage(QStringLiteral("note"));
    QCOMPARE(model->statusText(), QStringLiteral("note"));

    model->setTabRecordingState(a, TabRecordingState::paused);
    model->setTabRecordingState(b, TabRecordingState::paused);
    model->setActiveTabID(b);
    QCOMPARE(model->statusText(), QStringLiteral("Recording paused (2 tabs)"));
    model->setTabRecordingState(b, TabRecordingState::recording);
    QCOMPARE(model->statusText(), QStringLiteral("Recording 2 tabs"));
    model->removeTabRecordingState(b);
    model->setTabRecordingState(a, TabRecordingState::recording);
    model->setActiveTabID(docs);
    QCOMPARE(model->statusText(), QStringLiteral("Recording (Docs)"));
    model->setTabRecordingState(docs, TabRecordingState::starting);
    QCOMPARE(model->statusText(), QStringLiteral("Starting recording…"));
    model->setTabRecordingState(docs, TabRecordingState::stopping);
    QCOMPARE(model->statusText(), QStringLiteral("Stopping recording…"));
    QCOMPARE(model->liveViewportTabIDs(), (QList<QUuid>{docs, a}));
  }

  void recordingTabsAskForTheAudioTabAndRouteTheMicrophone() {
    ViewModelRig rig;
    LogCapture log;
    WebRecordingSessionStore store(*rig.defaults, QUuid(), true);
    auto model = rig.makeModel(store, false);
    WebRecordingModelWindow window(*model);
    const QUuid a = ViewModelRig::openPage(*model, rig.url("/a"), QStringLiteral("Page A"));
    const QUuid b = ViewModelRig::openPage(*model, rig.url("/b"), QStringLiteral("Page B"));

    // Two tabs and the microphone: the user chooses the audio tab first.
    model->requestRecording(a);
    QVERIFY(model->needsAudioTabSelection());
    QCOMPARE(model->recordingState(a), TabRecordingState::idle);
    model->confirmAudioTab(a);
    QCOMPARE(model->recordingState(a), TabRecordingState::recording);
    QCOMPARE(model->lockedRecordingTabID(), a);
    QVERIFY(model->isMicrophoneTab(a));
    model->requestRecording(b);
    QCOMPARE(model->recordingState(b), TabRecordingState::recording);
    const QString aText = a.toString(QUuid::WithoutBraces);
    const QString bText = b.toString(QUuid::WithoutBraces);
    QVERIFY(log.hasLine(QStringLiteral("🌐 WebRecording: beginWebRecordingForTab tab=") + aText + QStringLiteral(" includeAudio=true")));
    QVERIFY(log.hasLine(QStringLiteral("🌐 WebRecording: beginWebRecordingForTab tab=") + bText + QStringLiteral(" includeAudio=false")));
    QCOMPARE(rig.coordinators.size(), 1);
    auto coordinator = rig.coordinators.first();

    // Pause and resume go through the manager.
    model->pauseRecording(b);
    QCOMPARE(model->recordingState(b), TabRecordingState::paused);
    QCOMPARE(coordinator->engines.value(b), MobilityCoreState::paused);
    model->resumeRecording(b);
    QCOMPARE(coordinator->engines.value(b), MobilityCoreState::recording);

    // The audio tab stops and closes while B records: the microphone goes to no tab.
    coordinator->audioTab = a;
    rig.manager->stopWebRecordingForTab(a, &window, [&](const std::optional<QString>& m) { model->recordingEnded(a, m); });
    QTRY_COMPARE(model->recordingState(a), TabRecordingState::idle);
    model->closeTab(a);
    QCOMPARE(model->audioTabID(), std::nullopt);
    QCOMPARE(coordinator->audioTab, std::nullopt);
    QVERIFY(log.hasLine(QStringLiteral("🎤 WebRecording: Cleared audio tab routing (audio tab closed)")));

    // After the last recording ends, two tabs ask again.
    rig.manager->stopWebRecordingForTab(b, &window, [&](const std::optional<QString>& m) { model->recordingEnded(b, m); });
    model->recordingEnded(b, std::nullopt);
    QVERIFY(!model->hasActiveRecording());
    const QUuid c = ViewModelRig::openPage(*model, rig.url("/a"), QStringLiteral("Page A"));
    model->requestRecording(c);
    QCOMPARE(model->pendingRecordTabID(), c);
    QVERIFY(model->needsAudioTabSelection());
    model->setPendingRecordTabID(std::nullopt);

    // A refusal of the manager becomes the status, and the tab stays idle.
    rig.settings->setRecordingTarget(QStringLiteral("main"));
    rig.settings->setRecordMicrophone(false);
    model->requestRecording(c);
    rig.scheduler.runPending();
    QCOMPARE(model->statusMessage(), QStringLiteral("Select the Web Recording target before recording."));
    QCOMPARE(model->recordingState(c), TabRecordingState::idle);
    QCOMPARE(model->lockedRecordingTabID(), std::nullopt);
  }

  void theTenthRecordingIsTheLast() {
    ViewModelRig rig;
    WebRecordingSessionStore store(*rig.defaults, QUuid(), true);
    auto model = rig.makeModel(store, false);
    const QUuid page = ViewModelRig::openPage(*model, rig.url("/a"), QStringLiteral("Page A"));
    for (int i = 0; i < 9; ++i) model->setTabRecordingState(QUuid::createUuid(), TabRecordingState::recording);
    model->setTabRecordingState(QUuid::createUuid(), TabRecordingState::starting);
    QVERIFY(model->canStartRecording(page));  // nine and one starting: not refused by the count
    model->setTabRecordingState(QUuid::createUuid(), TabRecordingState::paused);
    model->requestRecording(page);
    QCOMPARE(rig.alerts.titles(), QStringList{"Recording limit reached"});
    QCOMPARE(rig.alerts.alerts.first().message,
             QStringLiteral("You can record up to 10 tabs at once in this window. Stop one recording to start another."));
    QCOMPARE(model->recordingState(page), TabRecordingState::idle);
    model->pauseRecording(page);  // not recording: nothing
    QCOMPARE(model->recordingState(page), TabRecordingState::idle);
  }

  void settingsAndRecordingNoticesReachTheModel() {
    ViewModelRig rig;
    WebRecordingSessionStore store(*rig.defaults, QUuid(), true);
    auto model = rig.makeModel(store, false);
    WebRecordingModelWindow window(*model);
    QSignalSpy changes(model.get(), &WebRecordingViewModel::changed);
    rig.center.post(QStringLiteral("WebRecordingStateChanged"));
    QCOMPARE(changes.count(), 0);  // delivered as a main-thread task
    rig.scheduler.runPending();
    QCOMPARE(changes.count(), 1);

    const QString other = rig.settings->webCaptureBrowserThemeID() == QStringLiteral("oceanWave") ? QStringLiteral("studyDesk")
                                                                                                : QStringLiteral("oceanWave");
    rig.settings->setWebCaptureBrowserThemeID(other);
    rig.center.post(QStringLiteral("AppSettingsChanged"));
    rig.scheduler.runPending();
    QCOMPARE(model->lastKnownBrowserThemeID(), other);
    QCOMPARE(window.closes, 0);

    rig.settings->setWebRecordingNetworkEnabled(false);
    rig.center.post(QStringLiteral("AppSettingsChanged"));
    rig.scheduler.runPending();
    QVERIFY(window.closes >= 1);

    // A model hosted only through its browser host is not closed by the setting.
    auto standalone = rig.makeModel(store, false);
    WebRecordingModelWindow host(*standalone, true);
    rig.center.post(QStringLiteral("AppSettingsChanged"));
    rig.scheduler.runPending();
    QCOMPARE(host.closes, 0);
  }
};

QUILLORA_TEST_MAIN(TestWebRecordingViewModelSession)
#include "test_web_recording_view_model_session.moc"
