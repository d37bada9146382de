#include "platform/testing/test_registry.h"
#include "archiver/interface/archiver_store.h"

#include "archiver/engine/archive_history_manager.h"
#include "archiver/engine/archiver_coordinator.h"
#include "archiver/engine/seven_zip_locator.h"
#include "archiver/interface/archiver_create_workflow.h"
#include "archiver/interface/archiver_destination_store.h"
#include "archiver/interface/archiver_extract_workflow.h"
#include "archiver/interface/create_session.h"
#include "archiver/interface/extract_session.h"
#include "platform/foundation/standard_folders.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/recording_alert_presenter.h"
#include "platform/testing/recording_file_chooser.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/test_scheduler.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QtTest>
#include <memory>

namespace {

// One store on a private home, with 7-Zip, recording feedback and a test clock.
struct ArchiverStoreFixture {
  ArchiverStoreFixture() {
    QDir().mkpath(home.filePath("Downloads"));
    defaults = UserDefaults::makeScratch();
    SevenZipLocatorPlaces places;
    places.homeFolder = home.path();
    places.loginShell = QStringLiteral("/bin/false");
    locator = std::make_unique<SevenZipLocator>(places);
    locator->setCustomPath(QStringLiteral("/usr/bin/7zz"));
    ArchiverCoordinator::Collaborators engine;
    engine.locator = locator.get();
    coordinator = std::make_unique<ArchiverCoordinator>(engine);
    history = std::make_unique<ArchiveHistoryManager>(home.filePath("archiver-history.json"));
    ArchiverStore::Collaborators parts;
    parts.defaults = defaults.get();
    parts.coordinator = coordinator.get();
    parts.scheduler = &clock;
    parts.history = history.get();
    parts.reveal = [this](const QList<QUrl>& urls) { reveals.append(urls); };
    parts.playCompletionSound = [this] { ++sounds; };
    store = std::make_unique<ArchiverStore>(parts);
  }
  QString file(const QString& relative, const QByteArray& bytes = "x") const {
    const QString path = home.filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write(bytes);
    return path;
  }
  template <class Predicate>
  bool waitFor(Predicate done, int timeoutMs = 60000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
      if (deadline.hasExpired()) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
  }

  TestEnvironment::IsolatedHome home;
  std::unique_ptr<UserDefaults> defaults;
  std::unique_ptr<SevenZipLocator> locator;
  std::unique_ptr<ArchiverCoordinator> coordinator;
  std::unique_ptr<ArchiveHistoryManager> history;
  TestScheduler clock;
  RecordingAlertPresenter alerts;
  RecordingFileChooser chooser;
  QList<QList<QUrl>> reveals;
  int sounds = 0;
  std::unique_ptr<ArchiverStore> store;
};

QByteArray storeFileBytes(const QString& path) {
  QFile in(path);
  return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

}  // namespace

class ArchiverStoreTest : public QObject {
  Q_OBJECT

 private slots:
  void aNewStoreReadsItsDefaults() {
    ArchiverStoreFixture f;
    ArchiverStore& s = *f.store;
    QCOMPARE(s.selectedMode(), ArchiverMode::create);
    QCOMPARE(s.namingMode(), ArchiverNamingMode::firstItem);
    QCOMPARE(s.volumeSplitPreset(), ArchiverVolumeSplitPreset::none);
    QCOMPARE(s.customVolumeSplitSize(), QString("500m"));
    QVERIFY(s.replaceExistingFiles());
    QVERIFY(!s.deleteSourcesAfterCreate() && !s.deleteArchiveAfterExtract() && !s.testArchiveAfterCreate() &&
            !s.storeSymlinksAsLinks());
    QCOMPARE(s.createSession().format(), ArchiveFormat::zip);
    QCOMPARE(s.createSession().archiveBaseName(), QString("Archive"));
  }

