// Test utility (not shipped): one update download into Downloads through downloadUpdate, for the
// tests that end a download the way a crash does (the process killed mid-transfer).
//
//   update_download_probe <https-url> <sha256>
//
// Trusts the test session's certificate authority; prints "saved <path>" or "failed" and exits.
// SIGTERM, SIGINT and SIGHUP end its event loop and let it leave as the application does (the
// download still running then), printing "leaving" first.

#include "platform/foundation/scheduler.h"
#include "platform/foundation/termination_signals.h"
#include "platform/testing/loopback_http_server.h"
#include "support/updates/app_update_download.h"

#include <QCoreApplication>
#include <QUrl>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 3 || !LoopbackHttpServer::trustSessionCertificateAuthority()) return 2;
  TerminationSignals termination;
  QObject::connect(&termination, &TerminationSignals::terminationRequested, &app, [] {
    std::printf("leaving\n");
    std::fflush(stdout);
    QCoreApplication::exit(3);
  });
  downloadUpdate(QUrl(QString::fromLocal8Bit(argv[1])), QString::fromLatin1(argv[2]),
                 [](const AppUpdateSaveResult& result) {
                   if (result.savedFile)
                     std::printf("saved %s\n", qPrintable(result.savedFile->path));
                   else
                     std::printf("failed\n");
                   std::fflush(stdout);
                   QCoreApplication::exit(result.succeeded() ? 0 : 1);
                 },
                 Scheduler::main());
  return app.exec();
}
