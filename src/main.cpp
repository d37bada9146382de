#include "app/build_identity.h"
#include "app/quillora_app.h"
#include "platform/desktop/widgets_alert_presenter.h"
#include "platform/desktop/widgets_file_chooser.h"
#include "platform/foundation/log.h"
#include "platform/foundation/termination_signals.h"
#include "platform/media/media_backend.h"
#include "platform/web/web_rendering.h"

#include <QApplication>

int main(int argc, char** argv) {
  configureWebRendering();
  configureMediaBackend();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quillora"));
  QApplication::setOrganizationDomain(QStringLiteral("quillora.com"));
  QApplication::setDesktopFileName(QStringLiteral("quillora"));
  BuildIdentity::install();
  // A tray application: closing its last window is not a reason to quit.
  QApplication::setQuitOnLastWindowClosed(false);

  WidgetsAlertPresenter alerts;
  AlertPresenter::install(&alerts);
  WidgetsFileChooser openPanels;
  FileChooser::install(&openPanels);

  QuilloraApp quillora(QApplication::arguments().mid(1));

  // SIGTERM at logout and SIGINT from a terminal still run the clean-up (and release the lock).
  TerminationSignals terminationSignals;
  QObject::connect(&terminationSignals, &TerminationSignals::terminationRequested, &quillora, [&quillora](int number) {
    qlog(QStringLiteral("🛑 Quillora: termination requested (signal %1)").arg(number));
    quillora.terminateNow();
  });

  const int status = quillora.exec();
  FileChooser::install(nullptr);
  AlertPresenter::install(nullptr);
  qlog(QStringLiteral("👋 Quillora: exited cleanly"));
  return status;
}
