// The Support tab and its cards over the support web service's TLS stand-in: the tab's order and
// the administrator swap, the refresh of the flag and presence, the updates, help, factory-reset,
// legal, application, diagnostics and preferences cards driven by clicks and drops.

#include "platform/testing/test_registry.h"

#include "diagnostics/diagnostics_window.h"
#include "guide_windows/model/guide_window_id.h"
#include "platform/foundation/alert_presenter.h"
#include "platform/foundation/notification_center.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_environment.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"
#include "settings/store/recording_output_directory_access.h"
#include "settings/store/settings_factory_reset.h"
#include "settings_window/cards/views/settings_slice_card_content.h"
#include "ui/controls/views/settings_text.h"
#include "settings_window/window/settings_window_view.h"
#include "settings/store/unpublished_settings.h"
#include "support/backend/support_live_chat_model.h"
#include "support/preferences/preferences_transfer.h"
#include "support/preferences/quillora_preferences_transfer_error.h"
#include "settings/store/support_account_reset.h"
#include "fixtures/support_account_rig.h"
#include "fixtures/update_service_fixture.h"
#include "settings/store/app_update_preferences.h"
#include "settings_window/support_cards/support_cards_startup.h"
#include "settings_window/support_cards/support_get_help_cards.h"
#include "support/views/support_card_views.h"
#include "settings_window/support_cards/support_preferences_card.h"
#include "settings_window/support_cards/support_settings_cards.h"
#include "settings_window/support_cards/support_settings_palette.h"
#include "settings_window/support_cards/support_tab_view.h"
#include "settings_window/support_cards/support_updates_card.h"
#include "support/web/support_window_id.h"
#include "ui/theme/views/settings_card_host.h"
#include "ui/theme/views/themed_buttons.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QScopeGuard>
#include <QPushButton>
#include <QJsonArray>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>
#include <sys/stat.h>

namespace {

const QString kChatPath = QStringLiteral("/api/live-chat/state");

// Answers every alert with a chosen button and keeps the requests.
class AnsweringAlerts final : public AlertPresenter {
 public:
  AnsweringAlerts() { AlertPresenter::install(this); }
  ~AnsweringAlerts() override { AlertPresenter::install(nullptr); }
  void present(const AlertRequest& request, Completion completion) override {
    requests << request;
    completion(answer(request));
  }
  std::function<int(const AlertRequest&)> answer = [](const AlertRequest& r) { return r.resolvedCancelButton(); };
  QList<AlertRequest> requests;
};

// The support area, the update service, a scratch settings object and the cards' doors, recorded.
struct CardsRig {
  SupportAccountRig support;
  UpdateServiceFixture updateService;
  std::unique_ptr<AppUpdateChecker> updates = updateService.makeChecker();
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  TestScheduler scheduler;
  AppSettings settings{*defaults, center, scheduler};
  RecordingManager recording{center};
  PreferencesTransfer preferences{*defaults, settings, [] {}};
  std::unique_ptr<SupportLiveChatModel> chat;
  QList<QUrl> opened;
  QList<GuideWindowID> guides;
  QStringList doors;
  int resets = 0;
  QString exportPath;
  QString importPath;

  CardsRig() { support.mock.server.route(kChatPath, SupportMockService::json(200, QByteArray(R"({"availability":"offline"})"))); }

  SupportLiveChatModel* liveChat() {
    if (!chat)
      chat = std::make_unique<SupportLiveChatModel>(support.mock.configuration, support.mock.standard, support.scheduler,
                                                    [](std::function<void(bool)> done) { done(false); });
    return chat.get();
  }

  SupportCardsEnvironment environment() {
    SupportCardsEnvironment e;
    e.settings = &settings;
    e.account = &support.account();
    e.admin = &support.admin;
    e.presence = &support.presence;
    e.liveChat = [this] { return liveChat(); };
    e.updates = updates.get();
    e.preferences = &preferences;
    e.recording = &recording;
    e.configuration = &support.mock.configuration;
    e.openUrl = [this](const QUrl& url) { opened << url; };
    e.openGuide = [this](GuideWindowID id) { guides << id; };
    e.openDiagnostics = [] { DiagnosticsWindowController::open(); };
    e.showAccount = [this] { doors << QStringLiteral("account"); };
    e.showAccountSignIn = [this] { doors << QStringLiteral("signIn"); };
    e.showWindow = [this](SupportWindowID id) { doors << SupportWindowIDs::rawValue(id); };
    e.applyFactoryDefaults = [this](AppSettings& s) {
      ++resets;
      applyFactoryDefaults(s);
    };
    e.chooseExportFile = [this](QWidget*, std::function<void(const QString&)> chosen) {
      if (!exportPath.isEmpty()) chosen(exportPath);
    };
    e.chooseImportFile = [this](QWidget*, std::function<void(const QString&)> chosen) {
      if (!importPath.isEmpty()) chosen(importPath);
    };
    return e;
  }

