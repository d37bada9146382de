#include "app/quillora_app.h"

#include "app/app_initializer.h"
#include "app/single_instance_manager.h"
#include "app/startup_wiring.h"
#include "app/instance_channel.h"
#include "app/shortcuts/quillora_app_intents.h"
#include "platform/desktop/portal_request.h"
#include "platform/desktop/user_notification_center.h"
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "settings/store/app_settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <utility>

namespace {

// Past the longest wait of the finishing (a recording's file, then its notices).
constexpr int kLostDisplayBoundMs = 12000;
// How long a quit waits for the user to answer a desktop dialog it may not close; a logout's own
// grace before it kills what is left is longer (systemd's is 90 s).
constexpr int kDesktopAnswerQuitBoundMs = 30000;

QList<QUrl> urlsOf(const QStringList& arguments) {
  QList<QUrl> urls;
  for (const QString& text : InstanceChannel::urlsFromArguments(arguments)) urls.append(QUrl(text, QUrl::StrictMode));
  return urls;
}

}  // namespace

QuilloraApp::QuilloraApp(const QStringList& arguments, QObject* parent)
    : QuilloraApp(arguments, makeStartupHooks(), SingleInstanceManager::shared(), Scheduler::main(),
                  UserNotificationCenter::current(), parent) {}

QuilloraApp::QuilloraApp(const QStringList& arguments, StartupHooks hooks, SingleInstanceManager& singleInstance,
                         Scheduler& scheduler, UserNotificationCenter& notifications, QObject* parent)
    : QObject(parent),
      m_hooks(std::move(hooks)),
      m_scheduler(scheduler),
      m_singleInstance(singleInstance),
      m_delegate(m_hooks, singleInstance, scheduler, this),
      m_launchUrls(urlsOf(arguments)) {
  connect(&m_delegate, &AppDelegate::terminateRequested, this, &QuilloraApp::requestTermination);
  // Set before the lock is taken: a later copy may hand over an action as soon as it is ours.
  m_singleInstance.setActionTaker([this](const QString& action) { return takeHandedOverAction(action); });
  // A second copy knows it is one before it reads or writes a setting, grabs a key or starts a
  // monitor: all of those belong to the copy that runs.
  if (!m_delegate.claimSingleInstance()) return;
  if (m_hooks.installServices) m_hooks.installServices();
  // First use of the settings loads every preference and runs the one-time migrations.
  AppSettings::shared();
  installInterfaceTheme();
  qlog(QStringLiteral("🚀 QuilloraApp init() called"));
  AppInitializer(m_hooks, scheduler, notifications).initializeApp();
  if (m_hooks.observeQuitCommand) m_hooks.observeQuitCommand([this] { requestTermination(); });
  qlog(QStringLiteral("✅ App initialization complete in QuilloraApp init()"));

  if (qGuiApp) {
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
      if (state == Qt::ApplicationActive) m_delegate.applicationDidBecomeActive();
      else if (state == Qt::ApplicationInactive) m_delegate.applicationDidResignActive();
    });
  }
}

QuilloraApp::~QuilloraApp() { m_singleInstance.setActionTaker({}); }

int QuilloraApp::exec() {
  if (m_delegate.isSecondCopy()) {
    // Hand over and leave; there is nothing of ours to run an event loop for.
    finishLaunching();
    return m_delegate.handOffFailed() ? 1 : 0;
  }
  QTimer::singleShot(0, this, &QuilloraApp::finishLaunching);
  return QCoreApplication::exec();
}

void QuilloraApp::finishLaunching() {
  if (m_launched) return;
  m_launched = true;
  m_delegate.applicationDidFinishLaunching(m_launchUrls, m_launchAction);
  if (m_delegate.isSecondCopy() || !m_hooks.performLaunchAction) return;
  if (!m_launchAction.isEmpty()) m_hooks.performLaunchAction(std::exchange(m_launchAction, {}));
  for (const QString& action : std::exchange(m_handedOverActions, {})) m_hooks.performLaunchAction(action);
}

bool QuilloraApp::takeHandedOverAction(const QString& action) {
  if (!QuilloraAppIntents::launchAction(action) || !m_hooks.performLaunchAction) {
    qlog(QStringLiteral("🚫 App Shortcuts: a later copy handed over “%1”, which is no action").arg(action));
    return false;
  }
  if (m_terminated || m_finishingWork) {
    qlog(QStringLiteral("🚫 App Shortcuts: the action %1 came while quitting; not taken").arg(action));
    return false;
  }
  qlog(QStringLiteral("📨 App Shortcuts: a later copy handed over the action %1").arg(action));
  if (!m_launched) {
    m_handedOverActions.append(action);
    return true;
  }
  // The channel's own handling is on the stack: the action (a window to build, a capture to
  // start) runs on the next turn, as the bus's do.
  QPointer<QuilloraApp> self(this);
  QMetaObject::invokeMethod(this, [self, action] {
    if (self && !self->m_terminated && self->m_hooks.performLaunchAction) self->m_hooks.performLaunchAction(action);
  }, Qt::QueuedConnection);
  return true;
}