  void formatChangesAndTheirSideEffects() {
    ArchiverStoreFixture f;
    ArchiverStore& s = *f.store;
    s.setEncryptionEnabled(true);
    s.setVolumeSplitPreset(ArchiverVolumeSplitPreset::mb650);
    s.setZipEncryptionMethod(ZipEncryptionMethod::zipCrypto);
    s.setFormat(ArchiveFormat::tar);
    QVERIFY(!s.createSession().encryptionEnabled());
    QCOMPARE(f.defaults->boolValue(ArchiverOptionKeys::encryptionEnabled), std::optional<bool>(false));
    QCOMPARE(s.volumeSplitPreset(), ArchiverVolumeSplitPreset::none);
    QCOMPARE(f.defaults->stringValue(ArchiverOptionKeys::volumeSplitPreset), std::optional<QString>("none"));
    s.setEncryptionEnabled(true);  // nothing while TAR
    QVERIFY(!s.createSession().encryptionEnabled());
    s.setFormat(ArchiveFormat::zip);
    QCOMPARE(s.createSession().zipEncryptionMethod(), ZipEncryptionMethod::aes256);
    s.setZipEncryptionMethod(ZipEncryptionMethod::zipCrypto);
    s.setFormat(ArchiveFormat::sevenZip);
    QCOMPARE(s.createSession().zipEncryptionMethod(), ZipEncryptionMethod::zipCrypto);
  }

  // The completion options write the keys elsewhere; the store shows what the next run does.
  void optionsFollowTheirKeys() {
    ArchiverStoreFixture f;
    QSignalSpy changed(f.store.get(), &ArchiverStore::optionsChanged);
    f.defaults->set(ArchiverOptionKeys::deleteSourcesAfterCreate, true);
    QVERIFY(f.store->deleteSourcesAfterCreate());
    QCOMPARE(changed.count(), 1);
    f.defaults->set(ArchiverOptionKeys::namingMode, "custom");
    QCOMPARE(f.store->namingMode(), ArchiverNamingMode::custom);
  }

  void promptsCleanTheirInput_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("name with suffix and spaces") << " My Photos.zip " << "My Photos";
    QTest::newRow("nothing usable") << "???" << QString();
  }
  void promptsCleanTheirInput() {
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    ArchiverStoreFixture f;
    f.alerts.fieldAnswers = {typed};
    f.store->promptForBaseName();
    QCOMPARE(f.alerts.alerts.last().textFields.first().text, QString("Archive"));  // pre-filled
    if (stored.isEmpty()) {
      QCOMPARE(f.store->createSession().archiveBaseName(), QString("Archive"));
      QCOMPARE(f.store->namingMode(), ArchiverNamingMode::firstItem);
      QVERIFY(!f.defaults->hasStoredValue(ArchiverOptionKeys::defaultBaseName));
    } else {
      QCOMPARE(f.store->createSession().archiveBaseName(), stored);
      QCOMPARE(f.store->namingMode(), ArchiverNamingMode::custom);
      QCOMPARE(f.defaults->stringValue(ArchiverOptionKeys::defaultBaseName), std::optional<QString>(stored));
      QCOMPARE(f.defaults->stringValue(ArchiverOptionKeys::namingMode), std::optional<QString>("custom"));
    }
  }

  void volumeSizePrompt() {
    ArchiverStoreFixture f;
    ArchiverStore& s = *f.store;
    s.setVolumeSplitPreset(ArchiverVolumeSplitPreset::mb100);
    f.alerts.setAnswer(1);  // Cancel keeps the previous preset
    s.setVolumeSplitPreset(ArchiverVolumeSplitPreset::custom);
    QCOMPARE(s.volumeSplitPreset(), ArchiverVolumeSplitPreset::mb100);
    f.alerts.setAnswer(0);
    f.alerts.fieldAnswers = {" 2g "};
    s.setVolumeSplitPreset(ArchiverVolumeSplitPreset::custom);
    QCOMPARE(f.alerts.alerts.last().textFields.first().text, QString("500m"));
    QCOMPARE(s.volumeSplitPreset(), ArchiverVolumeSplitPreset::custom);
    QCOMPARE(s.customVolumeSplitSize(), QString("2g"));
    QCOMPARE(f.defaults->stringValue(ArchiverOptionKeys::customVolumeSplitSize), std::optional<QString>("2g"));
  }