  void signIn(const QString& email = QStringLiteral("ada@example.org")) {
    support.account().completeSignIn(SupportAccountRig::accessToken(QStringLiteral("u1"), email),
                                     QStringLiteral("refresh-1"), email);
  }
};

QStringList cardNames(const SupportSettingsContent* content) {
  QStringList names;
  for (const QWidget* card : content->cards()) names << card->objectName();
  return names;
}

bool shown(const QWidget* widget) { return widget && widget->isVisibleTo(widget->window()); }

// A drop of `mime` onto the middle of `target`, as the window system delivers it.
void dropOn(QWidget* target, QMimeData* mime) {
  const QPointF at = QPointF(target->rect().center());
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  QDropEvent drop(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
}

bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class TestSupportCardsSession : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    QUILLORA_REQUIRE_TLS();
    SettingsSliceCardContent::registerCardView(SettingsPopoutCardID::supportOpenSourceLicenses, [] {
      auto* view = new QLabel(QStringLiteral("licences"));
      view->setObjectName(QStringLiteral("licences"));
      return view;
    });
    SettingsSliceCardContent::registerCardView(SettingsPopoutCardID::removeQuillora, [] {
      auto* view = new QLabel(QStringLiteral("remove"));
      view->setObjectName(QStringLiteral("remove"));
      return view;
    });
  }
  void cleanup() {
    SettingsSliceCardContent::registerCardView(SettingsPopoutCardID::supportOpenSourceLicenses, {});
    SettingsSliceCardContent::registerCardView(SettingsPopoutCardID::removeQuillora, {});
  }

