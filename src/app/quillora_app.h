#pragma once

#include "app/app_delegate.h"
#include "app/startup_hooks.h"

#include <QObject>
#include <QStringList>

#include <functional>

class Scheduler;
class SingleInstanceManager;
class UserNotificationCenter;

// The application object: creating it loads the settings and runs the ordered start-up; exec()
// finishes the launch once the event loop runs and keeps the process in the tray until it is
// asked to quit.
class QuilloraApp : public QObject {
  Q_OBJECT
 public:
  // arguments: the command line without the program name ("quillora:" URLs or files).
  explicit QuilloraApp(const QStringList& arguments, QObject* parent = nullptr);
  QuilloraApp(const QStringList& arguments, StartupHooks hooks, SingleInstanceManager& singleInstance,
              Scheduler& scheduler, UserNotificationCenter& notifications, QObject* parent = nullptr);

  AppDelegate& delegate() { return m_delegate; }
  const StartupHooks& hooks() const { return m_hooks; }

  // Queues the launch completion and runs the event loop; returns the exit status.
  int exec();
  // Finishes the launch now (exec() does this once the event loop runs).
  void finishLaunching();
  ~QuilloraApp() override;

  // The launcher action (by name) this copy was started to perform: performed once the running
  // copy has finished launching, or handed to the copy that runs already.
  void setLaunchAction(const QString& action) { m_launchAction = action; }
  // A quit request: quit protection may keep the application running.
  void requestTermination();
  // Termination that cannot be refused (SIGTERM at logout, SIGINT): quit protection is not
  // asked, but a recording still gets its file finished (bounded) before the application leaves.
  // A request while a finishing runs joins it.
  // `beforeLeaving`, once the work is finished: told so (the desktop's session manager waits for
  // our answer); the process leaves when it calls the `leave` it is given.
  using BeforeLeaving = std::function<void(std::function<void()> leave)>;
  void terminateAfterFinishingWork(BeforeLeaving beforeLeaving = {});
  // Clean up and leave the event loop.
  void terminateNow();
  void exitOnceTheDesktopAnswered();
  // The display connection is gone and the platform is about to end the process: the same
  // finishing as for SIGTERM, in a nested event loop (bounded), then the clean-up that normally
  // follows the event loop's end. Returns once all that is done.
  void finishAfterLostDisplay();

 private:
  // Once started, the quit cannot be taken back: it waits only for the files to be written.
  void finishWorkThenTerminate();
  // Tells each who waits for the finishing, then terminates.
  void leaveOnceTold();
  // An action a later copy handed over: performed once this copy has launched; refused while it
  // is leaving, or when it is no action.
  bool takeHandedOverAction(const QString& action);

  StartupHooks m_hooks;
  Scheduler& m_scheduler;
  SingleInstanceManager& m_singleInstance;
  AppDelegate m_delegate;
  QList<QUrl> m_launchUrls;
  QString m_launchAction;
  QStringList m_handedOverActions;  // taken before the launch finished
  bool m_launched = false;
  bool m_terminated = false;
  bool m_finishingWork = false;  // an allowed quit waits for the recording's file
  QList<BeforeLeaving> m_beforeLeaving;
};
