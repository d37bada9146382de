#include "platform/testing/test_registry.h"


#include "archiver/interface/archiver_store.h"
#include "platform/foundation/subsystem_diagnostics_buffer.h"
#include "guide_windows/guide_window_contexts.h"
#include "platform/foundation/user_defaults.h"
#include "tools/conversion/tests/conversion_test_support.h"
#include "capture/screenshot/image_encoder_tools.h"
#include "tools/mediastudio/batch_mode_model.h"
#include "tools/mediastudio/media_studio_session.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// A session, a capture history and a model converting into the fixture's save location.
struct BatchFixture {
  ConversionFixture conversion;
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  std::unique_ptr<MediaStudioSession> session;
  std::unique_ptr<BatchModeModel> model;
  std::optional<BatchCaptureHistoryPickerContext> pickerContext;
  QStringList revealed;

  bool revealShows = true;

  explicit BatchFixture(int workers = 4) {
    ArchiverStore::Collaborators archiver;
    archiver.defaults = defaults.get();
    session = std::make_unique<MediaStudioSession>(*defaults, std::make_unique<ArchiverStore>(archiver));
    BatchModeModel::Collaborators collaborators;
    collaborators.session = session.get();
    collaborators.logManager = conversion.log.get();
    collaborators.webStore = [this] { return &conversion.web; };
    collaborators.outputFolder = [this] { return conversion.saveLocation; };
    collaborators.openPicker = [this](const BatchCaptureHistoryPickerContext& context) { pickerContext = context; };
    collaborators.reveal = [this](const QString& folder, std::function<void(bool)> done) {
      revealed << folder;
      done(revealShows);
    };
    collaborators.workerCount = workers;
    model = std::make_unique<BatchModeModel>(collaborators);
  }

  CaptureHistoryItem item(const QString& path) const {
    for (const LogManager::LogEvent& event : conversion.log->events())
      if (event.filePath() == path) return CaptureHistoryItem(event);
    qFatal("no record for %s", qPrintable(path));
  }
  void queueShots(const QStringList& paths) {
    QList<CaptureHistoryItem> items;
    for (const QString& path : paths) items << item(path);
    model->appendPickedItems(items);
  }
  QStringList convertedFiles() const {
    return QDir(conversion.converted({})).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }
};

// An avifenc that notes how many copies of it run at once; `body` runs before it writes.
QString writeCountingAvifenc(const QString& folder, const QByteArray& body) {
  const QString script = QDir(folder).filePath(QStringLiteral("avifenc"));
  QFile file(script);
  if (!file.open(QIODevice::WriteOnly)) return {};
  const QByteArray dir = QFile::encodeName(folder);
  file.write("#!/bin/sh\nif [ \"$1\" = --version ]; then echo 'Version: 1.0.0'; exit 0; fi\n"
             "d='" + dir + "'\necho $$ > \"$d/running.$$\"\n"
             "ls \"$d\" | grep -c '^running\\.' >> \"$d/concurrency\"\n" + body +
             "\nfor last; do :; done\nprintf avif > \"$last\"\nrm -f \"$d/running.$$\"\n");
  file.close();
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  return script;
}

}  // namespace

