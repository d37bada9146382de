#include "platform/testing/test_registry.h"
#include "archiver/engine/archiver_engine_error.h"
#include "archiver/engine/archiver_operation_error.h"
#include "archiver/interface/archiver_options.h"
#include "archiver/interface/archiver_shared_helpers.h"
#include "archiver/interface/archiver_view_state.h"
#include "platform/foundation/user_defaults.h"
#include "platform/media/named_sound_player.h"
#include "platform/testing/recording_alert_presenter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class ArchiverOptionsTest : public QObject {
  Q_OBJECT

 private slots:
  void readersGiveDefaultsAndFallbacks() {
    auto defaults = UserDefaults::makeScratch();
    QCOMPARE(storedNamingMode(*defaults), ArchiverNamingMode::firstItem);
    QCOMPARE(storedVolumeSplitPreset(*defaults), ArchiverVolumeSplitPreset::none);
    QCOMPARE(storedCustomVolumeSplitSize(*defaults), QString("500m"));
    QCOMPARE(storedReplaceExistingFiles(*defaults), true);
    for (const QString& key : {ArchiverOptionKeys::deleteSourcesAfterCreate, ArchiverOptionKeys::deleteArchiveAfterExtract,
                               ArchiverOptionKeys::testArchiveAfterCreate, ArchiverOptionKeys::storeSymlinksAsLinks,
                               ArchiverOptionKeys::encryptionEnabled})
      QVERIFY2(!storedArchiverFlag(key, *defaults), qPrintable(key));
    QCOMPARE(storedArchiveFormat(*defaults), ArchiveFormat::zip);
    QCOMPARE(storedCompressionLevel(*defaults), ArchiveCompressionLevel::medium);
    QCOMPARE(storedZipEncryptionMethod(*defaults), ZipEncryptionMethod::aes256);
    QCOMPARE(storedDefaultBaseName(*defaults), QString("Archive"));

    // Unrecognised texts read as the fallback, silently, and are left as they are.
    defaults->set(ArchiverOptionKeys::compressionLevel, "maximum");
    defaults->set(ArchiverOptionKeys::format, "rar");
    defaults->set(ArchiverOptionKeys::zipEncryptionMethod, "AES256");
    defaults->set(ArchiverOptionKeys::namingMode, "Custom");
    defaults->set(ArchiverOptionKeys::volumeSplitPreset, "MB100");
    defaults->set(ArchiverOptionKeys::defaultBaseName, " ??.zip ");
    QCOMPARE(storedCompressionLevel(*defaults), ArchiveCompressionLevel::medium);
    QCOMPARE(storedArchiveFormat(*defaults), ArchiveFormat::zip);
    QCOMPARE(storedZipEncryptionMethod(*defaults), ZipEncryptionMethod::aes256);
    QCOMPARE(storedNamingMode(*defaults), ArchiverNamingMode::firstItem);
    QCOMPARE(storedVolumeSplitPreset(*defaults), ArchiverVolumeSplitPreset::none);
    QCOMPARE(storedDefaultBaseName(*defaults), QString("Archive"));
    QCOMPARE(defaults->stringValue(ArchiverOptionKeys::format), QString("rar"));

    // Recognised values, written by the writers, read back.
    storeArchiveFormat(ArchiveFormat::sevenZip, *defaults);
    storeCompressionLevel(ArchiveCompressionLevel::none, *defaults);
    storeVolumeSplitPreset(ArchiverVolumeSplitPreset::dvd4700, *defaults);
    defaults->set(ArchiverOptionKeys::zipEncryptionMethod, "zipCrypto");
    defaults->set(ArchiverOptionKeys::namingMode, "custom");
    defaults->set(ArchiverOptionKeys::defaultBaseName, " Holiday.tar.gz");
    QCOMPARE(defaults->stringValue(ArchiverOptionKeys::format), QString("sevenZip"));
    QCOMPARE(storedArchiveFormat(*defaults), ArchiveFormat::sevenZip);
    QCOMPARE(storedCompressionLevel(*defaults), ArchiveCompressionLevel::none);
    QCOMPARE(storedVolumeSplitPreset(*defaults), ArchiverVolumeSplitPreset::dvd4700);
    QCOMPARE(storedZipEncryptionMethod(*defaults), ZipEncryptionMethod::zipCrypto);
    QCOMPARE(storedNamingMode(*defaults), ArchiverNamingMode::custom);
    QCOMPARE(storedDefaultBaseName(*defaults), QString("Holiday"));

    // Replace-existing: a stored false reads false; only an absent key gives true.
    defaults->set(ArchiverOptionKeys::replaceExistingFiles, false);
    QCOMPARE(storedReplaceExistingFiles(*defaults), false);
    defaults->remove(ArchiverOptionKeys::replaceExistingFiles);
    QCOMPARE(storedReplaceExistingFiles(*defaults), true);
  }

  void viewStatesCompareWithTheirPayloads() {
    using S = ArchiverDropViewState;
    const auto createOptions = S::composing(ArchiverComposeMode::create, ArchiverComposeStep::options);
    QVERIFY(createOptions != S::composing(ArchiverComposeMode::create, ArchiverComposeStep::review));
    QVERIFY(createOptions != S::composing(ArchiverComposeMode::extract, ArchiverComposeStep::options));
    QVERIFY(createOptions == S::composing(ArchiverComposeMode::create, ArchiverComposeStep::options));
    ArchiverProgress a;
    a.fraction = 0.4;
    ArchiverProgress b = a;
    QVERIFY(S::operating(a) == S::operating(b));
    b.fraction = 0.41;
    QVERIFY(S::operating(a) != S::operating(b));
    QVERIFY(S::success("one") != S::success("two"));
    QVERIFY(S::idle() == S() && S::dragOver() == S::dragOver() && S::idle() != S::dragOver());
    QCOMPARE(allCases<ArchiverMode>(), (QList<ArchiverMode>{ArchiverMode::create, ArchiverMode::extract}));
    QCOMPARE(rawValue(ArchiverMode::extract), QString("extract"));
  }

  void namePartsAndFreeNames() {
    const QList<std::tuple<QString, QString, QString>> parts = {
        {"Archive.zip", "Archive", "zip"}, {"Backup.TAR.GZ", "Backup", "tar.gz"}, {".tar.gz", ".tar.gz", "tar.gz"},
        {"notes", "notes", ""},          {".profile", ".profile", ""},        {"name.", "name.", ""},
        {"a.b.7z", "a.b", "7z"}};
    for (const auto& [name, stem, extension] : parts)
      QCOMPARE(archiveNameParts(name), std::make_pair(stem, extension));

    QTemporaryDir dir;
    auto touch = [&dir](const QString& name) { QFile f(dir.filePath(name)); QVERIFY(f.open(QIODevice::WriteOnly)); };
    QCOMPARE(uniqueOutputURL(dir.filePath("Archive.zip")), dir.filePath("Archive.zip"));
    touch("Archive.zip");
    touch("Archive 2.zip");
    QCOMPARE(uniqueOutputURL(dir.filePath("Archive.zip")), dir.filePath("Archive 3.zip"));
    touch("Backup.tar.gz");
    QCOMPARE(uniqueOutputURL(dir.filePath("Backup.tar.gz")), dir.filePath("Backup 2.tar.gz"));
    QDir(dir.path()).mkdir("notes");
    QCOMPARE(uniqueOutputURL(dir.filePath("notes")), dir.filePath("notes 2"));
    // The first volume of a split set holds its name too.
    touch("Big.7z.001");
    touch("Big 2.7z.001");
    QCOMPARE(uniqueOutputURL(dir.filePath("Big.7z")), dir.filePath("Big 3.7z"));
    // So does a dangling link.
    QVERIFY(QFile::link(dir.filePath("gone"), dir.filePath("link.zip")));
    QCOMPARE(uniqueOutputURL(dir.filePath("link.zip")), dir.filePath("link 2.zip"));
  }

  void cancellationIsToldFromFailure() {
    QVERIFY(isArchiverCancellation(ArchiverEngineError::cancelled()));
    QVERIFY(!isArchiverCancellation(ArchiverEngineError::operationFailed(2, "bad")));
    QVERIFY(!isArchiverCancellation(ArchiverEngineError::binaryMissing("7-Zip")));
  }

  void failureAlertIsAPlainWarning() {
    RecordingAlertPresenter alerts;
    presentArchiverFailure("Choose one archive at a time to extract.");
    QCOMPARE(alerts.alerts.size(), 1);
    QCOMPARE(alerts.alerts[0].title, QString("Archive Operation Failed"));
    QCOMPARE(alerts.alerts[0].message, QString("Choose one archive at a time to extract."));
    QCOMPARE(alerts.alerts[0].style, AlertRequest::Style::warning);
    QCOMPARE(alerts.alerts[0].buttonTitles(), QStringList{"OK"});
  }

  void completionSoundFollowsBothSettings() {
    auto defaults = UserDefaults::makeScratch();
    QStringList asked;
    QStringList started;
    NamedSoundPlayer player([&asked](const QString& name) {
      asked.append(name);
      return QByteArray();  // nothing to play: the lookup is what is watched
    });
    player.setPlayObserver([&started](const QString& name) { started.append(name); });
    playArchiverCompletionSound(*defaults, player);
    QCOMPARE(asked, QStringList{"Ping"});
    defaults->set(ArchiverOptionKeys::completionSoundName, "Glass");
    defaults->set(ArchiverOptionKeys::playSoundOnComplete, "no");  // not a Boolean: still on
    playArchiverCompletionSound(*defaults, player);
    QCOMPARE(asked, (QStringList{"Ping", "Glass"}));
    defaults->set(ArchiverOptionKeys::playSoundOnComplete, false);
    playArchiverCompletionSound(*defaults, player);
    QCOMPARE(asked.size(), 2);
    QVERIFY(started.isEmpty());

    // An unknown name plays nothing and fails nothing.
    defaults->set(ArchiverOptionKeys::playSoundOnComplete, true);
    defaults->set(ArchiverOptionKeys::completionSoundName, "Basso");
    NamedSoundPlayer builtIn;
    builtIn.setPlayObserver([&started](const QString& name) { started.append(name); });
    playArchiverCompletionSound(*defaults, builtIn);
    QVERIFY(started.isEmpty());
  }
};

QUILLORA_TEST_MAIN(ArchiverOptionsTest)
#include "test_archiver_options.moc"
