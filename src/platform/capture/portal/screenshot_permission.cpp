#include "platform/capture/portal/screenshot_permission.h"

#include "platform/foundation/log.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QMutex>
#include <QThread>

#include <atomic>
#include <limits>
#include <optional>

namespace ScreenshotPermission {

namespace {

const QString kStore = QStringLiteral("org.freedesktop.impl.portal.PermissionStore");
const QString kStorePath = QStringLiteral("/org/freedesktop/impl/portal/PermissionStore");
const QString kTable = QStringLiteral("screenshot");
const QString kAccess = QStringLiteral("org.freedesktop.impl.portal.Access");
const QString kScreenshot = QStringLiteral("org.freedesktop.impl.portal.Screenshot");
constexpr int kStoreTimeoutMs = 5000;
// libdbus's "no timeout": the dialog is the user's, for as long as they take.
constexpr int kNoTimeout = std::numeric_limits<int>::max();

// The one question under way: its call, and whether its answer is kept yet.
struct Question {
  QDBusPendingCall call;
  QString service;
  QMutex lock;
  bool finished = false;
  bool announced = false;  // the "waiting for the user's answer" line is out
  Question(const QDBusPendingCall& pending, QString name) : call(pending), service(std::move(name)) {}
};

// With no clock on the call, a service that went away (the shell crashed, say) would be waited
// for for ever: its leaving ends the question, unanswered.
bool serviceGone(const Question& question) {
  const QDBusConnectionInterface* names = PortalRequest::bus().interface();
  return names && !names->isServiceRegistered(question.service).value();
}

QMutex g_lock;
std::shared_ptr<Question> g_question;
// Callers of settle() waiting for an answer, in our dialog or another asker's: counts as asking,
// also in the moment between a busy refusal and the question asked again.
std::atomic<int> g_waitingForAnswer{0};
QMutex g_noticeLock;
std::function<void()> g_otherDialogNotice;
std::function<void()> g_otherDialogNoticeGone;
// Callers held back by another asker's dialog, from its first refusal until their wait ends or
// their own question is up; the user is told once while any is, and the word taken back after.
int g_heldBack = 0;
bool g_told = false;

// GNOME's shell shows one access dialog at a time and refuses a second at once while one is up:
// asked by another program, or left up by a copy of ours that quit or was killed (the shell does
// not notice its asker leave, and GNOME 43 cannot close it for us either).
bool refusedAsBusy(const QDBusMessage& reply) {
  return reply.type() == QDBusMessage::ErrorMessage &&
         (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.LimitsExceeded") ||
          reply.errorMessage().contains(QLatin1String("Already showing")));
}

// One caller held back by another asker's dialog, for as long as it is.
class HeldBack {
 public:
  HeldBack() {
    std::function<void()> notice;
    {
      QMutexLocker lock(&g_noticeLock);
      ++g_heldBack;
      if (!g_told) notice = g_otherDialogNotice;
      g_told = true;
    }
    if (notice) notice();
  }
  ~HeldBack() {
    std::function<void()> gone;
    {
      QMutexLocker lock(&g_noticeLock);
      if (--g_heldBack > 0 || !g_told) return;
      g_told = false;
      gone = g_otherDialogNoticeGone;
    }
    if (gone) gone();
  }
  HeldBack(const HeldBack&) = delete;
  HeldBack& operator=(const HeldBack&) = delete;
};

// Counted for as long as a caller waits for the user's answer to a question.
struct WaitingForAnswer {
  WaitingForAnswer() { ++g_waitingForAnswer; }
  ~WaitingForAnswer() { --g_waitingForAnswer; }
  WaitingForAnswer(const WaitingForAnswer&) = delete;
  WaitingForAnswer& operator=(const WaitingForAnswer&) = delete;
};

QStringList portalFolders() {
  // Where the front end reads them: its own override, else the system's data folder.
  const QString overridden = qEnvironmentVariable("XDG_DESKTOP_PORTAL_DIR");
  if (!overridden.isEmpty()) return {overridden};
  return {QStringLiteral("/usr/share/xdg-desktop-portal/portals")};
}

QStringList currentDesktops() {
  return qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

// Keeps the user's answer as the front end would have: Allow is "yes", anything else "no".
void keep(Question& question, bool wait) {
  QMutexLocker lock(&question.lock);
  if (question.finished) return;
  question.finished = true;
  {
    QMutexLocker global(&g_lock);
    if (g_question.get() == &question) g_question.reset();
  }
  const QDBusMessage reply = question.call.reply();
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
    if (refusedAsBusy(reply)) return;  // the caller waiting for it says so, once
    qlog(QStringLiteral("⚠️ Screenshot permission: the desktop's dialog gave no answer (%1)")
             .arg(reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage()));
    return;
  }
  const bool allowed = reply.arguments().constFirst().toUInt() == 0;
  QDBusMessage set = QDBusMessage::createMethodCall(kStore, kStorePath, kStore, QStringLiteral("SetPermission"));
  set.setArguments({kTable, true, kTable, QString(), QStringList{allowed ? QStringLiteral("yes") : QStringLiteral("no")}});
  QDBusConnection bus = PortalRequest::bus();
  // Sent ahead of the portal's request on the same connection, so the store has it first; only a
  // worker waits for its reply.
  if (wait) bus.call(set, QDBus::Block, kStoreTimeoutMs);
  else bus.send(set);
  qlog(QStringLiteral("📷 Screenshot permission: the user %1 screenshots in the desktop's dialog; the answer is kept")
           .arg(allowed ? QStringLiteral("allowed") : QStringLiteral("refused")));
}

// The question asked now, or the one already up: one dialog, whoever asks.
std::shared_ptr<Question> ask(const QString& service) {
  QMutexLocker lock(&g_lock);
  if (g_question) return g_question;
  QDBusMessage message = QDBusMessage::createMethodCall(service, PortalRequest::kPath, kAccess, QStringLiteral("AccessDialog"));
  QString sender = PortalRequest::bus().baseService().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
  const QDBusObjectPath handle(QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, PortalRequest::newToken()));
  message.setArguments({QVariant::fromValue(handle), QString(), QString(),
                        QStringLiteral("Allow Applications to Take Screenshots?"),
                        QStringLiteral("Quillora wants to take screenshots of the screen."),
                        QStringLiteral("The answer is kept for applications outside a sandbox. To be asked again, run "
                                       "“quillora --reset-screenshot-permission”."),
                        QVariantMap{{QStringLiteral("deny_label"), QStringLiteral("Deny")},
                                    {QStringLiteral("grant_label"), QStringLiteral("Allow")},
                                    {QStringLiteral("icon"), QStringLiteral("applets-screenshooter-symbolic")}}});
  g_question = std::make_shared<Question>(PortalRequest::bus().asyncCall(message, kNoTimeout), service);
  // An answer that comes once nobody waits any more is kept all the same, on the interface thread.
  if (QCoreApplication* app = QCoreApplication::instance()) {
    std::weak_ptr<Question> weak = g_question;
    QMetaObject::invokeMethod(app, [weak, app] {
      const std::shared_ptr<Question> question = weak.lock();
      if (!question) return;
      auto* watcher = new QDBusPendingCallWatcher(question->call, app);
      QObject::connect(watcher, &QDBusPendingCallWatcher::finished, app, [weak, watcher] {
        if (const std::shared_ptr<Question> held = weak.lock()) keep(*held, false);
        watcher->deleteLater();
      });
    }, Qt::QueuedConnection);
  }
  return g_question;
}

}  // namespace

