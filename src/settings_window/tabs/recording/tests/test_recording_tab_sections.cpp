// The Recording tab's own sections: the AppCore audio settings, the recognised game applications,
// the session bar size fields and the AppCore audio guide.
#include "platform/testing/test_registry.h"

#include "recording/overlays/views/recording_overlay_size_preview_controller.h"
#include "settings/store/game_client_list.h"
#include "settings_window/cards/tests/fixtures/card_view_rig.h"
#include "settings_window/tabs/recording/game_client_rows.h"
#include "settings_window/tabs/recording/overlay_size_field.h"
#include "settings_window/tabs/recording/views/app_core_audio_education_sheet.h"
#include "settings_window/tabs/recording/views/app_core_audio_settings_view.h"
#include "settings_window/tabs/recording/views/app_core_game_clients_manager.h"
#include "settings_window/tabs/recording/views/recording_overlay_size_settings_section.h"
#include "recording_windows/appcore/views/app_core_per_app_audio_settings_section.h"
#include "ui/theme/views/themed_buttons.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QUuid>
#include <cmath>
#include <limits>

namespace {

UserRecognizedGameClientEntry entry(const QString& id, std::optional<QString> label, const QString& owner = {},
                                    std::optional<QString> bundleID = std::nullopt) {
  UserRecognizedGameClientEntry e;
  // Stored entries need a UUID; the test's short names make one each.
  e.id = QUuid::createUuidV5(QUuid(), id).toString(QUuid::WithoutBraces).toUpper();
  e.label = std::move(label);
  e.ownerName = owner;
  e.bundleID = std::move(bundleID);
  e.role = UserRecognizedGameClientRole::gameWindow;
  return e;
}

QStringList names(const QList<UserRecognizedGameClientEntry>& entries) {
  QStringList out;
  for (const auto& e : entries) out << e.displayName();
  return out;
}

}  // namespace