  void passwordPromptAsksTwice() {
    ArchiverStoreFixture f;
    ArchiverStore& s = *f.store;
    f.alerts.fieldAnswers = {"", ""};
    s.setEncryptionEnabledPromptingIfNeeded(true);
    QCOMPARE(f.alerts.alerts.size(), 1);
    const AlertRequest asked = f.alerts.alerts.first();
    QCOMPARE(asked.title, QString("Archive Password"));
    QCOMPARE(asked.textFields.size(), 2);
    QVERIFY(asked.textFields.at(0).secure && asked.textFields.at(1).secure && asked.fieldsMustMatch);
    QVERIFY(!s.createSession().encryptionEnabled());  // OK with nothing typed turns it off again

    f.alerts.fieldAnswers = {"se cret ", "se cret "};
    s.setEncryptionEnabledPromptingIfNeeded(true);
    QVERIFY(s.createSession().encryptionEnabled());
    QCOMPARE(s.createSession().password(), QString("se cret "));
    QCOMPARE(s.createSession().passwordConfirm(), QString("se cret "));

    s.setFormat(ArchiveFormat::tar);
    const qsizetype asks = f.alerts.alerts.size();
    s.setEncryptionEnabledPromptingIfNeeded(true);
    QCOMPARE(f.alerts.alerts.size(), asks);
    QVERIFY(!s.createSession().encryptionEnabled());
  }

  void dropRouting() {
    ArchiverStoreFixture f;
    ArchiverStore& s = *f.store;
    const QString film1 = f.file("in/film.001"), film2 = f.file("in/film.002"), film3 = f.file("in/film.003");
    const QString notes = f.file("in/notes.zip"), a = f.file("in/a.zip"), b = f.file("in/b.7z");
    const QString photo = f.file("in/photo.png");

    s.handleDrop({film1, film2, film3});
    QVERIFY(s.pendingSplitCombine());
    QCOMPARE(s.pendingSplitCombine()->outputBaseName, QString("film"));
    QCOMPARE(s.selectedMode(), ArchiverMode::extract);
    QVERIFY(!s.isOperating());
    s.cancelPendingSplitCombine();

    s.handleDrop({film1, notes});
    QVERIFY(!s.pendingSplitCombine());
    QVERIFY(s.ambiguousDrop());

    s.handleDrop({a, photo});
    QCOMPARE(s.ambiguousDrop(), std::optional<ArchiverStore::AmbiguousDrop>({{a}, {photo}}));
    s.resolveAmbiguousDrop(ArchiverMode::create);
    QCOMPARE(s.createSession().itemURLs(), (QStringList{a, photo}));
    QVERIFY(s.createWorkflow().viewState().isComposing(ArchiverComposeMode::create));

    // Items staged in create mode: an archive dropped now is one more item.
    s.handleDrop({b});
    QCOMPARE(s.createSession().itemURLs(), (QStringList{a, photo, b}));
    s.cancelCompose();
    QVERIFY(s.createSession().items().isEmpty());

    s.handleDrop({a, photo});
    s.resolveAmbiguousDrop(ArchiverMode::extract);
    QVERIFY(f.waitFor([&] { return s.extractSession().archiveURL() == std::optional<QString>(a); }));
    QCOMPARE(s.selectedMode(), ArchiverMode::extract);
    s.cancelCompose();
    QVERIFY(!s.extractSession().archiveURL());

    s.handleDrop({a, b, photo});
    s.resolveAmbiguousDrop(ArchiverMode::extract);
    QCOMPARE(f.alerts.alerts.size(), 1);
    QCOMPARE(f.alerts.alerts.first().message, QString("Choose one archive at a time to extract."));
    QCOMPARE(f.alerts.alerts.first().title, QString("Archive Operation Failed"));
  }