void QuilloraApp::requestTermination() {
  if (m_terminated) return;
  // Quit protection guards the running copy's work; a second copy has none.
  if (m_delegate.isSecondCopy()) {
    terminateNow();
    return;
  }
  if (m_finishingWork || !m_delegate.applicationShouldTerminate()) return;
  if (!m_hooks.finishWorkBeforeQuit) {
    terminateNow();
    return;
  }
  finishWorkThenTerminate();
}

void QuilloraApp::terminateAfterFinishingWork(BeforeLeaving beforeLeaving) {
  // Already leaving: whoever waits is told at once.
  if (m_terminated) {
    if (beforeLeaving) beforeLeaving([] {});
    return;
  }
  if (beforeLeaving) m_beforeLeaving.append(std::move(beforeLeaving));
  // A later ending (the SIGHUP that follows a session's SIGTERM, the display going away at
  // logout, a signal after Quit) joins the finishing under way: cutting it short would leave the
  // movie unfinished. The finishing's own bound still ends it.
  if (m_finishingWork) return;
  if (m_delegate.isSecondCopy() || !m_hooks.finishWorkBeforeQuit) {
    leaveOnceTold();
    return;
  }
  finishWorkThenTerminate();
}

void QuilloraApp::leaveOnceTold() {
  if (m_beforeLeaving.isEmpty()) {
    terminateNow();
    return;
  }
  // One at a time, each when the last has been told.
  const BeforeLeaving next = m_beforeLeaving.takeFirst();
  QPointer<QuilloraApp> self(this);
  next([self] {
    if (self) self->leaveOnceTold();
  });
}

void QuilloraApp::finishWorkThenTerminate() {
  m_finishingWork = true;
  // A quit stops what the desktop is still asking about: its dialogs go, and the work waiting on
  // them ends now rather than holding the quit (and the process) open.
  PortalRequest::withdrawAll();
  QPointer<QuilloraApp> self(this);
  m_hooks.finishWorkBeforeQuit([self] {
    if (self) self->leaveOnceTold();
  });
}

void QuilloraApp::finishAfterLostDisplay() {
  qlog(QStringLiteral("⚠️ Quillora: the display connection is gone; finishing the work in flight before leaving"));
  if (!m_terminated) {
    QEventLoop loop;
    // The finishing has its own bounds; this one only stops a loop nothing would end.
    QTimer::singleShot(kLostDisplayBoundMs, &loop, &QEventLoop::quit);
    terminateAfterFinishingWork();
    // terminateNow() ends every running loop, this one included; it may have run already.
    if (!m_terminated) loop.exec();
    if (!m_terminated) terminateNow();
  }
  // What the end of the event loop runs after a quit: the working folders and outside tools
  // that watch for it are cleared away, as they would be at any quit.
  if (!QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection))
    qlog(QStringLiteral("⚠️ Quillora: the clean-up that follows a quit could not be run"));
  qlog(QStringLiteral("👋 Quillora: left after the display connection was lost"));
}

void QuilloraApp::terminateNow() {
  if (m_terminated) return;
  m_terminated = true;
  PortalRequest::withdrawAll();
  m_delegate.applicationWillTerminate();
  exitOnceTheDesktopAnswered();
}

void QuilloraApp::exitOnceTheDesktopAnswered() {
  // A dialog of the desktop's left open (its portal crashes when one is closed while up) would be
  // closed by our leaving all the same: the process waits for the user's answer first, but a
  // quit is a quit — after a while (a logout's own grace is longer) it leaves regardless.
  if (PortalRequest::leftOpenCount() == 0) {
    QCoreApplication::exit(0);
    return;
  }
  qlog(QStringLiteral("👋 Quillora: leaving once the desktop's open dialog is answered (at most %1 s)")
           .arg(kDesktopAnswerQuitBoundMs / 1000));
  auto* poll = new QTimer(this);
  auto waited = std::make_shared<QElapsedTimer>();
  waited->start();
  connect(poll, &QTimer::timeout, this, [poll, waited] {
    if (PortalRequest::leftOpenCount() > 0 && !waited->hasExpired(kDesktopAnswerQuitBoundMs)) return;
    if (PortalRequest::leftOpenCount() > 0)
      qlog(QStringLiteral("⚠️ Quillora: the desktop's dialog is still unanswered; leaving anyway"));
    poll->stop();
    QCoreApplication::exit(0);
  });
  poll->start(100);
}