class RecordingTabSectionsTest : public QObject {
  Q_OBJECT
 private slots:
  // --- AppCore audio settings ---
  void theCaptureShapeBlockAndHints_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("shapeBlock");
    QTest::addColumn<bool>("audioOnlyHint");
    QTest::addColumn<bool>("perAppSection");
    QTest::newRow("AppCore, screen, full") << "appcore" << "screen" << "fullSystemAudio" << true << false << false;
    QTest::newRow("AppCore, audio only, per-app") << "appcore" << "audioOnly" << "perAppAudio" << true << true << true;
    QTest::newRow("MobilityCore, per-app") << "sc" << "audioOnly" << "perAppAudio" << false << false << true;
  }
  void theCaptureShapeBlockAndHints() {
    QFETCH(QString, engine);
    QFETCH(QString, shape);
    QFETCH(QString, mode);
    QFETCH(bool, shapeBlock);
    QFETCH(bool, audioOnlyHint);
    QFETCH(bool, perAppSection);
    CardViewRig rig({{"RecordingEngine", engine},
                     {"Quillora.AppCore.CaptureShape", shape},
                     {"Quillora.AppCore.AudioCaptureMode", mode}});
    AppCoreAudioSettingsView view(*rig.settings, Qt::cyan);
    QCOMPARE(!view.captureShapeBlock()->isHidden(), shapeBlock);
    QCOMPARE(!view.audioOnlyHint()->isHidden(), audioOnlyHint);
    QCOMPARE(view.perAppSection() != nullptr, perAppSection);
    QCOMPARE(view.captureShapeButton(shape == "audioOnly")->isSelected(), true);
    QCOMPARE(view.guideButton()->text(), QStringLiteral("About AppCore audio…"));
  }

  void choosingTheShapeStoresItAndKeepsTheTarget() {
    CardViewRig rig({{"RecordingEngine", "appcore"}, {"Quillora.AppCore.CaptureShape", "screen"}});
    AppCoreAudioSettingsView view(*rig.settings, Qt::cyan);
    const QString target = rig.settings->recordingTarget();
    int configPosts = 0;
    rig.center.addObserver(QStringLiteral("RecordingConfigChanged"), [&](const Notification&) { ++configPosts; });
    view.captureShapeButton(true)->click();
    QTRY_COMPARE(rig.settings->appCoreCaptureShape(), QStringLiteral("audioOnly"));
    QCOMPARE(rig.settings->recordingTarget(), target);
    QVERIFY(configPosts >= 1);
    QVERIFY(!view.audioOnlyHint()->isHidden());
  }

  // --- Recognised game applications ---
  void gameClientsAreListedByNameStably() {
    const QList<UserRecognizedGameClientEntry> alphaFirst{entry("1", "beta"), entry("2", "Alpha"), entry("3", "alpha")};
    QCOMPARE(names(GameClientRows::sorted(alphaFirst)), (QStringList{"Alpha", "alpha", "beta"}));
    const QList<UserRecognizedGameClientEntry> lowerFirst{entry("1", "beta"), entry("3", "alpha"), entry("2", "Alpha")};
    QCOMPARE(names(GameClientRows::sorted(lowerFirst)), (QStringList{"alpha", "Alpha", "beta"}));
  }

  void theDetailLine_data() {
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("bundle");
    QTest::addColumn<QString>("detail");
    QTest::newRow("both") << "Game" << "org.game.Launcher" << "org.game.Launcher · Game";
    QTest::newRow("identifier only") << "" << "org.game.Launcher" << "org.game.Launcher";
    QTest::newRow("neither") << "" << "" << "Registered entry";
  }
  void theDetailLine() {
    QFETCH(QString, owner);
    QFETCH(QString, bundle);
    QFETCH(QString, detail);
    UserRecognizedGameClientEntry e = entry("1", std::nullopt, owner, bundle.isEmpty() ? std::nullopt : std::optional(bundle));
    QCOMPARE(GameClientRows::detailLine(e), detail);
  }

  void theListShowsRowsAndRemovesThem() {
    CardViewRig rig;
    AppCoreGameClientsManager manager(*rig.settings);
    QVERIFY(!manager.emptyText()->isHidden());
    QCOMPARE(manager.emptyText()->text(), QStringLiteral("No recognized game apps yet."));
    setUserRecognizedGameClients(*rig.settings, {entry("A", "beta"), entry("B", std::nullopt), entry("C", "Alpha")});
    QTRY_COMPARE(manager.rows().size(), 3);
    QCOMPARE(manager.rows().at(0)->nameText(), QStringLiteral("Alpha"));
    QCOMPARE(manager.rows().at(1)->nameText(), QStringLiteral("beta"));
    // An entry with nothing to name it by.
    QCOMPARE(manager.rows().at(2)->nameText(), QStringLiteral("Game client"));
    QCOMPARE(manager.rows().at(2)->detailText(), QStringLiteral("Registered entry"));
    QVERIFY(!manager.rows().at(2)->hasApplicationIcon());
    QCOMPARE(manager.dividerCount(), 2);
    QVERIFY(manager.emptyText()->isHidden());

    manager.rows().at(1)->removeButton()->click();
    QTRY_COMPARE(manager.rows().size(), 2);
    QCOMPARE(names(userRecognizedGameClients(*rig.settings)), (QStringList{"Game client", "Alpha"}));
    QCOMPARE(manager.dividerCount(), 1);
    manager.rows().at(0)->removeButton()->click();
    QTRY_COMPARE(manager.rows().size(), 1);
    manager.rows().at(0)->removeButton()->click();
    QTRY_VERIFY(!manager.emptyText()->isHidden());
    QCOMPARE(manager.dividerCount(), 0);
  }

  void addingALauncherTwiceKeepsOneRow() {
    CardViewRig rig;
    AppCoreGameClientsManager manager(*rig.settings);
    addUserRecognizedGameLauncher(*rig.settings, QStringLiteral("org.game.Launcher"));
    addUserRecognizedGameLauncher(*rig.settings, QStringLiteral(" org.game.Launcher "));
    QTRY_COMPARE(manager.rows().size(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(manager.rows().size(), 1);
    QCOMPARE(manager.rows().first()->nameText(), QStringLiteral("org.game.Launcher"));
  }

  // --- Session bar size ---
  void theSizeFieldReadsTheWholeText_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("below the range") << "250" << 280.0 << "280";
    QTest::newRow("above the range") << "999" << 480.0 << "480";
    QTest::newRow("a fraction") << "300.5" << 300.5 << "301";
    QTest::newRow("spaces around") << " 300 " << 300.0 << "300";
    QTest::newRow("infinity") << "inf" << 480.0 << "480";
    QTest::newRow("letters") << "abc" << 320.0 << "320";
    QTest::newRow("empty") << "" << 320.0 << "320";
    QTest::newRow("number and text") << "300px" << 320.0 << "320";
    QTest::newRow("not a number") << "nan" << 320.0 << "320";
  }
  void theSizeFieldReadsTheWholeText() {
    QFETCH(QString, typed);
    QFETCH(double, stored);
    QFETCH(QString, shown);
    CardViewRig rig;
    RecordingOverlaySizePreviewController preview({rig.settings.get(), &rig.center, &rig.scheduler, rig.manager.get()});
    RecordingOverlaySizeSettingsSection section(*rig.settings, preview);
    QCOMPARE(section.widthField()->text(), QStringLiteral("320"));
    section.widthField()->setText(typed);
    QTest::keyClick(section.widthField(), Qt::Key_Return);
    QCOMPARE(rig.settings->recordingOverlayWidth(), stored);
    QCOMPARE(section.widthField()->text(), shown);
  }

  void typingAloneChangesNothingAndTheFieldFollowsTheValue() {
    CardViewRig rig;
    RecordingOverlaySizePreviewController preview({rig.settings.get(), &rig.center, &rig.scheduler, rig.manager.get()});
    RecordingOverlaySizeSettingsSection section(*rig.settings, preview);
    section.heightField()->setText(QStringLiteral("300"));
    QCOMPARE(rig.settings->recordingOverlayHeight(), 220.0);
    rig.settings->setRecordingOverlayWidth(400);
    QCOMPARE(section.widthField()->text(), QStringLiteral("400"));
    section.resetRecordingOverlaySize();
    QCOMPARE(section.widthField()->text(), QStringLiteral("320"));
    QCOMPARE(section.heightField()->text(), QStringLiteral("220"));
    QCOMPARE(section.previewButton()->text(), QStringLiteral("Preview on screen"));
  }

  void storedSizesLoadWithinTheRange() {
    CardViewRig rig({{"RecordingOverlayWidth", 250.0}, {"RecordingOverlayHeight", 400.0}});
    QCOMPARE(rig.settings->recordingOverlayWidth(), 320.0);
    QCOMPARE(rig.settings->recordingOverlayHeight(), 360.0);
  }

  void theFieldParserTable() {
    QCOMPARE(OverlaySizeField::parse(QStringLiteral("-inf"), 180, 360), std::optional<double>(180));
    QCOMPARE(OverlaySizeField::parse(QStringLiteral("1e2"), 50, 360), std::optional<double>(100));
    QCOMPARE(OverlaySizeField::parse(QStringLiteral("1,000"), 50, 2000), std::nullopt);
    QCOMPARE(OverlaySizeField::display(300.5), QStringLiteral("301"));
    QCOMPARE(OverlaySizeField::display(-2.5), QStringLiteral("-3"));
  }

  // --- AppCore audio guide ---
  void theGuideSaysItTheLinuxWay() {
    AppCoreAudioEducationSheet sheet(Qt::cyan, Qt::magenta);
    QCOMPARE(sheet.headings().first(), QStringLiteral("What AppCore is"));
    QVERIFY(sheet.headings().contains(QStringLiteral("Routing Options")));
    QCOMPARE(sheet.headings().last(), QStringLiteral("Support"));
    QCOMPARE(sheet.questions().size(), 4);
    QCOMPARE(sheet.contactButton()->text(), QStringLiteral("Contact Us"));
    for (const QLabel* label : sheet.findChildren<QLabel*>())
      for (const char* word : {"macOS", "Mac", "Apple", "ScreenCaptureKit", "AVFoundation", "BlackHole", "Loopback",
                               "Soundflower", "System Settings"})
        QVERIFY2(!label->text().contains(QLatin1String(word)), qPrintable(label->text()));
  }

  // "Contact Us" that nothing opens says so under the button, with the page's address; one that
  // opens says nothing.
  void aContactPageNothingOpensIsSaid() {
    AppCoreAudioEducationSheet sheet(Qt::cyan, Qt::magenta);
    QList<QUrl> opened;
    bool opens = false;
    sheet.setUrlOpener([&](const QUrl& url) {
      opened << url;
      return opens;
    });
    sheet.contactButton()->click();
    QCOMPARE(opened.size(), 1);
    QCOMPARE(sheet.contactProblem(),
             QStringLiteral("No web browser could open the support page. Its address is %1.").arg(opened.first().toString()));
    opens = true;
    sheet.contactButton()->click();
    QCOMPARE(sheet.contactProblem(), QString());
  }
};

QUILLORA_TEST_MAIN(RecordingTabSectionsTest)
#include "test_recording_tab_sections.moc"