  void aDropOfTwoArchivesIsOneBatchAndLaterDropsAreIgnored() {
    ArchiverStoreFixture f;
    ArchiverStore& s = *f.store;
    const QString a = f.file("in/a.zip"), b = f.file("in/b.7z");
    s.handleDrop({a, b});
    QVERIFY(s.isOperating());
    QCOMPARE(s.selectedMode(), ArchiverMode::extract);
    const quint64 generation = s.extractWorkflow().operationGeneration();
    s.handleDrop({f.file("in/c.zip")});
    s.handleDrop({f.file("in/photo.png")});
    QCOMPARE(s.extractWorkflow().operationGeneration(), generation);
    QVERIFY(!s.ambiguousDrop());
    QCOMPARE(s.createWorkflow().viewState(), ArchiverDropViewState::idle());
    QVERIFY(f.waitFor([&] { return !s.isOperating(); }));
  }

  void confirmingASplitSetWritesAFreeName() {
    ArchiverStoreFixture f;
    ArchiverStore& s = *f.store;
    const QStringList parts{f.file("in/backup.zip.001", "0123456789"), f.file("in/backup.zip.002", "abcdefghij"),
                            f.file("in/backup.zip.003", "klmno")};
    const QString existing = f.file("Downloads/backup.zip", "older");
    s.handleChosenSplitParts(parts);
    QVERIFY(s.pendingSplitCombine());
    s.confirmPendingSplitCombine();
    QVERIFY(!s.pendingSplitCombine());
    QVERIFY(f.waitFor([&] { return !s.isOperating(); }));
    QCOMPARE(s.extractWorkflow().viewState().successMessage(), QString("Split files combined successfully."));
    QCOMPARE(storeFileBytes(f.home.filePath("Downloads/backup 2.zip")), QByteArray("0123456789abcdefghijklmno"));
    QCOMPARE(storeFileBytes(existing), QByteArray("older"));
    for (const QString& part : parts) QVERIFY(QFileInfo::exists(part));
  }

