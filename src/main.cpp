#include "platform/foundation/log.h"
#include "platform/foundation/termination_signals.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quillora"));
  QApplication::setOrganizationDomain(QStringLiteral("quillora.com"));
  QApplication::setDesktopFileName(QStringLiteral("quillora"));
  // A tray application: closing its last window is not a reason to quit.
  QApplication::setQuitOnLastWindowClosed(false);

  TerminationSignals terminationSignals;
  QObject::connect(&terminationSignals, &TerminationSignals::terminationRequested, &app, [](int number) {
    qlog(QStringLiteral("🛑 Quillora: termination requested (signal %1)").arg(number));
    QCoreApplication::quit();
  });

  qlog(QStringLiteral("🚀 Quillora: starting (pid %1)").arg(QCoreApplication::applicationPid()));
  const int status = app.exec();
  qlog(QStringLiteral("👋 Quillora: exited cleanly"));
  return status;
}