class TestBatchModeModel : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { ImageEncoderTools::setSearchFoldersForTesting(std::nullopt); }

  // Several encoders at once; results and names as if one after another.
  void aPoolConvertsTheQueueInParallel() {
    BatchFixture f(4);
    QTemporaryDir tools;
    writeCountingAvifenc(tools.path(), "sleep 0.3");
    ImageEncoderTools::setSearchFoldersForTesting(QStringList{tools.path()});
    QStringList shots;
    for (int i = 0; i < 18; ++i) shots << f.conversion.addShot(QStringLiteral("s%1.png").arg(i));
    shots << f.conversion.addShot(QStringLiteral("a.png"), QSize(8, 8), f.conversion.history.home.filePath("One"));
    shots << f.conversion.addShot(QStringLiteral("a.png"), QSize(8, 8), f.conversion.history.home.filePath("Two"));
    f.queueShots(shots);
    f.model->setOutputFormat(ImageFormat::avif);
    f.model->runBatch();
    QVERIFY(f.model->isWorking());
    QTRY_VERIFY_WITH_TIMEOUT(!f.model->isWorking(), 30000);
    QCOMPARE(f.model->completionBanner()->title, QStringLiteral("Conversion complete"));
    QCOMPARE(f.model->completionBanner()->message, std::optional<QString>("Saved 20 file(s) into \u201CQuillora Converted\u201D."));
    QCOMPARE(f.model->completionBanner()->actionTitle, std::optional<QString>("Show in File Manager"));
    QCOMPARE(f.model->statusText(), QStringLiteral("Processed 20 of 20"));
    QVERIFY(f.model->imageQueue().isEmpty());
    const QStringList files = f.convertedFiles();
    QCOMPARE(files.size(), 20);
    QVERIFY(files.contains(QStringLiteral("a (converted).avif")));
    QVERIFY(files.contains(QStringLiteral("a (converted 2).avif")));
    int most = 0;
    for (const QByteArray& line : HistoryFixture::read(QDir(tools.path()).filePath("concurrency")).split('\n'))
      most = std::max(most, line.trimmed().toInt());
    QVERIFY2(most > 1, qPrintable(QString::number(most)));
    f.model->completionBanner()->action();
    QCOMPARE(f.revealed, QStringList{QDir(f.conversion.saveLocation).filePath(QStringLiteral("Quillora Converted"))});
  }

  // A Show in File Manager that nothing answers (no file manager, no folder handler) is said in
  // the banner that offered it: where the converted files are.
  void aShowInFileManagerThatFailsIsSaid() {
    BatchFixture f(2);
    f.revealShows = false;
    f.queueShots({f.conversion.addShot(QStringLiteral("s.png"))});
    f.model->setOutputFormat(ImageFormat::jpeg);
    f.model->runBatch();
    QTRY_VERIFY_WITH_TIMEOUT(!f.model->isWorking(), 30000);
    QCOMPARE(f.model->completionBanner()->title, QStringLiteral("Conversion complete"));
    f.model->completionBanner()->action();
    QCOMPARE(f.revealed.size(), 1);
    QCOMPARE(f.model->completionBanner()->message.value_or(QString()),
             QStringLiteral("No file manager could show \u201CQuillora Converted\u201D. It is in %1.")
                 .arg(QDir::toNativeSeparators(QFileInfo(f.conversion.saveLocation).absoluteFilePath())));
  }

  // Cancel stops the hand-out and ends the running encoders; nothing is left and the queue stays.
  void cancelEndsTheRunningEncoders() {
    BatchFixture f(4);
    QTemporaryDir tools;
    writeCountingAvifenc(tools.path(), "exec sleep 30");
    ImageEncoderTools::setSearchFoldersForTesting(QStringList{tools.path()});
    QStringList shots;
    for (int i = 0; i < 20; ++i) shots << f.conversion.addShot(QStringLiteral("c%1.png").arg(i));
    f.queueShots(shots);
    f.model->setOutputFormat(ImageFormat::avif);
    f.model->runBatch();
    QTRY_VERIFY_WITH_TIMEOUT(QDir(tools.path()).entryList({QStringLiteral("running.*")}).size() == 4, 10000);
    f.model->cancelRun();
    QTRY_VERIFY_WITH_TIMEOUT(!f.model->isWorking(), 15000);
    QCOMPARE(f.model->completionBanner()->title, QStringLiteral("Conversion cancelled"));
    QCOMPARE(f.model->completionBanner()->message, std::optional<QString>("Converted 0 of 20."));
    QCOMPARE(f.model->imageQueue().size(), 20);
    for (const QString& running : QDir(tools.path()).entryList({QStringLiteral("running.*")}))
      QVERIFY(!QFileInfo::exists(QStringLiteral("/proc/") + running.mid(8)));
    QCOMPARE(QDir(tools.path()).entryList({QStringLiteral("running.*")}).size(), 4);  // no fifth one started
    QCOMPARE(f.convertedFiles(), QStringList{});
  }

  // A missing file is reported on its own line; the other two convert; the queue stays.
  void aRunWithOneMissingFileKeepsTheQueue() {
    BatchFixture f;
    const QStringList shots{f.conversion.addShot(QStringLiteral("one.png")), f.conversion.addShot(QStringLiteral("two.png")),
                            f.conversion.addShot(QStringLiteral("three.png"))};
    f.queueShots(shots);
    QFile::remove(shots[1]);
    f.model->runBatch();
    QTRY_VERIFY_WITH_TIMEOUT(!f.model->isWorking(), 15000);
    const BatchCompletionBanner banner = *f.model->completionBanner();
    QCOMPARE(banner.kind, BatchCompletionBanner::Kind::warning);
    QCOMPARE(banner.title, QStringLiteral("Conversion finished with errors"));
    const QStringList lines = banner.message->split('\n');
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0] == QStringLiteral("two.png: file not found") || lines[0] == QStringLiteral("two.png: not in capture history"),
             qPrintable(lines[0]));
    QCOMPARE(f.model->imageQueue().size(), 3);
    QCOMPARE(f.convertedFiles(), (QStringList{"one (converted).png", "three (converted).png"}));
    const QString log = SubsystemDiagnosticsBuffer::mediaStudioBatch().lines().join('\n');
    QVERIFY(log.contains(QStringLiteral("Media Studio Batch session started \u2014 batch images count=3 format=PNG (Lossless)")));
    QVERIFY(log.contains(QStringLiteral("Media Studio Batch session finished \u2014 batch images with errors")));
    QVERIFY(!SubsystemDiagnosticsBuffer::mediaStudioBatch().isSessionActive());
  }

  // Captures handed over during a run are queued and survive its success.
  void aSuccessRemovesOnlyWhatTheRunConverted() {
    BatchFixture f;
    const QString first = f.conversion.addShot(QStringLiteral("first.png"));
    const QString later = f.conversion.addShot(QStringLiteral("later.png"));
    f.queueShots({first});
    f.model->runBatch();
    f.session->configure(MediaStudioMode::batch, std::nullopt, QList<CaptureHistoryItem>{f.item(later)});
    QCOMPARE(f.model->imageQueue().size(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(!f.model->isWorking(), 15000);
    QCOMPARE(f.model->completionBanner()->kind, BatchCompletionBanner::Kind::success);
    QCOMPARE(f.model->imageQueue(), QList<CaptureHistoryItem>{f.item(later)});
  }

  void handedOverAndPickedCapturesAreQueuedOnce() {
    BatchFixture f;
    const QString shot = f.conversion.addShot(QStringLiteral("shot.png"));
    const QString movie = f.conversion.history.write(QStringLiteral("movie.mov"), "mov");
    f.conversion.log->addEvent(movie, HistoryRecordType::recording);
    f.session->configure(MediaStudioMode::batch, std::nullopt,
                         QList<CaptureHistoryItem>{f.item(movie), f.item(shot), f.item(shot)});
    QCOMPARE(f.model->imageQueue(), QList<CaptureHistoryItem>{f.item(shot)});
    f.model->openHistoryPicker();
    QVERIFY(f.pickerContext);
    QCOMPARE(f.pickerContext->alreadyQueuedIDs, QSet<QString>{f.item(shot).id()});
    f.pickerContext->onAdd({f.item(shot)});
    QCOMPARE(f.model->imageQueue().size(), 1);
    const QUuid row = f.model->queueDisplayItems().value(0).id;
    QCOMPARE(row, BatchModeModel::queueItemUUID(f.item(shot).id()));
    QCOMPARE(f.model->queueDisplayItems().value(0).title, QStringLiteral("shot.png"));
    f.model->removeQueuedItem(row);
    QVERIFY(f.model->imageQueue().isEmpty());
  }

  void anUnwritableFormatFallsBack() {
    BatchFixture f;
    f.model->setOutputFormat(ImageFormat::avif);
    BatchModeModel::Collaborators collaborators;
    collaborators.session = f.session.get();
    collaborators.logManager = f.conversion.log.get();
    collaborators.writableFormats = [] { return QList<ImageFormat>{ImageFormat::jpeg, ImageFormat::webp}; };
    BatchModeModel model(collaborators);
    model.setOutputFormat(ImageFormat::avif);
    model.ensureWritableFormat();
    QCOMPARE(model.outputFormat(), ImageFormat(ImageFormat::jpeg));
    // The id bytes fold into the UUID's 16 bytes.
    QCOMPARE(BatchModeModel::queueItemUUID(QStringLiteral("A")),
             QUuid::fromRfc4122(QByteArray("A").append(QByteArray(15, '\0'))));
  }
};

QUILLORA_TEST_MAIN(TestBatchModeModel)
#include "test_batch_mode_model.moc"