  void tabOrderAdminSwapAndTheSignInRefresh() {
    CardsRig rig;
    SupportTabView tab(rig.environment());
    tab.resize(640, 900);
    tab.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tab));
    QVERIFY(shown(tab.content()->header()));
    QCOMPARE(cardNames(tab.content()),
             (QStringList{"SupportApplicationCard", "SupportUpdatesCard", "SupportGetHelpCard", "SupportDiagnosticsCard",
                          "SupportPreferencesCard", "SupportFactoryDefaultsCard", "SupportLegalCard", "licences",
                          "remove"}));

    // An administrator signs in while the tab is shown.
    rig.support.mock.server.route(SupportAccountRig::kAdminPath, SupportMockService::json(200, QByteArray(R"({"admin":true})")));
    LogCapture log;
    rig.signIn();
    QVERIFY(rig.support.settle([&] { return rig.support.admin.isAccountAdmin() && tab.identity() == "true-true"; }));
    QVERIFY(rig.support.settle([&] { return log.contains("SupportSettingsContent task signedIn=true"); }));
    QVERIFY(rig.support.settle([&] { return rig.support.presence.isRunning(); }));
    QVERIFY(rig.support.settle([&] { return rig.support.mock.server.requestCount(SupportAccountRig::kPresencePath) > 0; }));
    QCOMPARE(cardNames(tab.content()),
             (QStringList{"SupportApplicationCard", "SupportUpdatesCard", "SupportAdminPortalCard",
                          "SupportDiagnosticsCard", "SupportPreferencesCard", "SupportFactoryDefaultsCard", "remove"}));
    auto* admin = tab.content()->findChild<SupportAdminPortalCard*>();
    QVERIFY(shown(admin->logOutButton()));

    // The flag turns false: Get Help, Legal and the licences come back in place.
    rig.support.admin.setIsAccountAdmin(false);
    QTRY_COMPARE(cardNames(tab.content()).mid(2, 1), QStringList{"SupportGetHelpCard"});
    QVERIFY(cardNames(tab.content()).contains("SupportLegalCard"));
  }

  // The start-up install: the settings window's Support tab and the support cards shown alone.
  void startupInstallFillsTheSupportTabAndTheCardSlots() {
    CardsRig rig;
    const SettingsWindowView::TabContentFactory previous = SettingsWindowView::tabContentFactory();
    SupportCardsEnvironment::setCurrent(rig.environment());
    SupportCardsStartup::install();

    {
      SettingsWindowView settingsWindow(SettingsTab::support, rig.settings, rig.center);
      settingsWindow.resize(900, 800);
      settingsWindow.show();
      QVERIFY(QTest::qWaitForWindowExposed(&settingsWindow));
      auto* tab = settingsWindow.findChild<SupportTabView*>();
      QVERIFY(tab);
      QVERIFY(shown(tab->content()->header()));
    }

    SettingsSliceCardContent legal(SettingsPopoutCardID::supportLegal, &rig.support.admin, &rig.support.account());
    QVERIFY(qobject_cast<SupportLegalCard*>(legal.cardView()));
    SettingsSliceCardContent help(SettingsPopoutCardID::supportGetHelp, &rig.support.admin, &rig.support.account());
    QVERIFY(qobject_cast<SupportGetHelpCard*>(help.cardView()));
    rig.support.admin.setIsAccountAdmin(true);
    QVERIFY(qobject_cast<SupportAdminPortalCard*>(help.cardView()));

    using Card = SupportCardViews::Card;
    for (Card card : {Card::application, Card::updates, Card::getHelp, Card::adminPortal, Card::diagnostics,
                      Card::preferences, Card::factoryDefaults, Card::legal})
      SupportCardViews::setFactory(card, {});
    SettingsWindowView::setTabContentFactory(previous);
    SupportCardsEnvironment::resetCurrent();
  }

  void contentInACardWindowLeavesTheHeaderOut() {
    CardsRig rig;
    QWidget host;
    SettingsCardHost::setHostMode(&host, SettingsCardPopoutHostMode::sliceDocked);
    auto* column = new QVBoxLayout(&host);
    auto* content = new SupportSettingsContent(rig.environment());
    column->addWidget(content);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QVERIFY(!shown(content->header()));
    QCOMPARE(content->cards().first()->objectName(), QStringLiteral("SupportApplicationCard"));
  }

  void updatesConnectionTestIsTheAdministratorsAndALateOutcomeStaysHidden() {
    CardsRig rig;
    rig.updateService.answer("up_to_date", 400);
    SupportUpdatesCard card(rig.environment());
    card.show();
    QVERIFY(!shown(card.testConnectionButton()));

    rig.support.admin.setIsAccountAdmin(true);
    QVERIFY(shown(card.testConnectionButton()));
    QTest::mouseClick(card.testConnectionButton(), Qt::LeftButton);
    QVERIFY(rig.updates->isTestingConnection());
    QVERIFY(!card.testConnectionButton()->isEnabled());
    rig.support.admin.setIsAccountAdmin(false);
    QVERIFY(!rig.updates->isTestingConnection());
    QVERIFY(!shown(card.testConnectionButton()));
    QTest::qWait(800);
    QCOMPARE(rig.updates->connectionTestLine(), std::nullopt);
    QVERIFY(!shown(card.connectionTestText()));
  }

  void updatesCheckThenDownloadIntoDownloads() {
    TestEnvironment::IsolatedHome home;
    CardsRig rig;
    const QByteArray archive("PK\x03\x04 quillora update");
    rig.updateService.serveArchive(QStringLiteral("/Update-2.1.zip"), archive);
    rig.updateService.offer(QStringLiteral("/Update-2.1.zip"), UpdateServiceFixture::sha256Of(archive), 300);
    SupportUpdatesCard card(rig.environment());
    card.show();
    QVERIFY(!shown(card.downloadButton()));

    QTest::mouseClick(card.checkButton(), Qt::LeftButton);
    QCOMPARE(card.checkButton()->text(), QStringLiteral("Checking…"));
    QVERIFY(!card.checkButton()->isEnabled());
    QTRY_VERIFY(shown(card.downloadButton()));
    QCOMPARE(card.checkButton()->text(), QStringLiteral("Check for Updates"));
    QVERIFY(shown(card.statusText()));

    QTest::mouseClick(card.downloadButton(), Qt::LeftButton);
    QTRY_VERIFY(shown(card.revealButton()));
    QCOMPARE(card.savedText()->text(), QStringLiteral("Saved Update-2.1.zip to Downloads."));
    QCOMPARE(card.revealButton()->text(), QStringLiteral("Show in File Manager"));
    QVERIFY(!shown(card.downloadButton()));

    // The pickers write the checker's choices.
    emit card.schedulePicker()->activated(card.schedulePicker()->findText(QStringLiteral("Never")));
    QCOMPARE(rig.updates->schedule(), AppUpdateSchedule::never);
  }

  void getHelpFollowsTheAccountAndTheChat() {
    CardsRig rig;
    SupportGetHelpCard card(rig.environment());
    card.show();
    QCOMPARE(card.accountRow()->button()->text(), QStringLiteral("Sign in or Create Account"));
    QCOMPARE(card.accountRow()->lineText()->text(), QStringLiteral("See every ticket on your account"));
    QVERIFY(!shown(card.logOutButton()));
    QVERIFY(!shown(card.liveChatRow()));
    QTest::mouseClick(card.accountRow()->button(), Qt::LeftButton);
    QCOMPARE(rig.doors, QStringList{"signIn"});

    rig.signIn();
    QCOMPARE(card.accountRow()->button()->text(), QStringLiteral("View Account"));
    QCOMPARE(card.accountRow()->lineText()->text(), QStringLiteral("Signed in as ada@example.org"));
    QVERIFY(shown(card.logOutButton()));

    rig.liveChat()->apply(QStringLiteral("available"), false);
    QVERIFY(shown(card.liveChatRow()));
    QVERIFY(shown(card.liveChatRow()->statusDot()));
    rig.liveChat()->apply(QStringLiteral("offline"), false);
    QVERIFY(!shown(card.liveChatRow()));

    // A second card shown adds no second poll timer: one state request per 4 seconds.
    SupportGetHelpCard second(rig.environment());
    second.show();
    QVERIFY(rig.support.settle([&] { return rig.support.mock.server.requestCount(kChatPath) > 0; }));
    QTest::qWait(300);
    const int before = rig.support.mock.server.requestCount(kChatPath);
    rig.support.scheduler.advance(SupportLiveChatModel::kPollIntervalMs);
    QVERIFY(rig.support.settle([&] { return rig.support.mock.server.requestCount(kChatPath) > before; }));
    QTest::qWait(300);
    QCOMPARE(rig.support.mock.server.requestCount(kChatPath), before + 1);

    QTest::mouseClick(card.logOutButton(), Qt::LeftButton);
    QVERIFY(!rig.support.account().signedIn());
    QCOMPARE(card.accountRow()->button()->text(), QStringLiteral("Sign in or Create Account"));

    // Both cards closed (the settings window gone): not one request in the next 30 seconds.
    card.close();
    second.close();
    QTest::qWait(300);
    const int closedAt = rig.support.mock.server.requestCount(kChatPath);
    for (int secondNumber = 0; secondNumber < 30; ++secondNumber) rig.support.scheduler.advance(1000);
    QTest::qWait(500);
    QCOMPARE(rig.support.mock.server.requestCount(kChatPath), closedAt);
  }

  void factoryDefaultsRefusesWhileBusyAndResetsAfterTheConfirmation() {
    CardsRig rig;
    AnsweringAlerts alerts;
    AppUpdatePreferences::install(rig.updates.get());
    SupportAccountReset::install(&rig.support.account());
    rig.updates->setSchedule(AppUpdateSchedule::weekly);
    rig.updates->setChannel(AppUpdateChannel::beta);
    SupportFactoryDefaultsCard card(rig.environment());
    card.show();

    rig.recording.setCameraCoreWindowVisible(true);
    QVERIFY(!card.resetButton()->isEnabled());
    QCOMPARE(card.resetButton()->toolTip(), SupportFactoryDefaultsCard::kBlockedHint);
    QVERIFY(shown(card.blockedCaption()));
    rig.recording.setCameraCoreWindowVisible(false);
    QVERIFY(card.resetButton()->isEnabled());
    QVERIFY(!shown(card.blockedCaption()));
    // The same while a recording runs, and back when it stops, without reopening the card.
    rig.recording.setRecording(true);
    QVERIFY(!card.resetButton()->isEnabled());
    QVERIFY(shown(card.blockedCaption()));
    rig.recording.setRecording(false);
    QVERIFY(card.resetButton()->isEnabled());
    QCOMPARE(card.resetButton()->toolTip(),
             QStringLiteral("Restore Quillora preferences to factory defaults. Signs out a signed-in Quillora account on "
                            "this computer."));

    rig.signIn();
    QVERIFY(rig.support.settle([&] { return rig.support.presence.isRunning(); }));
    QVERIFY(shown(card.signOutWarning()));
    // Escape answers the cancel button, which is also the default; the destructive one never is.
    QTest::mouseClick(card.resetButton(), Qt::LeftButton);
    QCOMPARE(alerts.requests.size(), 1);
    const AlertRequest asked = alerts.requests.first();
    QCOMPARE(asked.title, QStringLiteral("Reset to Defaults?"));
    QCOMPARE(asked.buttons, (QStringList{"Cancel", "Reset to Defaults"}));
    QCOMPARE(asked.resolvedCancelButton(), 0);
    QCOMPARE(asked.resolvedDefaultButton(), 0);
    QVERIFY(asked.message.startsWith(QStringLiteral("Resetting to factory defaults signs out")));
    QCOMPARE(rig.resets, 0);
    QVERIFY(rig.support.account().signedIn());

    alerts.answer = [](const AlertRequest&) { return 1; };
    QTest::mouseClick(card.resetButton(), Qt::LeftButton);
    QCOMPARE(rig.resets, 1);
    QVERIFY(rig.support.settle([&] { return rig.support.mock.server.requestCount(SupportAccountRig::kLogoutPath) > 0; }));
    const auto logout = rig.support.mock.server.requests(SupportAccountRig::kLogoutPath).first();
    QCOMPARE(logout.method, QByteArray("POST"));
    QCOMPARE(logout.query, QStringLiteral("scope=global"));
    QCOMPARE(rig.updateService.defaults().stringOr(AppUpdateChecker::kScheduleKey, {}), QStringLiteral("daily"));
    QCOMPARE(rig.updateService.defaults().stringOr(AppUpdateChecker::kChannelKey, {}), QStringLiteral("stable"));
    QVERIFY(!shown(card.signOutWarning()));

    SupportAccountReset::install(nullptr);
    AppUpdatePreferences::install(nullptr);
  }

  void legalApplicationAndDiagnosticsOpenTheirDoors() {
    CardsRig rig;
    SupportLegalCard legal(rig.environment());
    legal.show();
    const int topLevels = QApplication::topLevelWidgets().size();
    QTest::mouseClick(legal.privacyRow()->button(), Qt::LeftButton);
    QTest::mouseClick(legal.termsRow()->button(), Qt::LeftButton);
    const QString origin = rig.support.mock.server.origin();
    QCOMPARE(rig.opened, (QList<QUrl>{QUrl(origin + "/privacy"), QUrl(origin + "/terms")}));
    QCOMPARE(legal.privacyRow()->button()->accessibleDescription(), SupportResourceRow::kButtonHint);
    QCOMPARE(QApplication::topLevelWidgets().size(), topLevels);  // no page of its own

    SupportApplicationCard application(rig.environment());
    application.show();
    QCOMPARE(application.versionText()->text(), QStringLiteral("Version ") + appShortVersionString());
    QVERIFY(!appShortVersionString().isEmpty());
    QTest::mouseClick(application.privacyButton(), Qt::LeftButton);
    QTest::mouseClick(application.featuresButton(), Qt::LeftButton);
    QCOMPARE(rig.guides, (QList<GuideWindowID>{GuideWindowID::privacyAndCredits, GuideWindowID::quilloraFeatures}));

    int announced = 0;
    const auto token = NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("QuilloraOwnWindowsVisibilityChanged"), [&](const Notification&) { ++announced; });
    SupportDiagnosticsCard diagnostics(rig.environment());
    diagnostics.show();
    QTest::mouseClick(diagnostics.openButton(), Qt::LeftButton);
    DiagnosticsWindowController* first = DiagnosticsWindowController::current();
    QVERIFY(first);
    QVERIFY(announced >= 1);
    const int afterFirst = announced;
    QTest::mouseClick(diagnostics.openButton(), Qt::LeftButton);
    QCOMPARE(DiagnosticsWindowController::current(), first);
    QVERIFY(first->window()->isVisible());
    QCOMPARE(announced, afterFirst + 1);
    NotificationCenter::defaultCenter().removeObserver(token);
    first->window()->close();
  }

  void preferencesExportImportAndDrops() {
    CardsRig rig;
    QTemporaryDir dir;
    SupportPreferencesCard card(rig.environment());
    card.resize(420, 400);
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));

    // A cancelled panel keeps the previous line (none yet).
    QTest::mouseClick(card.exportButton(), Qt::LeftButton);
    QCOMPARE(card.statusMessage(), std::nullopt);

    rig.exportPath = dir.filePath(QStringLiteral("Quillora Preferences.json"));
    QTest::mouseClick(card.exportButton(), Qt::LeftButton);
    QCOMPARE(card.statusMessage(), std::optional<QString>(QStringLiteral("Preferences exported.")));
    QVERIFY(shown(card.statusText()));
    QVERIFY(fileBytes(rig.exportPath).contains("\"schema\": \"quillora.preferences\""));

    // A write that fails says why and leaves the earlier file as it was.
    const QByteArray exported = fileBytes(rig.exportPath);
    rig.exportPath = dir.filePath(QStringLiteral("missing/Quillora Preferences.json"));
    QTest::mouseClick(card.exportButton(), Qt::LeftButton);
    QVERIFY(card.statusMessage() && !card.statusMessage()->isEmpty());
    QVERIFY(card.statusMessage() != std::optional<QString>(QStringLiteral("Preferences exported.")));
    rig.exportPath = dir.filePath(QStringLiteral("Quillora Preferences.json"));
    QCOMPARE(fileBytes(rig.exportPath), exported);

    // Text without a file URL: nothing changes, no line.
    SupportPreferencesCard fresh(rig.environment());
    fresh.show();
    auto* text = new QMimeData;
    text->setText(QStringLiteral("just words"));
    dropOn(&fresh, text);
    QTest::qWait(50);
    QCOMPARE(fresh.statusMessage(), std::nullopt);
    delete text;

    // Two files dropped: only the first is imported.
    const QString invalid = dir.filePath(QStringLiteral("other.json"));
    QVERIFY(writeFile(invalid, "{\"schema\":\"something else\"}"));
    auto* files = new QMimeData;
    files->setUrls({QUrl::fromLocalFile(rig.exportPath), QUrl::fromLocalFile(invalid)});
    dropOn(&fresh, files);
    // The file holds what is set now: nothing to ask about.
    QTRY_VERIFY(fresh.statusMessage() && fresh.statusMessage()->startsWith(QStringLiteral("Preferences restored.")));
    // Nothing was replaced, so no copy was made of it.
    QCOMPARE(*fresh.statusMessage(), QStringLiteral("Preferences restored. Nothing needed to change."));
    QCOMPARE(fresh.importConfirmation(), nullptr);
    delete files;

    // A backup from a newer format changes nothing.
    const QString newer = dir.filePath(QStringLiteral("newer.json"));
    QVERIFY(writeFile(newer, "{\"schema\":\"quillora.preferences\",\"version\":2,\"preferences\":{}}"));
    rig.defaults->synchronize();
    const QByteArray before = fileBytes(rig.defaults->filePath());
    rig.importPath = newer;
    QTest::mouseClick(fresh.importButton(), Qt::LeftButton);
    QCOMPARE(fresh.statusMessage(),
             std::optional<QString>(QStringLiteral("That preferences backup is from a newer Quillora and can\u2019t be restored here.")));
    rig.defaults->synchronize();
    QCOMPARE(fileBytes(rig.defaults->filePath()), before);
  }

  // Export, four changes (two of them the update checker's), import: the question lists the
  // four, Escape keeps them, Restore reverts all four and leaves a copy of what it replaced.
  void preferencesRestoreRevertsEveryChangeAfterAsking() {
    CardsRig rig;
    AppUpdatePreferences::install(rig.updates.get());
    const auto uninstall = qScopeGuard([] { AppUpdatePreferences::install(nullptr); });
    QTemporaryDir dir;
    SupportPreferencesCard card(rig.environment());
    card.resize(420, 400);
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    const QString engine = rig.settings.recordingEngine();
    const QString format = rig.settings.screenshotFormat();
    QCOMPARE(rig.updates->channel(), AppUpdateChannel::stable);
    const AppUpdateSchedule schedule = rig.updates->schedule();
    rig.exportPath = dir.filePath(QStringLiteral("Quillora Preferences.json"));
    QTest::mouseClick(card.exportButton(), Qt::LeftButton);
    QCOMPARE(card.statusMessage(), std::optional<QString>(QStringLiteral("Preferences exported.")));

    rig.settings.setRecordingEngine(QStringLiteral("appcore"));
    rig.settings.setScreenshotFormat(format == QLatin1String("JPEG") ? QStringLiteral("PNG") : QStringLiteral("JPEG"));
    rig.updates->setChannel(AppUpdateChannel::beta);
    rig.updates->setSchedule(schedule == AppUpdateSchedule::weekly ? AppUpdateSchedule::monthly : AppUpdateSchedule::weekly);
    const auto changed = [&] {
      return rig.settings.recordingEngine() != engine && rig.settings.screenshotFormat() != format &&
             rig.updates->channel() == AppUpdateChannel::beta && rig.updates->schedule() != schedule;
    };
    QVERIFY(changed());

    rig.importPath = rig.exportPath;
    QTest::mouseClick(card.importButton(), Qt::LeftButton);
    QMessageBox* question = card.importConfirmation();
    QVERIFY(question);
    QTRY_VERIFY(question->isVisible());
    for (const char* label : {"Recording engine", "Screenshot format", "Update channel", "Update schedule"})
      QVERIFY2(question->detailedText().contains(QLatin1String(label)), label);
    QVERIFY(question->informativeText().contains(QStringLiteral("4 other settings will change.")));
    QCOMPARE(question->textFormat(), Qt::PlainText);
    QVERIFY(question->defaultButton() != nullptr);
    QCOMPARE(question->buttonRole(question->defaultButton()), QMessageBox::RejectRole);
    QTest::keyClick(question, Qt::Key_Escape);
    QTRY_COMPARE(card.importConfirmation(), nullptr);
    QCOMPARE(card.statusMessage(), std::optional<QString>(QStringLiteral("Import cancelled. Nothing was changed.")));
    QVERIFY(changed());

    QTest::mouseClick(card.importButton(), Qt::LeftButton);
    question = card.importConfirmation();
    QVERIFY(question);
    auto* restore = question->findChild<QPushButton*>(QStringLiteral("supportPreferencesImportRestore"));
    QVERIFY(restore);
    QTest::mouseClick(restore, Qt::LeftButton);
    QTRY_COMPARE(card.importConfirmation(), nullptr);
    QCOMPARE(rig.settings.recordingEngine(), engine);
    QCOMPARE(rig.settings.screenshotFormat(), format);
    QCOMPARE(rig.updates->channel(), AppUpdateChannel::stable);
    QCOMPARE(rig.updates->schedule(), schedule);
    QVERIFY(card.statusMessage()->startsWith(QStringLiteral("Preferences restored. Your previous preferences were saved to")));
    const QString copy = card.statusMessage()->section(QChar(0x201c), 1).section(QChar(0x201d), 0, 0);
    QVERIFY2(fileBytes(copy).contains("\"appcore\""), qPrintable(copy));
  }

  // A backup from elsewhere moves the capture folder; restoring the export made with the folder at
  // its default (or the copy the import saved first) brings captures back to the default folder.
  void restoringABackupUndoesAFolderMove_data() {
    QTest::addColumn<bool>("fromSafetyCopy");
    QTest::newRow("own export") << false;
    QTest::newRow("before-import copy") << true;
  }
  void restoringABackupUndoesAFolderMove() {
    QFETCH(bool, fromSafetyCopy);
    CardsRig rig;
    QTemporaryDir dir;
    SupportPreferencesCard card(rig.environment());
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    const QString defaultFolder = RecordingOutputDirectoryAccess::resolvedOutputDirectoryURL(*rig.defaults);
    rig.exportPath = dir.filePath(QStringLiteral("Quillora Preferences.json"));
    QTest::mouseClick(card.exportButton(), Qt::LeftButton);
    const QJsonObject exported = QJsonDocument::fromJson(fileBytes(rig.exportPath)).object().value("preferences").toObject();
    for (const char* key : {"RecordingOutputDirectoryPath", "RecordingOutputDirectoryBookmark", "WebCaptureOutputDirectoryPath",
                            "WebCapturePreferredDefaultOutputDirectoryBookmark"})
      QVERIFY2(exported.contains(QLatin1String(key)), key);
    QCOMPARE(exported.value("RecordingOutputDirectoryPath").toObject().value("string").toString(), QString());

    const auto restore = [&](const QString& path) {
      rig.importPath = path;
      QTest::mouseClick(card.importButton(), Qt::LeftButton);
      QMessageBox* question = card.importConfirmation();
      if (!question) return QString();
      const QString info = question->informativeText();
      QTest::mouseClick(question->findChild<QPushButton*>(QStringLiteral("supportPreferencesImportRestore")), Qt::LeftButton);
      return info;
    };
    const QString elsewhere = dir.filePath(QStringLiteral("x"));
    QVERIFY(QDir().mkpath(elsewhere));
    const QString foreign = dir.filePath(QStringLiteral("foreign.json"));
    QVERIFY(writeFile(foreign, QStringLiteral(R"({"schema":"quillora.preferences","version":1,"preferences":{
      "RecordingOutputDirectoryPath":{"kind":"string","string":"%1"}}})").arg(elsewhere).toUtf8()));
    restore(foreign);
    QTRY_COMPARE(card.importConfirmation(), nullptr);
    QCOMPARE(RecordingOutputDirectoryAccess::resolvedOutputDirectoryURL(*rig.defaults), elsewhere);
    const QString safetyCopy = card.statusMessage()->section(QChar(0x201c), 1).section(QChar(0x201d), 0, 0);
    QVERIFY2(QFileInfo::exists(safetyCopy), qPrintable(safetyCopy));

    const QString info = restore(fromSafetyCopy ? safetyCopy : rig.exportPath);
    QVERIFY2(info.contains(QStringLiteral("Recording and screenshot folder: %1 \u2192 Not set").arg(elsewhere)), qPrintable(info));
    QTRY_COMPARE(card.importConfirmation(), nullptr);
    QCOMPARE(rig.settings.recordingOutputDirectoryPath(), std::nullopt);
    QVERIFY(!rig.defaults->hasStoredValue(QStringLiteral("RecordingOutputDirectoryPath")));
    // Where the next screenshot or recording is saved.
    QCOMPARE(RecordingOutputDirectoryAccess::resolvedOutputDirectoryURL(*rig.defaults), defaultFolder);
  }

  // A file over 1 MB is refused unread; a hostile one keeps only what the application accepts
  // and says what it left out, folders shown before they change.
  void preferencesBackupsAreBoundedAndChecked() {
    CardsRig rig;
    QTemporaryDir dir;
    SupportPreferencesCard card(rig.environment());
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    rig.defaults->synchronize();
    const auto digest = [&] {
      rig.defaults->synchronize();
      return QCryptographicHash::hash(fileBytes(rig.defaults->filePath()), QCryptographicHash::Sha256);
    };
    const QByteArray before = digest();

    const QString huge = dir.filePath(QStringLiteral("huge.json"));
    {
      QFile file(huge);
      QVERIFY(file.open(QIODevice::WriteOnly));
      QVERIFY(file.write(R"({"schema":"quillora.preferences","version":1,"preferences":{"x":)") > 0);
      QVERIFY(file.resize(100LL << 20));
    }
    rig.importPath = huge;
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(card.importButton(), Qt::LeftButton);
    qInfo("a 100 MB backup was refused after %lld ms", clock.elapsed());
    QCOMPARE(card.statusMessage(), std::optional<QString>(preferencesTransferErrorDescription(
                                       QuilloraPreferencesTransferError::tooLarge)));
    QCOMPARE(card.importConfirmation(), nullptr);
    QCOMPARE(digest(), before);

    // A pipe is no backup: refused for what it is, without waiting for a writer.
    const QString pipe = dir.filePath(QStringLiteral("pipe.json"));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    rig.importPath = pipe;
    QTest::mouseClick(card.importButton(), Qt::LeftButton);
    QCOMPARE(card.statusMessage(), std::optional<QString>(preferencesTransferErrorDescription(
                                       QuilloraPreferencesTransferError::notAFile)));
    QCOMPARE(digest(), before);

    const QString folder = dir.filePath(QStringLiteral("Elsewhere"));
    QVERIFY(QDir().mkpath(folder));
    const QString hostile = dir.filePath(QStringLiteral("hostile.json"));
    QVERIFY(writeFile(hostile, QStringLiteral(R"({"schema":"quillora.preferences","version":1,"preferences":{
      "RecordingOutputDirectoryPath":{"kind":"string","string":"/nowhere/captures"},
      "WebCaptureOutputDirectoryPath":{"kind":"string","string":"%1"},
      "RecordingEngine":{"kind":"string","string":"bogus"},
      "ShowMenuTooltips":{"kind":"string","string":"no"},
      "PlantedKey":{"kind":"int","int":7},
      "SupportAccountEmail":{"kind":"string","string":"mallory@example.org"},
      "ShowFloatingToolkit":{"kind":"bool","bool":true}}})").arg(folder).toUtf8()));
    rig.importPath = hostile;
    QTest::mouseClick(card.importButton(), Qt::LeftButton);
    QMessageBox* question = card.importConfirmation();
    QVERIFY(question);
    const QString info = question->informativeText();
    QVERIFY2(info.contains(QStringLiteral("Folders that will change:")) && info.contains(folder), qPrintable(info));
    for (const char* refused : {"RecordingOutputDirectoryPath", "RecordingEngine", "ShowMenuTooltips", "PlantedKey"})
      QVERIFY2(info.contains(QLatin1String(refused)), refused);
    QTest::mouseClick(question->findChild<QPushButton*>(QStringLiteral("supportPreferencesImportRestore")), Qt::LeftButton);
    QTRY_COMPARE(card.importConfirmation(), nullptr);

    QVERIFY(rig.settings.showFloatingToolkit());
    QCOMPARE(rig.settings.webCaptureOutputDirectoryPath(), std::optional<QString>(folder));
    QCOMPARE(rig.settings.recordingOutputDirectoryPath(), std::nullopt);
    QVERIFY(rig.settings.recordingEngine() != QLatin1String("bogus"));
    QVERIFY(rig.settings.showMenuTooltips());
    for (const char* key : {"PlantedKey", "SupportAccountEmail", "RecordingOutputDirectoryPath"})
      QVERIFY2(!rig.defaults->hasStoredValue(QLatin1String(key)), key);
    QVERIFY(rig.defaults->stringOr(QStringLiteral("RecordingEngine"), {}) != QLatin1String("bogus"));
    const QString status = *card.statusMessage();
    QVERIFY2(status.contains(QStringLiteral("Not restored: PlantedKey (not a Quillora preference), "
                                            "RecordingEngine (value not accepted), RecordingOutputDirectoryPath "
                                            "(folder does not exist or cannot be written), ShowMenuTooltips "
                                            "(wrong kind of value), SupportAccountEmail (belongs to the signed-in "
                                            "support account).")),
             qPrintable(status));
  }
};

QUILLORA_TEST_MAIN(TestSupportCardsSession)
#include "test_support_cards_session.moc"
