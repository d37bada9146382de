#include "platform/capture/portal/portal_capture_share.h"

#include "platform/capture/portal/desktop_share_stream.h"
#include "platform/capture/portal/screen_cast_restore_tokens.h"
#include "platform/capture/randr_monitors.h"
#include "platform/foundation/log.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QStringList>

#include <algorithm>
#include <memory>

namespace PortalCaptureShare {

namespace {

using ShareGrant = CaptureShare::Grant;
using ShareOutcome = CaptureShare::Grant::Outcome;

const QString kShareSharingStopped = QStringLiteral("the desktop stopped sharing the screen");

ShareGrant shareFailed(ShareOutcome outcome, const QString& reason) {
  ShareGrant grant;
  grant.outcome = outcome;
  grant.reason = reason;
  return grant;
}

// The withdrawals of the requests waiting for the desktop now.
QMutex g_pendingLock;
QList<std::weak_ptr<PortalRequest::Withdrawal>>& pendingWithdrawals() {
  static QList<std::weak_ptr<PortalRequest::Withdrawal>> pending;
  return pending;
}

// One request's withdrawal, listed while the request runs.
class PendingShare {
 public:
  PendingShare() : m_withdrawal(std::make_shared<PortalRequest::Withdrawal>()) {
    QMutexLocker lock(&g_pendingLock);
    pendingWithdrawals().append(m_withdrawal);
  }
  ~PendingShare() {
    QMutexLocker lock(&g_pendingLock);
    pendingWithdrawals().removeIf([this](const std::weak_ptr<PortalRequest::Withdrawal>& weak) {
      const auto listed = weak.lock();
      return !listed || listed == m_withdrawal;
    });
  }
  PendingShare(const PendingShare&) = delete;
  PendingShare& operator=(const PendingShare&) = delete;
  std::shared_ptr<const PortalRequest::Withdrawal> withdrawal() const { return m_withdrawal; }
  bool isWithdrawn() const { return m_withdrawal->isWithdrawn(); }

