#include "app/build_identity.h"
#include "app/quillora_app.h"
#include "app/shortcuts/quillora_actions_bus_service.h"
#include "app/startup_wiring.h"
#include "launcher/command_line_answers.h"
#include "launcher/quick_action_forwarder.h"
#include "platform/desktop/desktop_session.h"
#include "platform/desktop/display_connection_loss.h"
#include "platform/desktop/gnome_session_client.h"
#include "platform/desktop/session_manager_end.h"
#include "platform/desktop/widgets_alert_presenter.h"
#include "platform/desktop/widgets_file_chooser.h"
#include "platform/desktop/x11_global_hotkeys.h"
#include "platform/foundation/log.h"
#include "platform/foundation/pending_saves.h"
#include "platform/foundation/termination_signals.h"
#include "platform/foundation/user_defaults.h"
#include "platform/lazy/applied_relocations.h"
#include "platform/media/media_backend.h"
#include "web/module/web_module.h"

#include <QApplication>
#include <QPointer>
#include <cstdio>
#include <optional>
#include <unistd.h>

namespace {

int runApplication(int argc, char** argv) {
  releaseAppliedRelocations();
  // X11 or Wayland, decided once; on Wayland our windows go through XWayland where there is one.
  DesktopSession::chooseToolkitPlatform();
  WebModules::prepareBeforeApplication();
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

  // `--action <name>`: one of the launcher's App Shortcuts that no copy took on the bus (see
  // below): this copy starts and performs it once launched, or, finding a copy that runs already
  // (still starting, or without its bus name), hands it to that one.
  QStringList arguments = QApplication::arguments().mid(1);
  std::optional<QuilloraAppIntents::LaunchAction> launchAction;
  QString launchActionName;
  if (const qsizetype at = arguments.indexOf(QStringLiteral("--action")); at >= 0) {
    const QString name = arguments.value(at + 1);
    arguments.remove(at, std::min<qsizetype>(2, arguments.size() - at));
    launchAction = QuilloraAppIntents::launchAction(name);
    launchActionName = name;
    if (!launchAction) {
      qlog(QStringLiteral("❌ Unknown action “%1”; one of: %2")
               .arg(name, QuilloraAppIntents::launchActionNames().join(QStringLiteral(", "))));
      return 2;
    }
  }

  QuilloraApp quillora(arguments);
  if (launchAction) quillora.setLaunchAction(launchActionName);

  // SIGTERM at logout, SIGINT from a terminal and SIGHUP when that terminal closes finish the
  // work in flight (bounded), then run the clean-up (and release the lock).
  TerminationSignals terminationSignals;
  QObject::connect(&terminationSignals, &TerminationSignals::terminationRequested, &quillora, [&quillora](int number) {
    qlog(QStringLiteral("🛑 Quillora: termination requested (signal %1)").arg(number));
    // A shortcut pressed a moment before the signal (a screenshot, then the logout) is work
    // asked for first: it is taken, and its first steps run, before the finishing looks.
    if (!DesktopSession::isWayland()) X11GlobalHotkeys::shared().processKeysPressedBeforeNow();
    QPointer<QuilloraApp> app(&quillora);
    QMetaObject::invokeMethod(&quillora, [app] {
      QMetaObject::invokeMethod(app, [app] {
        if (app) app->terminateAfterFinishingWork();
      }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
  });

  // The display going away (the X server or the compositor ends with the session) ends the
  // process from inside the toolkit; the same finishing runs first.
  DisplayConnectionLoss::install([&quillora] { quillora.finishAfterLostDisplay(); });
  // The session manager's end of the session reaches us as a quit: the same finishing.
  SessionManagerEnd::install([&quillora] { quillora.terminateAfterFinishingWork(); });
  // GNOME's session manager ends its registered clients over the bus, and waits for our answer
  // once the work is finished. A second copy leaves at once and has nothing to answer for.
  if (!quillora.delegate().isSecondCopy())
    GnomeSessionClient::install(QApplication::desktopFileName(),
                                {[&quillora](GnomeSessionClient::Answer answer) {
                                   quillora.terminateAfterFinishingWork(std::move(answer));
                                 },
                                 [&quillora] { quillora.terminateAfterFinishingWork(); }});

  const int status = quillora.exec();
  FileChooser::install(nullptr);
  AlertPresenter::install(nullptr);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  TerminationSignals::surviveBrokenPipes();
  TerminationSignals::surviveFileSizeLimits();
  // --help and the like answer and exit: nothing of the application starts.
  if (const std::optional<int> status = CommandLineAnswers::answer(argc, argv)) return *status;
  // `--action <name>` reaches a running copy before any of the toolkit starts.
  if (const std::optional<int> status = QuickActionForwarder::forwardFromCommandLine(argc, argv)) return *status;
  const int status = runApplication(argc, argv);
  if (PendingSaves::count() > 0) {
    // The quit gave up on a Save whose worker is stuck: what is ours is written, and the process
    // leaves without the static clean-up that worker could still run into, nor waiting for it.
    qlog(QStringLiteral("👋 Quillora: exited, leaving a save that did not finish"));
    UserDefaults::synchronizeAll();
    std::fflush(nullptr);
    ::_exit(status);
  }
  qlog(QStringLiteral("👋 Quillora: exited cleanly"));
  return status;
}
