// Saving an offered archive into Downloads: the name, no file ever replaced, the digest checked
// before anything appears under the user's name, and the card's save state.

#include "platform/testing/test_registry.h"

#include "platform/foundation/standard_folders.h"
#include "platform/testing/test_build_paths.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/tmpfs_mount.h"
#include "fixtures/streaming_tls_server.h"
#include "fixtures/test_certificate.h"
#include "fixtures/update_service_fixture.h"
#include "support/updates/app_update_archive_writer.h"
#include "support/updates/app_update_download.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <memory>
#include <optional>

namespace {
const QByteArray kArchive = QByteArray("PK\x03\x04 update archive ") + QByteArray(300000, 'z');


// Every entry of Downloads, hidden ones included.
QStringList downloadsEntries() {
  return QDir(StandardFolders::downloads()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QByteArray contentsOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::optional<AppUpdateSaveResult> save(UpdateServiceFixture& f, const QUrl& url, const QString& sha256) {
  std::optional<AppUpdateSaveResult> result;
  int calls = 0;
  downloadUpdate(url, sha256, [&](const AppUpdateSaveResult& r) {
    result = r;
    ++calls;
  }, f.scheduler);
  if (!QTest::qWaitFor([&] { return calls > 0; }, 10000)) return std::nullopt;
  QTest::qWait(20);
  return calls == 1 ? result : std::nullopt;
}
}  // namespace

class AppUpdateDownloadTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QUILLORA_REQUIRE_TLS(); }

  // The feed's name, whatever the server says; made free rather than replacing a file.
  void theArchiveIsSavedUnderTheFeedsNameAndNeverReplacesAFile() {
    TestEnvironment::IsolatedHome home;
    UpdateServiceFixture f;
    f.serveArchive(QStringLiteral("/files/Update-2.1.zip"), kArchive, "attachment; filename=\".bashrc\"");
    QVERIFY(QDir(StandardFolders::downloads()).removeRecursively());  // made when missing
    const QString digest = UpdateServiceFixture::sha256Of(kArchive);
    const QUrl url = f.server().url(QStringLiteral("/files/Update-2.1.zip"));

    const auto first = save(f, url, digest);
    QVERIFY(first && first->succeeded());
    QCOMPARE(first->savedFile->name, QStringLiteral("Update-2.1.zip"));
    QCOMPARE(first->savedFile->path, QDir(StandardFolders::downloads()).filePath(QStringLiteral("Update-2.1.zip")));
    QCOMPARE(contentsOf(first->savedFile->path), kArchive);

    const auto second = save(f, url, digest.toUpper());
    QVERIFY(second && second->succeeded());
    QCOMPARE(second->savedFile->name, QStringLiteral("Update-2.1 2.zip"));
    QCOMPARE(downloadsEntries(), (QStringList{QStringLiteral("Update-2.1 2.zip"), QStringLiteral("Update-2.1.zip")}));
    QCOMPARE(contentsOf(first->savedFile->path), kArchive);
  }

