// The Save locations, File Format and Recent captures cards as the user meets them, and the
// Recording Exclusions notice in a window of its own.
#include "platform/testing/test_registry.h"
#include "history/log_manager.h"
#include "history/tests/fixtures/history_fixture.h"
#include "history_windows/capture_history_list_view.h"
#include "platform/foundation/scheduler.h"
#include "platform/testing/recording_alert_presenter.h"
#include "platform/testing/recording_file_chooser.h"
#include "platform/testing/test_environment.h"
#include "settings/store/recording_output_directory_access.h"
#include "settings_window/cards/views/settings_popout_ineligible_message.h"
#include "ui/controls/views/settings_text.h"
#include "settings_window/tabs/exclusions/views/exclusion_cards.h"
#include "settings_window/tabs/pages/views/capture_files_cards.h"
#include "fixtures/tab_pages_rig.h"
#include "ui/theme/views/settings_card_host.h"
#include "ui/theme/views/themed_buttons.h"

#include <QDir>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Access = RecordingOutputDirectoryAccess;

// Settings whose folder access runs over the rig's own defaults, a temporary home and a log of
// "RecordingConfigChanged".
struct SaveLocationFixture {
  TestEnvironment::IsolatedHome home;
  TabPagesRig rig;
  RecordingFileChooser chooser;
  RecordingAlertPresenter alerts;
  int configChanges = 0;
  SaveLocationFixture() {
    Access::resetLaunchStateForTesting();
    Access::prepareAtLaunch(*rig.defaults, rig.center);
    rig.center.addObserver(QStringLiteral("RecordingConfigChanged"), [this](const Notification&) { ++configChanges; });
  }
  ~SaveLocationFixture() { Access::resetLaunchStateForTesting(); }
  QString makeFolder(const QString& name) const {
    const QString path = home.filePath(name);
    QDir().mkpath(path);
    return path;
  }
  std::optional<QString> stored(const char* key) const { return rig.defaults->stringValue(QString::fromLatin1(key)); }
};

QAbstractButton* button(const QWidget* root, const char* name) { return root->findChild<QAbstractButton*>(name); }

// Answers later, as a panel the user leaves open.
class DeferredFileChooser final : public FileChooser {
 public:
  DeferredFileChooser() { FileChooser::install(this); }
  ~DeferredFileChooser() override { FileChooser::install(nullptr); }
  void choose(const FileChooserRequest&, Completion completion) override { pending = std::move(completion); }
  Completion pending;
};

// A PATH holding only `folder` while it lives.
struct SearchPath {
  QByteArray saved = qgetenv("PATH");
  explicit SearchPath(const QString& folder) { qputenv("PATH", folder.toLocal8Bit()); }
  ~SearchPath() { qputenv("PATH", saved); }
};

}  // namespace

class CaptureFilesCardsTest : public QObject {
  Q_OBJECT
 private slots:
  void choosingAFolderTakesItsAccessThenStoresIt() {
    SaveLocationFixture f;
    const QString folder = f.makeFolder("Captures");
    f.chooser.answer = {folder};
    SettingsPopoutRecordingsAndScreenshotsCard card(*f.rig.settings);
    button(&card, "chooseRecordingsFolder")->click();
    QCOMPARE(f.chooser.requests.size(), 1);
    QCOMPARE(f.chooser.requests.first().selection, FileChooserRequest::Selection::folder);
    QCOMPARE(f.chooser.requests.first().prompt, QStringLiteral("Choose"));
    QVERIFY(f.rig.defaults->dataValue("RecordingOutputDirectoryBookmark").has_value());
    QCOMPARE(f.stored("RecordingOutputDirectoryPath"), std::optional<QString>(folder));
    QCOMPARE(f.configChanges, 1);
    QCOMPARE(card.folderText()->text(), folder);
    QVERIFY(card.folderInUseText()->isHidden());
    QCOMPARE(QDir::cleanPath(Access::resolvedOutputDirectoryURL()), QDir::cleanPath(folder));

    // "Use Default" drops the folder, its access and the re-pick notice flag, and says so.
    f.rig.defaults->set("RecordingOutputDirectoryRePickNoticeShown", true);
    auto* useDefault = button(&card, "useDefaultRecordingsFolder");
    QCOMPARE(useDefault->text(), QStringLiteral("Use Default (%1)")
                                     .arg(QFileInfo(QDir::cleanPath(Access::resolveDirectoryURL())).fileName()));
    useDefault->click();
    QVERIFY(!f.stored("RecordingOutputDirectoryPath"));
    QVERIFY(!f.rig.defaults->dataValue("RecordingOutputDirectoryBookmark"));
    QCOMPARE(f.rig.defaults->boolValue("RecordingOutputDirectoryRePickNoticeShown"), std::optional<bool>(false));
    QCOMPARE(f.configChanges, 2);
    // Pressed again with nothing chosen, it still announces the change.
    useDefault->click();
    QCOMPARE(f.configChanges, 3);
  }

