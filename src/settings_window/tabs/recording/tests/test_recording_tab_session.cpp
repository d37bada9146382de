// The Recording tab's parts that reach the desktop: the all-displays audio tiles over the
// session's RandR monitors (M-1 primary, M-2 to its right) and the guide's "Contact Us", which
// goes to the default browser.
#include "platform/testing/test_registry.h"

#include "platform/capture/capture_exclusion_registry.h"
#include "platform/testing/desktop_handler_log.h"
#include "platform/testing/test_environment.h"
#include "recording/overlays/views/recording_overlay_size_preview_controller.h"
#include "settings_window/tabs/recording/views/recording_overlay_size_settings_section.h"
#include "settings_window/cards/tests/fixtures/card_view_rig.h"
#include "settings_window/cards/views/all_displays_audio_recording_target_section.h"
#include "settings_window/tabs/recording/views/app_core_audio_education_sheet.h"
#include "settings_window/tabs/recording/views/app_core_game_clients_manager.h"
#include "capture_targets/views/application_chooser.h"
#include "settings/store/game_client_list.h"
#include "support/backend/support_destination.h"
#include "ui/theme/views/themed_buttons.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPointer>
#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <QTest>

namespace {

void runXrandr(const QStringList& arguments) {
  QProcess process;
  process.start(QStringLiteral("/usr/bin/xrandr"), arguments);
  process.waitForFinished(10000);
}

// Puts the second monitor back whatever the test's outcome.
struct SecondMonitorRemoval {
  SecondMonitorRemoval() { runXrandr({"--delmonitor", "M-2"}); }
  ~SecondMonitorRemoval() {
    runXrandr({"--setmonitor", "M-2", "1920/508x1080/286+1920+0", "none"});
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::screens().size(), 2, 10000);
  }
};

QString xwininfo(WId window) {
  QProcess process;
  process.start(QStringLiteral("/usr/bin/xwininfo"), {QStringLiteral("-id"), QString::number(window)});
  process.waitForFinished(10000);
  return QString::fromLocal8Bit(process.readAllStandardOutput());
}

QStringList tileTexts(const AllDisplaysAudioTargetPicker* picker) {
  QStringList texts;
  for (auto* tile : picker->tiles()) texts << tile->text();
  return texts;
}

}  // namespace

class RecordingTabSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { QUILLORA_REQUIRE_SESSION(); }

  void theTilesAreTheSessionsMonitors() {
    CardViewRig rig({{"RecordingEngine", "sc"}, {"DisplayMode", "multi"}, {"LastMobilityCoreRecordingTarget", "all"},
                     {"RecordMicrophone", true}});
    QWidget host;
    auto* section = new AllDisplaysAudioRecordingTargetSection(*rig.settings, &host);
    host.resize(640, 400);
    section->resize(640, 400);
    host.show();
    AllDisplaysAudioTargetPicker* picker = section->picker();
    QVERIFY(picker);
    QTRY_COMPARE_WITH_TIMEOUT(picker->tiles().size(), 2, 10000);
    const QStringList texts = tileTexts(picker);
    QCOMPARE(texts.first(), QStringLiteral("M-1 — 1920×1080"));
    QVERIFY(texts.last().startsWith(QStringLiteral("M-2 — ")));
    QVERIFY(picker->tiles().first()->isSelected());

    int configPosts = 0;
    rig.center.addObserver(QStringLiteral("RecordingConfigChanged"), [&](const Notification&) { ++configPosts; });
    const quint32 second = picker->tiles().last()->objectName().section('.', 1).toUInt();
    picker->tiles().last()->click();
    QTRY_COMPARE(rig.settings->allDisplaysAudioDisplayID(), std::optional<quint32>(second));
    QCOMPARE(configPosts, 1);
    QTRY_VERIFY(picker->tiles().last()->isSelected());
    picker->tiles().first()->click();
    QTRY_VERIFY(!rig.settings->allDisplaysAudioDisplayID());
    QVERIFY(!rig.defaults->hasStoredValue(QStringLiteral("AllDisplaysAudioDisplayID")));
    QCOMPARE(configPosts, 2);

    {
      SecondMonitorRemoval removal;
      QTRY_COMPARE_WITH_TIMEOUT(picker->tiles().size(), 1, 10000);
    }
    QTRY_COMPARE_WITH_TIMEOUT(picker->tiles().size(), 2, 10000);
  }

  void previewOnScreenShowsASampleUnlessRecording() {
    CardViewRig rig;
    QWidget styleSheetWindow;  // stands in for the settings window style guide window
    styleSheetWindow.setGeometry(100, 100, 500, 400);
    styleSheetWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&styleSheetWindow));
    RecordingOverlaySizePreviewController::Services services;
    services.settings = rig.settings.get();
    services.center = &rig.center;
    services.scheduler = &rig.scheduler;
    services.manager = rig.manager.get();
    services.exclusions = &CaptureExclusionRegistry::shared();
    services.settingsWindow = [&styleSheetWindow] { return &styleSheetWindow; };
    services.hasControlBar = [] { return false; };
    RecordingOverlaySizePreviewController preview(std::move(services));
    RecordingOverlaySizeSettingsSection section(*rig.settings, preview);

    section.previewButton()->click();
    QWidget* sample = preview.previewWindow();
    QVERIFY(sample);
    QVERIFY(QTest::qWaitForWindowExposed(sample));
    QCOMPARE(sample->size(), QSize(320, 220));
    QTRY_VERIFY(xwininfo(sample->winId()).contains(QStringLiteral("IsViewable")));
    QCOMPARE(section.previewButton()->text(), QStringLiteral("Hide preview"));
    section.previewButton()->click();
    QTRY_VERIFY(!preview.isPreviewVisible());
    QCOMPARE(section.previewButton()->text(), QStringLiteral("Preview on screen"));

    // While a recording runs nothing is shown and the label stays.
    rig.manager->setRecording(true);
    section.previewButton()->click();
    QCoreApplication::processEvents();
    QVERIFY(!preview.isPreviewVisible());
    QVERIFY(!preview.previewWindow() || !preview.previewWindow()->isVisible());
    QCOMPARE(section.previewButton()->text(), QStringLiteral("Preview on screen"));
    rig.manager->setRecording(false);
    preview.setPreviewRequested(false);
    preview.updatePreviewPresentation();
    // The samples went with deleteLater; they leave the rig's centre before the rig goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  void plusAddsALauncherOnceAndCancellingAddsNothing() {
    TestEnvironment::IsolatedHome home;
    CardViewRig rig;
    AppCoreGameClientsManager manager(*rig.settings);
    const auto openChooser = [&manager]() -> ApplicationChooser* {
      manager.addFromApplicationsButton()->click();
      ApplicationChooser* chooser = nullptr;
      (void)QTest::qWaitFor(
          [&chooser] {
            for (QWidget* widget : QApplication::topLevelWidgets())
              if (auto* found = qobject_cast<ApplicationChooser*>(widget); found && found->isVisible()) chooser = found;
            return chooser != nullptr;
          },
          10000);
      if (!chooser) return nullptr;
      if (!QTest::qWaitFor([chooser] { return !chooser->isLoading(); }, 10000)) return nullptr;
      AppInfo game;
      game.bundleID = QStringLiteral("org.game.Launcher");
      game.name = QStringLiteral("Game Launcher");
      chooser->setCandidates({game});
      return chooser;
    };

    QPointer<ApplicationChooser> chooser = openChooser();
    QVERIFY(chooser);
    QTest::keyClick(chooser, Qt::Key_Escape);
    QTRY_VERIFY(!chooser || !chooser->isVisible());
    QCoreApplication::processEvents();
    QVERIFY(userRecognizedGameClients(*rig.settings).isEmpty());

    for (int round = 0; round < 2; ++round) {
      chooser = openChooser();
      QVERIFY(chooser);
      QVERIFY(chooser->selectBundleID(QStringLiteral("org.game.Launcher")));
      chooser->buttons()->button(QDialogButtonBox::Ok)->click();
      QTRY_COMPARE(manager.rows().size(), 1);
    }
    QCOMPARE(userRecognizedGameClients(*rig.settings).size(), 1);
    QCOMPARE(manager.rows().first()->detailText(), QStringLiteral("org.game.Launcher"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  void contactUsOpensTheSupportPageInTheBrowser() {
    // The session's stand-in browser answers the desktop's default handler for web links.
    DesktopHandlerLog desktop;
    AppCoreAudioEducationSheet sheet(Qt::cyan, Qt::magenta);
    sheet.show();
    sheet.contactButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!desktop.calls().isEmpty(), 10000);
    // Opened once: a second launch would follow the first within moments.
    QTest::qWait(300);
    const QList<DesktopHandlerCall> calls = desktop.calls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().role, QStringLiteral("browser"));
    QCOMPARE(calls.first().arguments, QStringList{SupportDestinations::url(SupportDestination::contactUs).toString()});
    // The guide stays open.
    QVERIFY(sheet.isVisible());
  }
};

QUILLORA_TEST_MAIN(RecordingTabSessionTest)
#include "test_recording_tab_session.moc"
