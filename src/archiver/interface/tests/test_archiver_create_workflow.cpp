#include "platform/testing/test_registry.h"
#include "archiver/interface/archiver_create_workflow.h"

#include "fixtures/archiver_workflow_fixture.h"

#include <QDirIterator>
#include <QRandomGenerator>
#include <QtTest>

#include <csignal>

namespace {

using Step = ArchiverComposeStep;

ArchiverDropViewState createStep(Step step) { return ArchiverDropViewState::composing(ArchiverComposeMode::create, step); }

QByteArray workflowFileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList downloadsListing(const ArchiverWorkflowFixture& f) {
  return QDir(f.downloads()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace

class ArchiverCreateWorkflowTest : public QObject {
  Q_OBJECT

 private slots:
  void composeStepsAndReadiness() {
    ArchiverWorkflowFixture f;
    ArchiverCreateWorkflow& w = *f.workflow;
    const QString photo = f.makeFile("in/photo.png", "png");
    const QString notes = f.makeFile("in/notes.txt", "notes");

    w.beginCompose({}, ArchiverNamingMode::firstItem);
    QVERIFY(w.viewState().isIdle());
    w.beginCompose({photo}, ArchiverNamingMode::firstItem);
    QCOMPARE(w.viewState(), createStep(Step::options));
    QCOMPARE(f.session.archiveBaseName(), QString("photo.png"));
    w.beginCompose({photo, notes}, ArchiverNamingMode::firstItem);
    QCOMPARE(f.session.archiveBaseName(), QString("Archive"));
    QCOMPARE(f.session.items().size(), 2);
    f.defaults->set(ArchiverOptionKeys::defaultBaseName, "Holiday");
    w.beginCompose({photo}, ArchiverNamingMode::custom);
    QCOMPARE(f.session.archiveBaseName(), QString("Holiday"));
    QCOMPARE(f.session.items().size(), 1);

    // The options step wants a usable name and, with encryption, a confirmed password.
    f.session.setArchiveBaseName("   ");
    QVERIFY(!w.canAdvance());
    f.session.setArchiveBaseName("Trip");
    QVERIFY(w.canAdvance());
    f.session.setEncryptionEnabled(true);
    QVERIFY(!w.canAdvance());
    f.session.setPassword("secret");
    f.session.setPasswordConfirm("secret ");
    QVERIFY(!w.canAdvance());
    w.advance();
    QCOMPARE(w.viewState(), createStep(Step::options));
    // Even when the review step is reached another way, a create does not start.
    w.setViewState(createStep(Step::review));
    QVERIFY(w.canAdvance());  // the review step only asks for items
    w.startCreate();
    w.advance();
    QCOMPARE(w.viewState(), createStep(Step::review));
    QCOMPARE(w.operationGeneration(), 0u);
    f.session.setPasswordConfirm("secret");

    w.goBack();
    QCOMPARE(w.viewState(), createStep(Step::options));
    w.advance();
    QCOMPARE(w.viewState(), createStep(Step::review));
    // More items while composing keep the step; the name stays.
    w.addItems({notes});
    QCOMPARE(w.viewState(), createStep(Step::review));
    QCOMPARE(f.session.archiveBaseName(), QString("Trip"));
    w.goBack();
    w.goBack();
    QVERIFY(w.viewState().isIdle());
    QVERIFY(f.session.items().isEmpty() && f.session.password().isEmpty() && f.session.passwordConfirm().isEmpty());
    QCOMPARE(f.session.format(), ArchiveFormat::zip);
    w.addItems({photo});
    QCOMPARE(w.viewState(), createStep(Step::options));
    QVERIFY(!w.canCancel());
  }

  void aCreateWaitsForTheExtractSide() {
    ArchiverWorkflowFixture f;
    bool extracting = true;
    f.workflow->setSiblingOperatingQuery([&extracting] { return extracting; });
    f.composeAndStart({f.makeFile("in/a.txt", "a")});
    QCOMPARE(f.workflow->viewState(), createStep(Step::review));
    QCOMPARE(f.workflow->operationGeneration(), 0u);
    extracting = false;
    f.workflow->advance();
    QVERIFY(f.workflow->viewState().isOperating());
    QVERIFY(f.waitUntilNotOperating());
    QVERIFY(f.workflow->viewState().isSuccess());
  }

  void createsEachFormatInTheSelectedFolder_data() {
    QTest::addColumn<ArchiveFormat>("format");
    QTest::addColumn<ArchiveCompressionLevel>("level");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("magic");
    QTest::newRow("zip") << ArchiveFormat::zip << ArchiveCompressionLevel::medium << "photo.png.zip" << QByteArray("PK\x03\x04");
    QTest::newRow("7z") << ArchiveFormat::sevenZip << ArchiveCompressionLevel::high << "photo.png.7z" << QByteArray("7z\xbc\xaf");
    QTest::newRow("tar none") << ArchiveFormat::tar << ArchiveCompressionLevel::none << "photo.png.tar" << QByteArray();
    QTest::newRow("tar low") << ArchiveFormat::tar << ArchiveCompressionLevel::low << "photo.png.tar.gz" << QByteArray("\x1f\x8b");
  }
  void createsEachFormatInTheSelectedFolder() {
    QFETCH(ArchiveFormat, format);
    QFETCH(ArchiveCompressionLevel, level);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, magic);
    ArchiverWorkflowFixture f;
    // A stored split preset never splits a TAR; the other formats are split only when asked.
    if (format == ArchiveFormat::tar) storeVolumeSplitPreset(ArchiverVolumeSplitPreset::mb100, *f.defaults);
    const QString photo = f.makeFile("in/photo.png", QByteArray(3000, 'p'));
    const QString big = f.makeFile("in/big.bin", QByteArray(90000, 'b'));
    f.workflow->beginCompose({photo}, ArchiverNamingMode::firstItem);
    f.workflow->addItems({big});
    f.session.setSortBy(ArchiverItemSort::size);  // the list shows big.bin first; the job keeps staging order
    f.session.setFormat(format);
    f.session.setCompressionLevel(level);
    f.session.setPassword("typed but not used");
    f.workflow->advance();
    f.workflow->advance();
    QVERIFY(f.workflow->viewState().isOperating());
    QCOMPARE(f.workflow->viewState().progress()->statusMessage, QString("Creating archive…"));
    QVERIFY(f.workflow->canCancel());
    QVERIFY(f.waitUntilNotOperating());
    QVERIFY2(f.alerts.alerts.isEmpty(), qPrintable(f.alerts.alerts.value(0).message));

    const QString archive = f.downloads(fileName);
    QCOMPARE(downloadsListing(f), QStringList{fileName});
    if (!magic.isEmpty()) QVERIFY(workflowFileBytes(archive).startsWith(magic));
    QCOMPARE(f.workflow->viewState(), ArchiverDropViewState::success("Archive created successfully."));
    QCOMPARE(f.history->entries().size(), 1);
    const ArchiveHistoryEntry entry = f.history->entries().first();
    QCOMPARE(entry.archiveName, fileName);
    QCOMPARE(entry.archivePath, std::optional(archive));
    QCOMPARE(entry.destinationPath, f.downloads());
    QCOMPARE(entry.byteCount, std::optional(QFileInfo(archive).size()));
    QCOMPARE(entry.sourceItemPaths, std::optional(QStringList{photo, big}));
    QCOMPARE(f.reveals, (QList<QList<QUrl>>{{QUrl::fromLocalFile(archive)}}));
    QCOMPARE(f.sounds, 1);
    QCOMPARE(f.defaults->stringValue(ArchiverOptionKeys::defaultBaseName), QString("photo.png"));
    QCOMPARE(f.defaults->stringValue(ArchiverOptionKeys::format), rawValue(format));
    QVERIFY(f.session.items().isEmpty() && f.session.password().isEmpty());
    QCOMPARE(f.session.archiveBaseName(), QString("photo.png"));

    // The message stays until the test clock has run 2 seconds.
    f.clock.advance(1999);
    QVERIFY(f.workflow->viewState().isSuccess());
    f.clock.advance(1);
    QVERIFY(f.workflow->viewState().isIdle());
  }

  void aComposeWithinTheTwoSecondsCallsOffTheReset() {
    ArchiverWorkflowFixture f;
    f.composeAndStart({f.makeFile("in/a.txt", "a")});
    QVERIFY(f.waitUntilNotOperating());
    QVERIFY(f.workflow->viewState().isSuccess());
    f.clock.advance(1000);
    f.workflow->beginCompose({f.makeFile("in/b.txt", "b")}, ArchiverNamingMode::firstItem);
    f.clock.advance(5000);
    QCOMPARE(f.workflow->viewState(), createStep(Step::options));
  }

  void aSplitCreateSkipsAnEarlierSetsName() {
    ArchiverWorkflowFixture f;
    storeVolumeSplitPreset(ArchiverVolumeSplitPreset::mb100, *f.defaults);
    const QByteArray earlier = "an earlier set's first volume";
    f.makeFile("Downloads/Big.7z.001", earlier);
    f.workflow->beginCompose({f.makeFile("in/data.bin", QByteArray(50000, 'd'))}, ArchiverNamingMode::firstItem);
    f.session.setFormat(ArchiveFormat::sevenZip);
    f.session.setArchiveBaseName("Big");
    f.workflow->advance();
    f.workflow->advance();
    QVERIFY(f.waitUntilNotOperating());
    QVERIFY2(f.alerts.alerts.isEmpty(), qPrintable(f.alerts.alerts.value(0).message));
    QCOMPARE(downloadsListing(f), (QStringList{"Big 2.7z.001", "Big.7z.001"}));
    QCOMPARE(workflowFileBytes(f.downloads("Big.7z.001")), earlier);
    // Revealed and recorded as the folder of the volumes, measured as the volumes alone.
    QCOMPARE(f.reveals, (QList<QList<QUrl>>{{QUrl::fromLocalFile(f.downloads())}}));
    const ArchiveHistoryEntry entry = f.history->entries().first();
    QCOMPARE(entry.archivePath, std::optional(f.downloads()));
    QCOMPARE(entry.byteCount, std::optional(QFileInfo(f.downloads("Big 2.7z.001")).size()));
  }

  void failuresAlertAndKeepTheItems() {
    ArchiverWorkflowFixture f(/*withSevenZip=*/false);
    const QString photo = f.makeFile("in/photo.png", "png");
    f.workflow->beginCompose({photo}, ArchiverNamingMode::firstItem);
    f.session.setEncryptionEnabled(true);
    f.session.setPassword("pw");
    f.session.setPasswordConfirm("pw");
    f.workflow->advance();
    f.workflow->advance();
    QVERIFY(f.waitUntilNotOperating());
    QCOMPARE(f.alerts.titles(), QStringList{"Archive Operation Failed"});
    QCOMPARE(f.alerts.alerts[0].message, QString("7-Zip (required for AES-256 ZIP encryption) was not found."));
    QVERIFY(f.workflow->viewState().isIdle());
    QCOMPARE(f.session.items().size(), 1);
    QCOMPARE(f.session.password(), QString("pw"));
    QVERIFY(downloadsListing(f).isEmpty());
    QVERIFY(f.history->entries().isEmpty());
    QCOMPARE(f.sounds, 0);
    QVERIFY(f.reveals.isEmpty());
    QVERIFY(!f.defaults->hasStoredValue(ArchiverOptionKeys::defaultBaseName));

    // More items after a failure join the staged ones and show the options step.
    f.workflow->addItems({f.makeFile("in/more.txt", "more")});
    QCOMPARE(f.session.items().size(), 2);
    QCOMPARE(f.workflow->viewState(), createStep(Step::options));
  }

  void aVolumeSizeTheToolRejectsIsTheCreatesFailure() {
    ArchiverWorkflowFixture f;
    f.defaults->set(ArchiverOptionKeys::volumeSplitPreset, "custom");
    f.defaults->set(ArchiverOptionKeys::customVolumeSplitSize, " 12parsecs ");
    f.workflow->beginCompose({f.makeFile("in/a.txt", "a")}, ArchiverNamingMode::firstItem);
    f.session.setFormat(ArchiveFormat::sevenZip);
    f.workflow->advance();
    f.workflow->advance();
    QVERIFY(f.waitUntilNotOperating());
    QCOMPARE(f.alerts.alerts.size(), 1);
    QVERIFY(!f.alerts.alerts[0].message.isEmpty());
    QVERIFY(f.workflow->viewState().isIdle());
    QVERIFY(downloadsListing(f).isEmpty());
  }

  void cancelReturnsToTheReviewAndDropsTheLateOutcome() {
    ArchiverWorkflowFixture f;
    QByteArray random(48 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator(77).fillRange(reinterpret_cast<quint32*>(random.data()), random.size() / 4);
    const QString folder = f.home.filePath("in/large");
    f.makeFile("in/large/random.bin", random);
    f.workflow->beginCompose({folder}, ArchiverNamingMode::firstItem);
    f.session.setFormat(ArchiveFormat::sevenZip);
    f.session.setCompressionLevel(ArchiveCompressionLevel::high);
    const QList<ArchiverCreateItem> staged = f.session.items();
    f.workflow->advance();
    f.workflow->advance();
    QVERIFY(f.waitFor([&f] { return f.coordinator->activeToolPid() != 0; }, 20000));
    const qint64 pid = f.coordinator->activeToolPid();
    const quint64 generation = f.workflow->operationGeneration();

    f.workflow->cancel();
    QCOMPARE(f.workflow->viewState(), createStep(Step::review));
    QCOMPARE(f.session.items(), staged);
    QCOMPARE(f.workflow->operationGeneration(), generation + 1);
    QVERIFY(f.waitFor([pid] { return ::kill(pid_t(pid), 0) != 0; }, 2000));
    QVERIFY(f.waitFor([&f] { return f.coordinator->activeToolPid() == 0; }, 10000));
    f.settle(500);
    QCOMPARE(f.workflow->viewState(), createStep(Step::review));
    QVERIFY(f.history->entries().isEmpty());
    QCOMPARE(f.sounds, 0);
    QVERIFY(f.alerts.alerts.isEmpty());
    QVERIFY(f.reveals.isEmpty());
    QVERIFY(downloadsListing(f).isEmpty());
  }

  void cancelIsRefusedOnceTheArchiveIsWritten() {
    ArchiverWorkflowFixture f;
    f.defaults->set(ArchiverOptionKeys::testArchiveAfterCreate, true);
    f.defaults->set(ArchiverOptionKeys::deleteSourcesAfterCreate, true);
    const QString source = f.makeFile("in/keep.txt", "moved to the Trash after the create");
    bool sawFinalizing = false;
    connect(f.workflow.get(), &ArchiverCreateWorkflow::viewStateChanged, this, [&] {
      const ArchiverProgress* progress = f.workflow->viewState().progress();
      if (!progress || progress->stage != ArchiverProgress::Stage::finalizing) return;
      sawFinalizing = true;
      QVERIFY(!f.workflow->canCancel());
      const quint64 generation = f.workflow->operationGeneration();
      f.workflow->cancel();
      QVERIFY(f.workflow->viewState().isOperating());
      QCOMPARE(f.workflow->operationGeneration(), generation);
    });
    f.composeAndStart({source});
    QVERIFY(f.waitUntilNotOperating());
    QVERIFY(sawFinalizing);
    QCOMPARE(f.workflow->viewState(), ArchiverDropViewState::success("Archive created successfully."));
    QVERIFY(!QFileInfo::exists(source));
    QCOMPARE(f.history->entries().size(), 1);
    QCOMPARE(f.sounds, 1);
  }
};

QUILLORA_TEST_MAIN(ArchiverCreateWorkflowTest)
#include "test_archiver_create_workflow.moc"