 private:
  std::shared_ptr<PortalRequest::Withdrawal> m_withdrawal;
};

ShareGrant shareRefusedBy(const PortalRequest::Answer& answer, const QString& what) {
  switch (answer.outcome) {
    case PortalRequest::Answer::Outcome::withdrawn:
      return shareFailed(ShareOutcome::withdrawn, QStringLiteral("the recording was stopped before the desktop shared the screen"));
    case PortalRequest::Answer::Outcome::cancelled:
      return shareFailed(ShareOutcome::cancelled, QStringLiteral("the screen recording was cancelled"));
    case PortalRequest::Answer::Outcome::refused:
      return shareFailed(ShareOutcome::refused, QStringLiteral("the desktop did not allow the screen recording"));
    case PortalRequest::Answer::Outcome::noService:
      return shareFailed(ShareOutcome::noService, QStringLiteral("this desktop offers no screen-recording service"));
    case PortalRequest::Answer::Outcome::timedOut:
      return shareFailed(ShareOutcome::failed, QStringLiteral("the desktop did not answer the request to record the screen"));
    case PortalRequest::Answer::Outcome::success:
    case PortalRequest::Answer::Outcome::failed:
      break;
  }
  return shareFailed(ShareOutcome::failed, what + QStringLiteral(": ") +
                                     (answer.error.isEmpty() ? QStringLiteral("no reason given") : answer.error));
}

}  // namespace

void withdrawPending() {
  QMutexLocker lock(&g_pendingLock);
  for (const std::weak_ptr<PortalRequest::Withdrawal>& weak : pendingWithdrawals())
    if (const auto withdrawal = weak.lock()) withdrawal->withdraw();
}

bool isPending() {
  QMutexLocker lock(&g_pendingLock);
  for (const std::weak_ptr<PortalRequest::Withdrawal>& weak : pendingWithdrawals())
    if (const auto withdrawal = weak.lock(); withdrawal && !withdrawal->isWithdrawn()) return true;
  return false;
}

QString tokenTarget(const CaptureShare::Request& request) {
  using Windows = CaptureShare::Request::Windows;
  if (request.windows == Windows::one) return QStringLiteral("window");
  if (request.windows == Windows::several) return QStringLiteral("windows");
  QStringList names;
  for (const ShareableDisplay& display : request.displays)
    names << (display.name.isEmpty() ? QString::number(display.displayID) : display.name);
  names.sort();
  names.removeDuplicates();
  return QStringLiteral("monitor:") + names.join(QLatin1Char(','));
}

QList<int> matchDisplays(const QList<ShareableDisplay>& displays, const QList<PortalScreenCast::Stream>& streams) {
  QList<int> matches;
  for (const ShareableDisplay& display : displays) {
    int found = -1;
    for (int i = 0; i < streams.size() && found < 0; ++i)
      if (streams[i].position && *streams[i].position == display.frame.topLeft()) found = i;
    if (found < 0 && displays.size() == 1 && streams.size() == 1 && !streams[0].position &&
        (!streams[0].size || *streams[0].size == display.frame.size()))
      found = 0;
    matches.append(found);
  }
  return matches;
}

uint cursorModeFor(uint available, bool showsCursor, bool followsPointer) {
  const bool metadata = available & PortalScreenCast::metadata;
  if (followsPointer && metadata) return PortalScreenCast::metadata;
  if (showsCursor && (available & PortalScreenCast::embedded)) return PortalScreenCast::embedded;
  if (showsCursor && metadata) return PortalScreenCast::metadata;
  return PortalScreenCast::hidden;
}

ShareGrant request(const CaptureShare::Request& request, quint32 firstWindowID) {
  return PortalCaptureShare::request(request, firstWindowID, ScreenCastRestoreTokens::shared());
}

ShareGrant request(const CaptureShare::Request& request, quint32 firstWindowID, ScreenCastRestoreTokens& tokens) {
  using Windows = CaptureShare::Request::Windows;
  const bool windows = request.windows != Windows::none;
  if (!windows && request.displays.isEmpty()) return shareFailed(ShareOutcome::failed, QStringLiteral("nothing to record"));
  const std::optional<uint> types = PortalScreenCast::availableSourceTypes();
  if (!types) return shareFailed(ShareOutcome::noService, QStringLiteral("this desktop offers no screen-recording service"));
  const uint wanted = windows ? PortalScreenCast::window : PortalScreenCast::monitor;
  if (!(*types & wanted))
    return shareFailed(ShareOutcome::noService, windows ? QStringLiteral("the desktop cannot share a window")
                                              : QStringLiteral("the desktop cannot share a display"));

  // A chooser left up after a stop (where closing it would crash the desktop's portal) is still
  // on the screen: a second one over it would only pile up, and its answer is no answer to this.
  if (PortalRequest::leftOpenCount() > 0) {
    qlog(QStringLiteral("🖥️ ScreenCast: the desktop's chooser of a stopped recording is still open; no second one"));
    return shareFailed(ShareOutcome::failed,
                       QStringLiteral("the desktop's screen-share dialog from before is still open: close it (its Cancel), "
                                      "then start the recording again"));
  }

  PortalScreenCast::Selection selection;
  selection.types = wanted;
  selection.multiple = windows ? request.windows == Windows::several : request.displays.size() > 1;
  selection.cursorMode = cursorModeFor(PortalScreenCast::availableCursorModes().value_or(PortalScreenCast::hidden),
                                       request.showsCursor, request.followsPointer);
  selection.persistMode = PortalScreenCast::persistUntilRevoked;
  const QString target = tokenTarget(request);
  selection.restoreToken = tokens.token(target);

  const PendingShare pending;
  std::shared_ptr<PortalScreenCast> cast;
  PortalRequest::Answer answer;
  for (;;) {
    cast = std::make_shared<PortalScreenCast>(kAnswerTimeoutMs, pending.withdrawal());
    answer = cast->createSession();
    if (!answer.ok()) return shareRefusedBy(answer, QStringLiteral("the screen-cast session"));
    answer = cast->selectSources(selection);
    if (answer.ok()) break;
    if (answer.outcome == PortalRequest::Answer::Outcome::withdrawn) return shareRefusedBy(answer, QString());
    // A token the desktop will not take is dropped, and the user asked afresh in a new session.
    const bool rejected = !selection.restoreToken.isEmpty() && answer.outcome == PortalRequest::Answer::Outcome::failed;
    if (!selection.restoreToken.isEmpty()) tokens.drop(target);
    if (!rejected) return shareRefusedBy(answer, QStringLiteral("the choice of what to record"));
    qlog(QStringLiteral("⚠️ ScreenCast: the desktop rejected the kept choice (%1); asking again").arg(answer.error));
    selection.restoreToken.clear();
  }
  const PortalScreenCast::Started started =
      cast->start(selection.restoreToken.isEmpty() ? kChooserTimeoutMs : kAnswerTimeoutMs);
  if (started.answer.outcome == PortalRequest::Answer::Outcome::withdrawn) {
    qlog(started.answer.leftOpen
             ? QStringLiteral("🖥️ ScreenCast: withdrawn while the desktop's chooser was open; it stays until answered, "
                              "as closing it would crash the desktop's portal")
             : QStringLiteral("🖥️ ScreenCast: withdrawn while the desktop's chooser was open; its request and session are closed"));
    return shareRefusedBy(started.answer, QStringLiteral("the screen share"));
  }
  if (!started.answer.ok()) {
    // The choice the token stood for is not the desktop's any more: the user is asked next time.
    if (!selection.restoreToken.isEmpty()) tokens.drop(target);
    return shareRefusedBy(started.answer, QStringLiteral("the screen share"));
  }
  qlog(QStringLiteral("🖥️ ScreenCast: the desktop shares %1 stream(s) (%2)")
           .arg(started.streams.size())
           .arg(selection.restoreToken.isEmpty() ? QStringLiteral("asked") : QStringLiteral("offered its kept choice")));

  // Which stream is which target; the kept choice goes under the target it stands for.
  QString keptAs = target;
  QList<int> order;
  QList<ShareableDisplay> displays;
  if (windows) {
    for (int i = 0; i < started.streams.size(); ++i) order.append(i);
  } else {
    const QList<int> matches = matchDisplays(request.displays, started.streams);
    for (int i = 0; i < matches.size(); ++i) {
      if (matches[i] < 0) {
        qlog(QStringLiteral("⚠️ ScreenCast: the desktop shares no stream of display %1").arg(request.displays[i].name));
        continue;
      }
      order.append(matches[i]);
      displays.append(request.displays[i]);
    }
    // One display asked for, another picked in the desktop's chooser: the user's choice is what
    // is recorded (the caller tells the user which).
    if (order.isEmpty() && request.displays.size() == 1 && started.streams.size() == 1 && started.streams[0].position) {
      for (const RandrMonitor& monitor : RandrMonitors::current()) {
        if (monitor.geometry.topLeft() != *started.streams[0].position) continue;
        ShareableDisplay chosen;
        chosen.displayID = monitor.displayID;
        chosen.name = monitor.name;
        chosen.frame = monitor.geometry;
        chosen.primary = monitor.primary;
        if (!selection.restoreToken.isEmpty()) {
          // A kept choice that stands for another display (as an older run kept it) is nobody's
          // pick now: forgotten, and the user asked.
          qlog(QStringLiteral("⚠️ ScreenCast: the kept choice for %1 shares display %2; asking again")
                   .arg(request.displays[0].name, chosen.name));
          tokens.drop(target);
          cast->close();
          return PortalCaptureShare::request(request, firstWindowID, tokens);
        }
        CaptureShare::Request picked = request;
        picked.displays = {chosen};
        keptAs = tokenTarget(picked);
        qlog(QStringLiteral("🖥️ ScreenCast: the desktop's chooser shared display %1 in place of %2")
                 .arg(chosen.name, request.displays[0].name));
        order.append(0);
        displays.append(chosen);
        break;
      }
    }
    if (order.isEmpty()) {
      tokens.drop(target);
      return shareFailed(ShareOutcome::failed, QStringLiteral("the desktop shared another display than the one to record"));
    }
  }
  tokens.keep(keptAs, started.restoreToken);
  // Stopped just as the desktop answered: the share ends here, unused.
  if (pending.isWithdrawn())
    return shareFailed(ShareOutcome::withdrawn, QStringLiteral("the recording was stopped before it began"));

  DesktopShareStream::Options options;
  options.drawsCursor = request.showsCursor && selection.cursorMode == PortalScreenCast::metadata;
  options.maxFps = request.fps;
  const QDeadlineTimer firstPictures(kFirstPictureTimeoutMs);
  QList<std::shared_ptr<DesktopShareStream>> shares;
  for (int index : order) {
    QString error;
    // A remote of its own per stream: one PipeWire connection serves one consumer here.
    const int fd = cast->openPipeWireRemote(&error);
    if (fd < 0) return shareFailed(ShareOutcome::failed, QStringLiteral("no PipeWire connection to the desktop (%1)").arg(error));
    std::shared_ptr<DesktopShareStream> share =
        DesktopShareStream::open(cast, started.streams[index], fd, options, &error);
    if (!share) return shareFailed(ShareOutcome::failed, QStringLiteral("the desktop's stream could not be read (%1)").arg(error));
    if (!share->waitForPicture(int(std::max<qint64>(1, firstPictures.remainingTime())), &error))
      return shareFailed(ShareOutcome::failed, QStringLiteral("the desktop's stream showed nothing (%1)").arg(error));
    shares.append(share);
  }
  // The user's "Stop sharing" ends every stream of the session.
  QList<std::weak_ptr<DesktopShareStream>> watched;
  for (const auto& share : shares) watched.append(share);
  cast->watchClosed([watched] {
    for (const auto& weak : watched)
      if (auto share = weak.lock()) share->end(kShareSharingStopped);
  });

  ShareGrant grant;
  grant.outcome = ShareOutcome::granted;
  for (int i = 0; i < shares.size(); ++i) {
    if (windows) {
      const PixelBuffer first = shares[i]->latest().pixels;
      ShareableWindow window;
      window.windowID = firstWindowID + quint32(i);
      window.frame = QRectF(0, 0, first.width(), first.height());
      window.isOnScreen = true;
      window.sharedStream = shares[i];
      grant.windows.append(window);
    } else {
      ShareableDisplay display = displays[i];
      display.sharedStream = shares[i];
      grant.displays.append(display);
    }
  }
  return grant;
}

}  // namespace PortalCaptureShare
