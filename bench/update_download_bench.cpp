// 256 MiB (by default) from a TLS loopback server through downloadUpdate, digest check and
// publishing into Downloads included, then the same URL with curl --cacert into the same folder
// followed by sha256sum of its file, in the same run; prints the times and the ratios. HOME and the TLS files come from
// bench/update-download.
//
//   quillora_bench_update_download [MiB]

#include "platform/foundation/scheduler.h"
#include "platform/foundation/standard_folders.h"
#include "platform/testing/loopback_http_server.h"
#include "support/updates/app_update_download.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <optional>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int mebibytes = argc > 1 ? QByteArray(argv[1]).toInt() : 256;
  if (mebibytes <= 0 || !LoopbackHttpServer::tlsAvailable() || !LoopbackHttpServer::trustSessionCertificateAuthority()) {
    std::fprintf(stderr, "needs QUILLORA_TEST_TLS_CA/CERT/KEY (run bench/update-download)\n");
    return 1;
  }

  QByteArray body(qsizetype(mebibytes) << 20, Qt::Uninitialized);
  quint32 state = 0x9e3779b9u;
  for (qsizetype i = 0; i + 4 <= body.size(); i += 4) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    std::memcpy(body.data() + i, &state, 4);
  }
  const QString digest = QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex());

  // The server encrypts on a thread of its own, so that it competes with neither client for the
  // interface thread.
  QThread serverThread;
  auto* serverHome = new QObject;
  serverHome->moveToThread(&serverThread);
  serverThread.start();
  LoopbackHttpServer* server = nullptr;
  QMetaObject::invokeMethod(
      serverHome,
      [&] {
        server = new LoopbackHttpServer(LoopbackHttpServer::Transport::tls);
        server->attachment(QStringLiteral("/update.zip"), QStringLiteral("Update.zip"), body);
      },
      Qt::BlockingQueuedConnection);
  body.clear();
  const QUrl url = server->url(QStringLiteral("/update.zip"));
  const auto stopServer = qScopeGuard([&] {
    QMetaObject::invokeMethod(
        serverHome,
        [&] {
          delete server;
          delete serverHome;
        },
        Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
  });

  QEventLoop loop;
  std::optional<AppUpdateSaveResult> result;
  QElapsedTimer ours;
  ours.start();
  downloadUpdate(url, digest, [&](const AppUpdateSaveResult& r) {
    result = r;
    loop.quit();
  }, Scheduler::main());
  loop.exec();
  const double oursSeconds = double(ours.nsecsElapsed()) / 1e9;
  if (!result || !result->succeeded()) {
    std::fprintf(stderr, "downloadUpdate failed: %s\n", result ? qPrintable(result->failureText()) : "no result");
    return 1;
  }

  const QString curlOut = QDir(StandardFolders::downloads()).filePath(QStringLiteral("curl-Update.zip"));
  QProcess curl;
  curl.setStandardInputFile(QProcess::nullDevice());
  QElapsedTimer theirs;
  theirs.start();
  curl.start(QStringLiteral("/usr/bin/curl"),
             {QStringLiteral("--silent"), QStringLiteral("--show-error"), QStringLiteral("--fail"),
              QStringLiteral("--cacert"), qEnvironmentVariable("QUILLORA_TEST_TLS_CA"), QStringLiteral("-o"), curlOut,
              url.toString()});
  QObject::connect(&curl, &QProcess::finished, &loop, &QEventLoop::quit);
  QObject::connect(&curl, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
  loop.exec();
  const double curlSeconds = double(theirs.nsecsElapsed()) / 1e9;
  if (curl.exitStatus() != QProcess::NormalExit || curl.exitCode() != 0) {
    std::fprintf(stderr, "curl failed: %s\n", curl.readAllStandardError().constData());
    return 1;
  }

  // curl writes without checking anything: the digest a download must also show costs sha256sum.
  QProcess sha256sum;
  QElapsedTimer hashing;
  hashing.start();
  sha256sum.start(QStringLiteral("sha256sum"), {curlOut});
  sha256sum.waitForFinished(-1);
  const double sumSeconds = double(hashing.nsecsElapsed()) / 1e9;
  if (sha256sum.exitCode() != 0 || !sha256sum.readAllStandardOutput().startsWith(digest.toLatin1())) {
    std::fprintf(stderr, "sha256sum failed or disagrees\n");
    return 1;
  }

  const double mib = double(mebibytes);
  std::printf("downloadUpdate (stream, SHA-256, publish): %.3f s, %.1f MiB/s -> %s\n", oursSeconds, mib / oursSeconds,
              qPrintable(result->savedFile->name));
  std::printf("curl --cacert -o: %.3f s, %.1f MiB/s\n", curlSeconds, mib / curlSeconds);
  std::printf("sha256sum of curl's file: %.3f s\n", sumSeconds);
  std::printf("ratio quillora / curl (time): %.2f\n", oursSeconds / curlSeconds);
  std::printf("ratio quillora / (curl + sha256sum) (time): %.2f\n", oursSeconds / (curlSeconds + sumSeconds));
  return 0;
}