Kept kept() {
  QDBusMessage lookup = QDBusMessage::createMethodCall(kStore, kStorePath, kStore, QStringLiteral("Lookup"));
  lookup.setArguments({kTable, kTable});
  const QDBusMessage reply = PortalRequest::bus().call(lookup, QDBus::Block, kStoreTimeoutMs);
  if (reply.type() == QDBusMessage::ErrorMessage)
    return reply.errorName() == QLatin1String("org.freedesktop.portal.Error.NotFound") ? Kept::unset : Kept::unknown;
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return Kept::unknown;
  QMap<QString, QStringList> permissions;
  reply.arguments().constFirst().value<QDBusArgument>() >> permissions;
  if (!permissions.contains(QString())) return Kept::unset;
  const QStringList entry = permissions.value(QString());
  if (entry.contains(QStringLiteral("yes"))) return Kept::allowed;
  if (entry.contains(QStringLiteral("no"))) return Kept::refused;
  return Kept::unset;
}

namespace {

// Whether the portal front end asks before a non-interactive screenshot served by `service`: it
// does for a Screenshot backend of version 2 or later (GNOME's), never for one of version 1 (KDE
// 5.27's has no version property at all), whatever the store holds. A backend that does not say
// (busy, still starting, gone) is not asked for: where the front end asks, it still does so itself
// before any still, while a question of ours on KDE's screen, once its backend answers again,
// would be one whose Cancel takes nothing back.
bool frontEndAsksBefore(const QString& service) {
  if (service.isEmpty()) return false;
  QDBusMessage get = QDBusMessage::createMethodCall(service, PortalRequest::kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                    QStringLiteral("Get"));
  get.setArguments({kScreenshot, QStringLiteral("version")});
  const QDBusMessage reply = PortalRequest::bus().call(get, QDBus::Block, kStoreTimeoutMs);
  return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
         reply.arguments().constFirst().value<QDBusVariant>().variant().toUInt() >= 2;
}

}  // namespace

QString accessService(const QStringList& folders, const QStringList& desktops) {
  return portalService(kAccess, folders, desktops);
}