  // Neither a server-chosen dot file nor the redirector's path names the file.
  void aRedirectedDownloadWithADotNameGetsTheFallbackName() {
    TestEnvironment::IsolatedHome home;
    UpdateServiceFixture f;
    f.serveArchive(QStringLiteral("/files/archive"), kArchive, "attachment; filename=\".bashrc\"");
    f.server().redirect(QStringLiteral("/r"), f.server().url(QStringLiteral("/files/archive")).toString());
    const auto result = save(f, f.server().url(QStringLiteral("/r")), UpdateServiceFixture::sha256Of(kArchive));
    QVERIFY(result && result->succeeded());
    QCOMPARE(result->savedFile->name, QStringLiteral("Quillora-update.zip"));
    QCOMPARE(downloadsEntries(), QStringList{QStringLiteral("Quillora-update.zip")});
    QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral(".bashrc"))));
  }

  // Downloads renamed while the archive comes: the failure names the folder, and the staging
  // file goes from the folder it is in now.
  void aDownloadsFolderRenamedMidwayKeepsNothingHidden() {
    TestEnvironment::IsolatedHome home;
    UpdateServiceFixture f;
    f.serveArchiveLate(QStringLiteral("/held.zip"), kArchive, 1500);
    QVERIFY(QDir().mkpath(StandardFolders::downloads()));
    const auto outcome = std::make_shared<std::optional<AppUpdateSaveResult>>();
    downloadUpdate(f.server().url(QStringLiteral("/held.zip")), UpdateServiceFixture::sha256Of(kArchive),
                   [outcome](const AppUpdateSaveResult& r) { *outcome = r; }, f.scheduler);
    QTRY_COMPARE(f.server().requestCount(QStringLiteral("/held.zip")), 1);
    const QString moved = StandardFolders::downloads() + QStringLiteral(" (old)");
    QVERIFY(QDir().rename(StandardFolders::downloads(), moved));
    QTRY_VERIFY_WITH_TIMEOUT(outcome->has_value(), 30000);
    QCOMPARE((*outcome)->error, AppUpdateSaveError::noDownloadsFolder);
    QCOMPARE(QDir(moved).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
    QVERIFY(!QFileInfo::exists(StandardFolders::downloads()));
  }

  // A download whose process is killed mid-transfer leaves its hidden staging file; the next
  // start removes it and nothing else.
  void aPartialDownloadIsSweptAtTheNextStart() {
    TestEnvironment::IsolatedHome home;
    UpdateServiceFixture f;
    f.serveArchiveLate(QStringLiteral("/held.zip"), kArchive, 60000);
    QVERIFY(QDir().mkpath(StandardFolders::downloads()));
    const QString mine = QDir(StandardFolders::downloads()).filePath(QStringLiteral(".Quillora-update.notes.zip"));
    QVERIFY(QFile(mine).open(QIODevice::WriteOnly));

    QProcess probe;
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probe.start(testBuildPath(UPDATE_DOWNLOAD_PROBE_PATH),
                {f.server().url(QStringLiteral("/held.zip")).toString(), UpdateServiceFixture::sha256Of(kArchive)});
    QVERIFY(probe.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(f.server().requestCount(QStringLiteral("/held.zip")), 1, 10000);
    QCOMPARE(downloadsEntries().size(), 2);
    probe.kill();
    QVERIFY(probe.waitForFinished());
    QCOMPARE(downloadsEntries().size(), 2);

    auto checker = f.makeChecker();
    checker->startAutomaticChecks();
    QCOMPARE(downloadsEntries(), QStringList{QStringLiteral(".Quillora-update.notes.zip")});
  }

  void failuresLeaveNothingInDownloadsAndSayWhy_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("rightDigest");
    QTest::addColumn<int>("requests");
    QTest::addColumn<QString>("reason");
    QTest::newRow("404") << "/missing" << true << 1 << "The server did not send the file.";
    QTest::newRow("wrong digest") << "/get" << false << 1 << "The file did not match the update\u2019s checksum.";
    QTest::newRow("redirect to http") << "/to-http" << true << 1
                                      << "The server redirected to an address that is not secure.";
    QTest::newRow("plain http address") << "http" << true << 0 << "The server did not send the file.";
    QTest::newRow("redirect loop") << "/loop" << true << -1 << "The server redirected too many times.";
    QTest::newRow("nobody listening") << "closed" << true << 0 << "The server could not be reached.";
  }
  void failuresLeaveNothingInDownloadsAndSayWhy() {
    QFETCH(QString, path);
    QFETCH(bool, rightDigest);
    QFETCH(int, requests);
    QFETCH(QString, reason);
    TestEnvironment::IsolatedHome home;
    UpdateServiceFixture f;
    LoopbackHttpServer plain;
    plain.attachment(QStringLiteral("/get"), QStringLiteral("plain.zip"), kArchive);
    f.serveArchive(QStringLiteral("/get"), kArchive, "attachment; filename=\"Update.zip\"");
    f.server().redirect(QStringLiteral("/to-http"), plain.url(QStringLiteral("/get")).toString());
    f.server().redirect(QStringLiteral("/loop"), QStringLiteral("/loop"));
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const QUrl closedURL(QStringLiteral("https://localhost:%1/get").arg(closed.serverPort()));
    closed.close();
    const QUrl url = path == QLatin1String("http")     ? plain.url(QStringLiteral("/get"))
                     : path == QLatin1String("closed") ? closedURL
                                                       : f.server().url(path);
    const QString digest = rightDigest ? UpdateServiceFixture::sha256Of(kArchive) : QString(64, QLatin1Char('0'));

    const auto result = save(f, url, digest);
    QVERIFY(result);
    QVERIFY(!result->succeeded());
    QCOMPARE(result->failureText(), QStringLiteral("The download failed. %1 You can check again.").arg(reason));
    QCOMPARE(downloadsEntries(), QStringList());
    if (requests >= 0) QCOMPARE(f.server().totalRequestCount(), requests);
    QCOMPARE(plain.totalRequestCount(), 0);
  }

  // More than the workers may fall behind by: the transfer is held back and taken up again, and
  // the whole archive lands.
  void anArchiveLargerThanTheWorkersBacklogIsSavedWhole() {
    TestEnvironment::IsolatedHome home;
    UpdateServiceFixture f;
    QByteArray large(qsizetype(3) * AppUpdateArchiveWriter::kHighWaterBytes, Qt::Uninitialized);
    for (qsizetype i = 0; i < large.size(); ++i) large[i] = char((i * 2654435761u) >> 24);
    f.serveArchive(QStringLiteral("/Large.zip"), large);
    std::optional<AppUpdateSaveResult> result;
    downloadUpdate(f.server().url(QStringLiteral("/Large.zip")), UpdateServiceFixture::sha256Of(large), large.size(),
                   [&](const AppUpdateSaveResult& r) { result = r; }, f.scheduler);
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 60000);
    QVERIFY2(result->succeeded(), qPrintable(result->failureText()));
    QCOMPARE(QFileInfo(result->savedFile->path).size(), large.size());
    QCOMPARE(UpdateServiceFixture::sha256Of(contentsOf(result->savedFile->path)), UpdateServiceFixture::sha256Of(large));
  }

  // A stream that never ends is stopped soon after the size the feed declared.
  void anEndlessStreamStopsAtTheDeclaredSize() {
    TestEnvironment::IsolatedHome home;
    UpdateServiceFixture f;
    StreamingTlsServer server;
    const int port = server.start(-1, false);
    QVERIFY2(port > 0, qPrintable(server.error()));
    const qint64 declared = 1 << 20;
    // Held apart from the test's frame: a download that never ends outlives a failed test.
    const auto outcome = std::make_shared<std::optional<AppUpdateSaveResult>>();
    downloadUpdate(QUrl(QStringLiteral("https://localhost:%1/update.zip").arg(port)), QString(64, QLatin1Char('a')), declared,
                   [outcome](const AppUpdateSaveResult& r) { *outcome = r; }, f.scheduler);
    QTRY_VERIFY_WITH_TIMEOUT(outcome->has_value(), 30000);
    const std::optional<AppUpdateSaveResult>& result = *outcome;
    QVERIFY(!result->succeeded());
    QCOMPARE(result->error, AppUpdateSaveError::tooLarge);
    QCOMPARE(result->failureText(),
             QStringLiteral("The download failed. The file was larger than the update said. You can check again."));
    QCOMPARE(downloadsEntries(), QStringList());
  }

  // A transfer that breaks off, an error status whose body never ends, a head or interim replies
  // that never end, a refused redirect whose body never ends: each says what happened at once,
  // and what never ends is not read.
  void aStreamedFailureNamesWhatHappened_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("mebibytes");
    QTest::addColumn<bool>("declared");
    QTest::addColumn<int>("closeAfter");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("flood");
    const QString cut = QStringLiteral("The connection closed before the file was complete.");
    const QString refused = QStringLiteral("The server did not send the file.");
    QTest::newRow("cut short") << 200 << 2 << true << 1 << cut << QString();
    QTest::newRow("cut short before the body") << 200 << 2 << true << 0 << cut << QString();
    QTest::newRow("500, endless") << 500 << -1 << false << -1 << refused << QString();
    QTest::newRow("500, declared") << 500 << 4096 << true << -1 << refused << QString();
    QTest::newRow("endless head") << 200 << -1 << false << -1 << refused << "head";
    QTest::newRow("endless 100 Continue") << 200 << -1 << false << -1 << refused << "continues";
    QTest::newRow("to http, endless body") << 302 << -1 << false << -1
                                           << "The server redirected to an address that is not secure." << "redirect";
  }
  void aStreamedFailureNamesWhatHappened() {
    QFETCH(int, status);
    QFETCH(int, mebibytes);
    QFETCH(bool, declared);
    QFETCH(int, closeAfter);
    QFETCH(QString, reason);
    QFETCH(QString, flood);
    TestEnvironment::IsolatedHome home;
    UpdateServiceFixture f;
    StreamingTlsServer server;
    const int port = server.start(mebibytes, declared, status, closeAfter, flood, QStringLiteral("http://127.0.0.1:9/x"));
    QVERIFY2(port > 0, qPrintable(server.error()));
    const auto outcome = std::make_shared<std::optional<AppUpdateSaveResult>>();
    QElapsedTimer clock;
    clock.start();
    downloadUpdate(QUrl(QStringLiteral("https://localhost:%1/update.zip").arg(port)), QString(64, QLatin1Char('a')),
                   declared && mebibytes > 0 ? qint64(mebibytes) << 20 : 0,
                   [outcome](const AppUpdateSaveResult& r) { *outcome = r; }, f.scheduler);
    QTRY_VERIFY_WITH_TIMEOUT(outcome->has_value(), 30000);
    const qint64 tookMs = clock.elapsed();
    QCOMPARE((*outcome)->failureText(), QStringLiteral("The download failed. %1 You can check again.").arg(reason));
    QCOMPARE(downloadsEntries(), QStringList());
    if (closeAfter < 0) {
      QVERIFY2(tookMs < 2000, qPrintable(QString::number(tookMs)));
      QTRY_VERIFY(server.sentBytes() >= 0);
      QVERIFY2(server.sentBytes() < (1 << 20), qPrintable(QString::number(server.sentBytes())));
      qInfo("status %d %s: failed after %lld ms, %lld bytes sent", status, qPrintable(flood), tookMs, server.sentBytes());
    }
  }

  // A certificate refused says so, for the name asked for and why; nothing stays in Downloads.
  void aCertificateThatCannotBeVerifiedIsSaid_data() { addRefusedCertificateRows(); }
  void aCertificateThatCannotBeVerifiedIsSaid() {
    QFETCH(QString, why);
    TestEnvironment::IsolatedHome home;
    UpdateServiceFixture f;
    RefusedCertificateServer server(1);
    QVERIFY2(server.port() > 0, qPrintable(server.error()));
    const auto outcome = std::make_shared<std::optional<AppUpdateSaveResult>>();
    downloadUpdate(QUrl(QStringLiteral("https://localhost:%1/update.zip").arg(server.port())), QString(64, QLatin1Char('a')),
                   [outcome](const AppUpdateSaveResult& r) { *outcome = r; }, f.scheduler);
    QTRY_VERIFY_WITH_TIMEOUT(outcome->has_value(), 30000);
    QCOMPARE((*outcome)->error, AppUpdateSaveError::certificateNotVerified);
    QCOMPARE((*outcome)->failureText(),
             QStringLiteral("The download failed. The certificate of localhost could not be verified: %1. "
                            "You can check again.").arg(why));
    QCOMPARE(downloadsEntries(), QStringList());
  }

  // A redirect to another host whose certificate is refused names that host, not the first one.
  void aCertificateRefusedAfterARedirectNamesTheHostThatSentIt() {
    TestEnvironment::IsolatedHome home;
    UpdateServiceFixture f;
    StreamingTlsServer other;  // the session's certificate: for localhost, not 127.0.0.1
    const int port = other.start(1, true);
    QVERIFY2(port > 0, qPrintable(other.error()));
    f.server().redirect(QStringLiteral("/r"), QStringLiteral("https://127.0.0.1:%1/update.zip").arg(port));
    const auto outcome = std::make_shared<std::optional<AppUpdateSaveResult>>();
    downloadUpdate(f.server().url(QStringLiteral("/r")), QString(64, QLatin1Char('a')),
                   [outcome](const AppUpdateSaveResult& r) { *outcome = r; }, f.scheduler);
    QTRY_VERIFY_WITH_TIMEOUT(outcome->has_value(), 30000);
    QCOMPARE((*outcome)->error, AppUpdateSaveError::certificateNotVerified);
    QVERIFY2((*outcome)->failureText().startsWith(
                 QStringLiteral("The download failed. The certificate of 127.0.0.1 could not be verified: it is for ")),
             qPrintable((*outcome)->failureText()));
    QCOMPARE(downloadsEntries(), QStringList());
  }

  // A head dripped a byte every half second never counts as the server answering: it fails at
  // the idle bound, not the whole download's.
  void aHeadThatDripsFailsAtTheIdleBound() {
    TestEnvironment::IsolatedHome home;
    UpdateServiceFixture f;
    StreamingTlsServer server;
    const int port = server.start(1, true, 200, -1, QStringLiteral("drip"));
    QVERIFY2(port > 0, qPrintable(server.error()));
    const auto outcome = std::make_shared<std::optional<AppUpdateSaveResult>>();
    downloadUpdate(QUrl(QStringLiteral("https://localhost:%1/update.zip").arg(port)), QString(64, QLatin1Char('a')),
                   [outcome](const AppUpdateSaveResult& r) { *outcome = r; }, f.scheduler);
    QTRY_VERIFY_WITH_TIMEOUT(outcome->has_value(), AppUpdateDownloadLimits::kIdleTimeoutMs + 30000);
    QCOMPARE((*outcome)->error, AppUpdateSaveError::timedOut);
    QCOMPARE(downloadsEntries(), QStringList());
  }

  // A process that leaves mid-download the way the application does (a signal ends its event
  // loop, then its objects go): the hidden staging file goes with it.
  void leavingMidDownloadLeavesNothingInDownloads_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
  }
  void leavingMidDownloadLeavesNothingInDownloads() {
    QFETCH(int, signal);
    TestEnvironment::IsolatedHome home;
    StreamingTlsServer server;
    const int port = server.start(256, true, 200, -1, QStringLiteral("paced"));
    QVERIFY2(port > 0, qPrintable(server.error()));
    QProcess probe;
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probe.start(testBuildPath(UPDATE_DOWNLOAD_PROBE_PATH),
                {QStringLiteral("https://localhost:%1/update.zip").arg(port), QString(64, QLatin1Char('a'))});
    QVERIFY(probe.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(downloadsEntries().size(), 1, 10000);
    // Well into the transfer, 256 MiB at 8 MiB a second.
    QTest::qWait(3000);
    QCOMPARE(downloadsEntries().size(), 1);  // still coming
    ::kill(pid_t(probe.processId()), signal);
    QVERIFY(probe.waitForFinished(10000));
    QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
    QVERIFY(probe.readAllStandardOutput().contains("leaving"));
    QTest::qWait(1000);
    QCOMPARE(downloadsEntries(), QStringList());
  }

  // Downloads on a volume that fills up mid-download: the reason is the disk, and nothing stays.
  void aFullDownloadsFolderSaysTheDiskIsFull() {
    TestEnvironment::IsolatedHome home;
    UpdateServiceFixture f;
    TmpfsMount volume(StandardFolders::downloads(), 128 * 1024);
    if (!volume.isMounted()) QSKIP(qPrintable(volume.error()));
    f.serveArchive(QStringLiteral("/Update.zip"), kArchive);
    const auto result = save(f, f.server().url(QStringLiteral("/Update.zip")), UpdateServiceFixture::sha256Of(kArchive));
    QVERIFY(result);
    QVERIFY(!result->succeeded());
    QCOMPARE(result->error, AppUpdateSaveError::diskFull);
    QCOMPARE(result->failureText(), QStringLiteral("The download failed. The disk is full. You can check again."));
    QCOMPARE(downloadsEntries(), QStringList());
  }

  void aDownloadThatTakesTooLongFails() {
    TestEnvironment::IsolatedHome home;
    UpdateServiceFixture f;
    LoopbackHttpServer::Response slow;
    slow.body = kArchive;
    slow.delayMs = 5000;
    f.server().route(QStringLiteral("/slow"), slow);
    std::optional<AppUpdateSaveResult> result;
    downloadUpdate(f.server().url(QStringLiteral("/slow")), UpdateServiceFixture::sha256Of(kArchive),
                   [&](const AppUpdateSaveResult& r) { result = r; }, f.scheduler);
    QTRY_COMPARE(f.server().requestCount(QStringLiteral("/slow")), 1);
    f.scheduler.advance(AppUpdateDownloadLimits::kTotalTimeoutMs - 1);
    QTest::qWait(20);
    QVERIFY(!result);
    f.scheduler.advance(1);
    QTRY_VERIFY(result.has_value());
    QVERIFY(!result->succeeded());
    QCOMPARE(result->error, AppUpdateSaveError::timedOut);
    QCOMPARE(downloadsEntries(), QStringList());
  }

  void theCardSavesOnceAndACheckSilencesItsSave() {
    TestEnvironment::IsolatedHome home;
    UpdateServiceFixture f;
    f.serveArchive(QStringLiteral("/Update-2.1.zip"), kArchive);
    f.offer(QStringLiteral("/Update-2.1.zip"), UpdateServiceFixture::sha256Of(kArchive));
    auto checker = f.makeChecker();
    checker->saveAvailableUpdate();  // nothing offered yet
    QVERIFY(!checker->isSavingUpdate());
    checker->checkNow();
    QTRY_COMPARE(checker->presentation().kind, AppUpdatePresentation::Kind::updateAvailable);

    checker->saveAvailableUpdate();
    checker->saveAvailableUpdate();
    QVERIFY(checker->isSavingUpdate());
    QTRY_VERIFY(!checker->isSavingUpdate());
    QCOMPARE(f.server().requestCount(QStringLiteral("/Update-2.1.zip")), 1);
    QCOMPARE(checker->savedUpdateName(), std::optional<QString>(QStringLiteral("Update-2.1.zip")));
    QVERIFY(!checker->saveFailed());

    // A check while the next save runs: the save reports nothing, its file still lands.
    LoopbackHttpServer::Response slow;
    slow.body = kArchive;
    slow.delayMs = 300;
    f.server().route(QStringLiteral("/Update-2.1.zip"), slow);
    checker->saveAvailableUpdate();
    QVERIFY(checker->isSavingUpdate());
    checker->checkNow();
    QVERIFY(!checker->isSavingUpdate());
    QCOMPARE(checker->savedUpdateName(), std::nullopt);
    QTRY_VERIFY(QFileInfo::exists(QDir(StandardFolders::downloads()).filePath(QStringLiteral("Update-2.1 2.zip"))));
    QTRY_VERIFY(!checker->isChecking());
    QTest::qWait(50);
    QCOMPARE(checker->savedUpdateName(), std::nullopt);
    QVERIFY(!checker->saveFailed());
  }

  void aFailedCardSaveSaysSo() {
    TestEnvironment::IsolatedHome home;
    UpdateServiceFixture f;
    f.offer(QStringLiteral("/missing"), QString(64, QLatin1Char('0')));
    auto checker = f.makeChecker();
    checker->checkNow();
    QTRY_COMPARE(checker->presentation().kind, AppUpdatePresentation::Kind::updateAvailable);
    checker->saveAvailableUpdate();
    QTRY_VERIFY(!checker->isSavingUpdate());
    QVERIFY(checker->saveFailed());
    QCOMPARE(checker->saveFailureText(),
             QStringLiteral("The download failed. The server did not send the file. You can check again."));
    QCOMPARE(checker->savedUpdatePath(), std::nullopt);
  }
};

QUILLORA_TEST_MAIN(AppUpdateDownloadTest)
#include "test_app_update_download.moc"