  void aFolderThatCannotBeUsedChangesNothing_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("deleted before OK") << "missing" << "The folder no longer exists.";
    QTest::newRow("a file") << "file" << "It is not a folder.";
    // Its permission bits let root write, yet no file can be made there: the check makes one.
    QTest::newRow("sysfs") << "/sys/kernel" << "Quillora can't create files in it (Permission denied).";
  }
  void aFolderThatCannotBeUsedChangesNothing() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    SaveLocationFixture f;
    const QString kept = f.makeFolder("Kept");
    f.chooser.answer = {kept};
    SettingsPopoutRecordingsAndScreenshotsCard card(*f.rig.settings);
    button(&card, "chooseRecordingsFolder")->click();
    const auto keptBookmark = f.rig.defaults->dataValue("RecordingOutputDirectoryBookmark");
    QVERIFY(keptBookmark);

    QString bad = kind.startsWith(QLatin1Char('/')) ? kind : f.home.filePath("Bad");
    if (kind == QLatin1String("file")) {
      QFile file(bad);
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    f.chooser.answer = {bad};
    button(&card, "chooseRecordingsFolder")->click();
    QCOMPARE(f.alerts.alerts.size(), 1);
    QVERIFY(f.alerts.alerts.first().message.contains(bad));
    QVERIFY2(f.alerts.alerts.first().message.contains(reason), qPrintable(f.alerts.alerts.first().message));
    QCOMPARE(f.stored("RecordingOutputDirectoryPath"), std::optional<QString>(kept));
    QCOMPARE(f.rig.defaults->dataValue("RecordingOutputDirectoryBookmark"), keptBookmark);
    QCOMPARE(f.configChanges, 1);
    QCOMPARE(card.folderText()->text(), kept);
  }

  void aStoredFolderRemovedLaterIsShownWithTheFolderInUse() {
    SaveLocationFixture f;
    const QString folder = f.makeFolder("Gone");
    f.chooser.answer = {folder};
    {
      SettingsPopoutRecordingsAndScreenshotsCard card(*f.rig.settings);
      button(&card, "chooseRecordingsFolder")->click();
    }
    QVERIFY(QDir(folder).removeRecursively());
    SettingsPopoutRecordingsAndScreenshotsCard card(*f.rig.settings);
    QCOMPARE(card.folderText()->text(), folder);
    QVERIFY(!card.folderInUseText()->isHidden());
    QVERIFY(card.folderInUseText()->text().contains(Access::resolveDirectoryURL()));
  }

  void aChoiceMadeAfterTheCardClosedIsStillStored() {
    SaveLocationFixture f;
    DeferredFileChooser chooser;
    const QString folder = f.makeFolder("Later");
    {
      SettingsPopoutRecordingsAndScreenshotsCard card(*f.rig.settings);
      button(&card, "chooseRecordingsFolder")->click();
    }
    QVERIFY(chooser.pending);
    chooser.pending({folder});
    QCOMPARE(f.stored("RecordingOutputDirectoryPath"), std::optional<QString>(folder));
  }

  void webpNeedsItsEncoderAndTheOptionsWrap() {
    TabPagesRig rig;
    QTemporaryDir bin;
    SearchPath path(bin.path());
    SettingsPopoutFileFormatCard card(*rig.settings);
    card.resize(900, 300);
    card.show();
    SelectableOptionButton* webp = card.option("WEBP");
    QCOMPARE(webp->text(), QStringLiteral("WEBP (unavailable)"));
    QVERIFY(!webp->isEnabled());
    QCOMPARE(static_cast<QGraphicsOpacityEffect*>(webp->graphicsEffect())->opacity(), 0.45);
    QVERIFY(webp->toolTip().contains(QStringLiteral("cwebp")));

    // Installed on the search path: the next redraw offers it.
    QFile tool(bin.filePath("cwebp"));
    QVERIFY(tool.open(QIODevice::WriteOnly));
    tool.write("#!/bin/sh\n");
    tool.close();
    tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    card.refresh();
    QCOMPARE(webp->text(), QStringLiteral("WEBP"));
    QVERIFY(webp->isEnabled());

    card.option("JPEG")->click();
    QCOMPARE(rig.defaults->stringValue("ScreenshotFormat"), std::optional<QString>("JPEG"));
    QVERIFY(card.option("JPEG")->isSelected());
    QVERIFY(!card.option("PNG")->isSelected());

    QTRY_COMPARE(card.formatRowCount(), 1);
    card.resize(300, 300);
    QTRY_COMPARE(card.formatRowCount(), 2);
    QTRY_VERIFY(card.option("HEIC")->y() > card.option("PNG")->y());
    card.resize(900, 300);
    QTRY_COMPARE(card.formatRowCount(), 1);
    QTRY_COMPARE(card.option("HEIC")->y(), card.option("PNG")->y());
  }

  void recentCapturesListSearchAndEmptyStates() {
    HistoryFixture h;
    TabPagesRig rig;
    const QString shot = h.write("Screenshot One.png");
    const QString movie = h.write("Meeting.mp4");
    LogManager manager(h.store, h.access(), Scheduler::main());
    manager.addEvent(shot, LogManager::EventType::screenshot);
    QTest::qWait(5);
    manager.addEvent(movie, LogManager::EventType::recording);
    SettingsPopoutRecentCapturesCard card(*rig.settings, manager, nullptr);
    card.resize(600, 700);
    card.show();
    QTRY_VERIFY(!card.listView()->isHidden());
    auto* model = card.listView()->model();
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->item(0).kind(), CaptureHistoryItem::Kind::recording);  // newest first
    QCOMPARE(card.listView()->maximumHeight(), 300);

    card.searchField()->setText(QStringLiteral("rec"));
    QTRY_COMPARE(model->rowCount(), 1);
    card.searchField()->setText(QStringLiteral("   "));
    QTRY_COMPARE(model->rowCount(), 2);
    card.searchField()->setText(QStringLiteral("zzz"));
    QTRY_COMPARE(card.emptyText()->text(), QStringLiteral("No matches."));
    QVERIFY(!card.searchField()->isHidden());
    QVERIFY(card.listView()->isHidden());
  }

  void recentCapturesWithEveryFileMissing() {
    HistoryFixture h;
    TabPagesRig rig;
    const QString shot = h.write("Screenshot Two.png");
    {
      LogManager manager(h.store, h.access(), Scheduler::main());
      manager.addEvent(shot, LogManager::EventType::screenshot);
    }
    QVERIFY(QFile::remove(shot));
    LogManager manager(h.store, h.access(), Scheduler::main());
    SettingsPopoutRecentCapturesCard card(*rig.settings, manager, nullptr);
    QTRY_COMPARE(card.emptyText()->text(),
                 QStringLiteral("No captures to show. Files in the Trash are hidden until restored."));
    QVERIFY(card.actionsRow()->isHidden());
    QVERIFY(card.searchField()->isHidden());
  }

  void clearingScreenHistoryKeepsTheFiles() {
    HistoryFixture h;
    TabPagesRig rig;
    const QString shot = h.write("Screenshot Three.png");
    LogManager manager(h.store, h.access(), Scheduler::main());
    manager.addEvent(shot, LogManager::EventType::screenshot);
    SettingsPopoutRecentCapturesCard card(*rig.settings, manager, nullptr);
    {
      RecordingAlertPresenter cancel(1);
      button(&card, "recentCapturesClearAll")->click();
      const AlertRequest& asked = cancel.alerts.first();
      QCOMPARE(asked.title, QStringLiteral("Clear Capture History?"));
      QCOMPARE(asked.buttons, (QStringList{"Clear Screen Capture History", "Cancel"}));
      QCOMPARE(asked.resolvedDefaultButton(), 1);
      QCOMPARE(asked.resolvedCancelButton(), 1);
      QCOMPARE(manager.events().size(), 1);
    }
    RecordingAlertPresenter clear(0);
    button(&card, "recentCapturesClearAll")->click();
    QVERIFY(manager.events().isEmpty());
    manager.flushWrites();
    QCOMPARE(HistoryFixture::read(h.store).trimmed(), QByteArray("[]"));
    QVERIFY(QFile::exists(shot));
    QTRY_COMPARE(card.emptyText()->text(), QStringLiteral("No captures in history yet."));
  }

  void recordingExclusionsNoticeOnlyInAWindowOfItsOwn() {
    TabPagesRig rig({{"RecordingEngine", "cameracore"}});
    QWidget slice;
    SettingsCardHost::setHostMode(&slice, SettingsCardPopoutHostMode::sliceDocked);
    auto* inSlice = new SettingsPopoutRecordingExclusionsCard(*rig.settings, *rig.recording, &slice);
    slice.show();
    QTRY_VERIFY(inSlice->findChild<SettingsPopoutIneligibleMessage*>());
    QCOMPARE(inSlice->findChild<SettingsPopoutIneligibleMessage*>()->text(),
             QStringLiteral("Recording Exclusions apply to MobilityCore and AppCore. Switch engine in All Settings."));
    QWidget settingsWindow;
    auto* inTab = new SettingsPopoutRecordingExclusionsCard(*rig.settings, *rig.recording, &settingsWindow);
    settingsWindow.show();
    QCoreApplication::processEvents();
    QVERIFY(!inTab->findChild<SettingsPopoutIneligibleMessage*>());
  }
};

QUILLORA_TEST_MAIN(CaptureFilesCardsTest)
#include "test_capture_files_cards.moc"