QString portalService(const QString& interface, const QStringList& folders, const QStringList& desktops) {
  struct Portal {
    QString name;
    QStringList interfaces;
    QStringList useIn;
  };
  QList<Portal> portals;
  for (const QString& folder : folders) {
    for (const QString& fileName : QDir(folder).entryList({QStringLiteral("*.portal")}, QDir::Files, QDir::Name)) {
      QFile file(QDir(folder).filePath(fileName));
      if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) continue;
      Portal portal;
      bool inPortal = false;
      while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
          inPortal = line == QLatin1String("[portal]");
          continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inPortal || equals < 0 || line.startsWith(QLatin1Char('#'))) continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QLatin1String("DBusName")) portal.name = value;
        else if (key == QLatin1String("Interfaces")) portal.interfaces = value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        else if (key == QLatin1String("UseIn")) portal.useIn = value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
      }
      if (!portal.name.isEmpty()) portals.append(portal);
    }
  }
  for (const QString& desktop : desktops)
    for (const Portal& portal : portals)
      if (portal.interfaces.contains(interface) && portal.useIn.contains(desktop, Qt::CaseInsensitive)) return portal.name;
  return {};
}

QString screenshotService() { return portalService(kScreenshot, portalFolders(), currentDesktops()); }

bool frontEndMayAsk() {
  // Where the backend cannot be told from the portal files, nothing says it does not ask.
  const QString service = screenshotService();
  return service.isEmpty() || frontEndAsksBefore(service);
}

bool settle(const std::shared_ptr<const PortalRequest::Withdrawal>& withdrawal) {
  return settle([&withdrawal] { return PortalRequest::isWithdrawn(withdrawal); });
}

bool settle(const std::function<bool()>& withdrawn) {
  if (withdrawn()) return false;
  std::shared_ptr<Question> question;
  {
    QMutexLocker lock(&g_lock);
    question = g_question;
  }
  if (!question) {
    const QStringList folders = portalFolders();
    const QStringList desktops = currentDesktops();
    const QString service = accessService(folders, desktops);
    // Nothing to ask through: the front end asks, as it would anyway. Nor is anything asked where
    // the front end never asks (KDE's desktop): a question there would be ours alone.
    if (service.isEmpty() || kept() != Kept::unset) return true;
    if (!frontEndAsksBefore(portalService(kScreenshot, folders, desktops))) return true;
    question = ask(service);
  }
  const auto stopped = [](bool ours) {
    qlog(ours ? QStringLiteral("📷 Screenshot permission: stopped waiting; the desktop's dialog stays up, and its answer "
                               "is kept when it comes")
              : QStringLiteral("📷 Screenshot permission: stopped waiting for the desktop's other screenshot question"));
    return false;
  };
  std::optional<HeldBack> heldBack;
  // The interface thread takes a finished question down at once, before this loop has seen its
  // refusal and asked again: without this count the question would seem gone for that moment.
  const WaitingForAnswer waiting;
  for (;;) {
    for (int tick = 1; !question->call.isFinished(); ++tick) {
      if (withdrawn()) return stopped(!heldBack);
      // A refusal because another dialog is up comes at once: one still open after a moment is
      // on the screen.
      if (tick == 4) {
        heldBack.reset();  // ours is up now: the other one has gone
        QMutexLocker lock(&question->lock);
        if (!question->announced)
          qlog(QStringLiteral("📷 Screenshot permission: waiting for the user's answer in the desktop's dialog (%1)")
                   .arg(question->service));
        question->announced = true;
      }
      if (tick % 20 == 0 && serviceGone(*question)) {
        qlog(QStringLiteral("⚠️ Screenshot permission: %1 left without an answer; the portal asks itself").arg(question->service));
        QMutexLocker lock(&g_lock);
        if (g_question == question) g_question.reset();
        return true;
      }
      QThread::msleep(50);
    }
    keep(*question, true);
    if (!refusedAsBusy(question->call.reply())) return true;
    // Going on now would put the portal's own question behind that dialog, where the desktop
    // never answers it. Whoever asked there may keep the answer in the store; a dialog whose asker
    // is gone keeps it nowhere, and once it is closed the question is asked again here.
    if (!heldBack) {
      qlog(QStringLiteral("📷 Screenshot permission: the desktop already shows a screenshot question; waiting until "
                          "it is answered or closed"));
      heldBack.emplace();
    }
    for (int tick = 1; tick <= 20; ++tick) {
      if (withdrawn()) return stopped(false);
      QThread::msleep(50);
    }
    if (kept() != Kept::unset) return true;
    question = ask(question->service);
  }
}

void setOtherDialogNotice(std::function<void()> notice, std::function<void()> gone) {
  QMutexLocker lock(&g_noticeLock);
  g_otherDialogNotice = std::move(notice);
  g_otherDialogNoticeGone = std::move(gone);
}

bool isAsking() {
  if (g_waitingForAnswer > 0) return true;
  QMutexLocker lock(&g_lock);
  return g_question && !g_question->call.isFinished();
}

}  // namespace ScreenshotPermission