  void openPanelChoicesThatAreNoArchives_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("panel");  // 0 extract, 1 combine
    QTest::addColumn<QString>("message");
    QTest::newRow("one text file") << QStringList{"a.txt"} << 0 << "Unsupported archive format.";
    QTest::newRow("two text files") << QStringList{"a.txt", "b.txt"} << 0 << "No supported archives were selected.";
    QTest::newRow("a gap in the parts") << QStringList{"a.001", "a.003"} << 1
                                        << "Select all parts of one numbered split set (for example: file.001, file.002).";
  }
  void openPanelChoicesThatAreNoArchives() {
    QFETCH(QStringList, names);
    QFETCH(int, panel);
    QFETCH(QString, message);
    ArchiverStoreFixture f;
    QStringList paths;
    for (const QString& name : names) paths.append(f.file("in/" + name));
    if (panel == 0) f.store->handleChosenArchivesToExtract(paths);
    else f.store->handleChosenSplitParts(paths);
    QCOMPARE(f.alerts.alerts.size(), 1);
    QCOMPARE(f.alerts.alerts.first().message, message);
    QVERIFY(!f.store->isOperating());
  }

  // Each panel asks for what it may choose, under its button, and hands the choice on.
  void openPanels_data() {
    QTest::addColumn<int>("panel");  // 0 items, 1 archives, 2 split parts, 3 extract destination
    QTest::addColumn<int>("selection");
    QTest::addColumn<bool>("several");
    QTest::addColumn<QString>("prompt");
    QTest::newRow("items to archive") << 0 << int(FileChooserRequest::Selection::filesAndFolders) << true << "Create Archive";
    QTest::newRow("archives") << 1 << int(FileChooserRequest::Selection::files) << true << "Extract";
    QTest::newRow("split parts") << 2 << int(FileChooserRequest::Selection::files) << true << "Combine";
    QTest::newRow("destination") << 3 << int(FileChooserRequest::Selection::folder) << false << "Choose";
  }
  void openPanels() {
    QFETCH(int, panel);
    QFETCH(int, selection);
    QFETCH(bool, several);
    QFETCH(QString, prompt);
    ArchiverStoreFixture f;
    ArchiverStore& s = *f.store;
    const auto open = [&] {
      if (panel == 0) s.chooseItemsToArchive();
      else if (panel == 1) s.chooseArchivesToExtract();
      else if (panel == 2) s.chooseSplitPartsToCombine();
      else s.chooseCustomDestination(ArchiverMode::extract);
    };
    const QList<ArchiverDestination> destinations = s.destinationStore().destinations();
    open();  // cancelled: nothing changes
    QCOMPARE(f.chooser.requests.size(), 1);
    const FileChooserRequest asked = f.chooser.requests.first();
    QCOMPARE(int(asked.selection), selection);
    QCOMPARE(asked.allowsMultiple, several);
    QCOMPARE(asked.prompt, prompt);
    QVERIFY(s.activeViewState().isIdle() && !s.pendingSplitCombine() && f.alerts.alerts.isEmpty());
    QCOMPARE(s.destinationStore().destinations(), destinations);

    if (panel == 0) {
      f.chooser.answer = {f.file("in/photo.png"), QFileInfo(f.file("in/folder/a.txt")).absolutePath()};
      open();
      QCOMPARE(s.createSession().itemURLs(), f.chooser.answer);
      QVERIFY(s.createWorkflow().viewState().isComposing(ArchiverComposeMode::create));
    } else if (panel == 1) {
      f.chooser.answer = {f.file("in/a.zip")};
      open();
      QVERIFY(f.waitFor([&] { return s.extractSession().archiveURL() == std::optional<QString>(f.chooser.answer.first()); }));
    } else if (panel == 2) {
      f.chooser.answer = {f.file("in/film.001"), f.file("in/film.002")};
      open();
      QVERIFY(s.pendingSplitCombine());
      QCOMPARE(s.selectedMode(), ArchiverMode::extract);
    } else {
      const QString folder = QFileInfo(f.file("Elsewhere/x")).absolutePath();
      f.chooser.answer = {folder};
      open();
      QCOMPARE(s.destinationStore().url(s.destinationStore().selectedExtractDestinationID()), std::optional<QString>(folder));
    }
  }

  void dragHighlight() {
    ArchiverStoreFixture f;
    ArchiverStore& s = *f.store;
    s.createWorkflow().setViewState(ArchiverDropViewState::success("Archive created successfully."));
    s.setDropTargeted(true);
    QVERIFY(s.activeViewState().isDragOver());
    s.setDropTargeted(false);
    QVERIFY(s.activeViewState().isIdle());
    s.beginCreate({f.file("in/photo.png")});
    s.setDropTargeted(true);
    QVERIFY(s.activeViewState().isComposing());
  }

  void cleaningTheTemporaryFolderNeverFollowsALink() {
    ArchiverStoreFixture f;
    const QString folder = ArchiverStore::archiverTemporaryDirectory();
    QVERIFY(folder.startsWith(StandardFolders::caches()));
    const QString keep = f.file("precious/keep.txt");
    QDir().mkpath(QFileInfo(folder).absolutePath());
    QVERIFY(QFile::link(QFileInfo(keep).absolutePath(), folder));
    ArchiverStore::cleanArchiverTemporaryDirectories();
    QVERIFY(QFileInfo::exists(keep));
    QVERIFY(!QFileInfo(folder).isSymLink());

    QVERIFY(QDir().mkpath(folder + "/job"));
    QFile partial(folder + "/job/partial.bin");
    QVERIFY(partial.open(QIODevice::WriteOnly));
    partial.close();
    ArchiverStore::cleanArchiverTemporaryDirectories();
    QVERIFY(!QFileInfo::exists(folder));
    ArchiverStore::cleanArchiverTemporaryDirectories();  // missing: nothing to report
  }
};

QUILLORA_TEST_MAIN(ArchiverStoreTest)
#include "test_archiver_store.moc"
