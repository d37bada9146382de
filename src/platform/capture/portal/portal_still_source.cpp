#include "platform/capture/portal/portal_still_source.h"

#include "platform/capture/pipewire/pipewire_stream.h"
#include "platform/capture/portal/excluded_windows_hidden.h"
#include "platform/capture/portal/portal_screen_cast.h"
#include "platform/capture/portal/portal_screenshot.h"
#include "platform/capture/portal/screenshot_permission.h"
#include "platform/capture/randr_monitors.h"
#include "platform/foundation/log.h"

#include <QDeadlineTimer>
#include <QSemaphore>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <thread>

namespace {

QMutex g_choiceLock;
QList<std::weak_ptr<PortalRequest::Withdrawal>> g_choices;    // the window choices under way
QList<std::weak_ptr<PortalRequest::Withdrawal>> g_questions;  // the waits for the desktop's question

// Registered in `list` for as long as one wait is under way, so that a cancel can end it.
class Withdrawable {
 public:
  explicit Withdrawable(QList<std::weak_ptr<PortalRequest::Withdrawal>>& list)
      : m_list(list), m_withdrawal(std::make_shared<PortalRequest::Withdrawal>()) {
    QMutexLocker lock(&g_choiceLock);
    m_list.append(m_withdrawal);
  }
  ~Withdrawable() {
    QMutexLocker lock(&g_choiceLock);
    m_list.removeIf([this](const std::weak_ptr<PortalRequest::Withdrawal>& weak) {
      const auto held = weak.lock();
      return !held || held == m_withdrawal;
    });
  }
  Withdrawable(const Withdrawable&) = delete;
  Withdrawable& operator=(const Withdrawable&) = delete;
  std::shared_ptr<const PortalRequest::Withdrawal> withdrawal() const { return m_withdrawal; }

 private:
  QList<std::weak_ptr<PortalRequest::Withdrawal>>& m_list;
  std::shared_ptr<PortalRequest::Withdrawal> m_withdrawal;
};

bool anyOpen(const QList<std::weak_ptr<PortalRequest::Withdrawal>>& list) {
  QMutexLocker lock(&g_choiceLock);
  for (const std::weak_ptr<PortalRequest::Withdrawal>& weak : list)
    if (const auto held = weak.lock(); held && !held->isWithdrawn()) return true;
  return false;
}

bool anyListed(const QList<std::weak_ptr<PortalRequest::Withdrawal>>& list) {
  QMutexLocker lock(&g_choiceLock);
  return std::any_of(list.begin(), list.end(), [](const std::weak_ptr<PortalRequest::Withdrawal>& weak) { return !weak.expired(); });
}

void withdrawEvery(const QList<std::weak_ptr<PortalRequest::Withdrawal>>& list) {
  QMutexLocker lock(&g_choiceLock);
  for (const std::weak_ptr<PortalRequest::Withdrawal>& weak : list)
    if (const auto held = weak.lock()) held->withdraw();
}

StillFailure::Kind failureKind(PortalRequest::Answer::Outcome outcome) {
  switch (outcome) {
    case PortalRequest::Answer::Outcome::cancelled: return StillFailure::Kind::cancelled;
    case PortalRequest::Answer::Outcome::withdrawn: return StillFailure::Kind::withdrawn;
    case PortalRequest::Answer::Outcome::refused: return StillFailure::Kind::refused;
    case PortalRequest::Answer::Outcome::noService: return StillFailure::Kind::noService;
    case PortalRequest::Answer::Outcome::timedOut: return StillFailure::Kind::unanswered;
    case PortalRequest::Answer::Outcome::success:
    case PortalRequest::Answer::Outcome::failed: break;
  }
  return StillFailure::Kind::failed;
}

StillPicture failedAnswer(const PortalRequest::Answer& answer, const QString& what) {
  return StillPicture::failed(failureKind(answer.outcome),
                              what + QStringLiteral(": ") + (answer.error.isEmpty() ? QStringLiteral("no reason given") : answer.error),
                              answer.error);
}

// What the desktop's picture covers: every monitor, in X root pixels (XWayland's layout is the
// desktop's logical one).
QRect desktopBoundsOf(const std::vector<RandrMonitor>& monitors) {
  QRect bounds;
  for (const RandrMonitor& monitor : monitors) bounds = bounds.united(monitor.geometry);
  return bounds;
}

// A window's frame in the layouts the rest reads: ARGB32 where some of it is not opaque (its
// shadow), else RGB32.
QImage windowPicture(const QImage& frame) {
  if (frame.hasAlphaChannel()) {
    const QImage straight = frame.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < straight.height(); ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(straight.constScanLine(y));
      for (int x = 0; x < straight.width(); ++x)
        if (qAlpha(row[x]) != 255) return straight;
    }
  }
  return frame.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

struct PortalStillSource::Pending {
  QSemaphore done;
  StillPicture result;
  // Who waits for it: once every one of them has withdrawn (a lens closed, say), nobody wants
  // it, and it is not taken. One without a withdrawal always wants it.
  QList<std::shared_ptr<const PortalRequest::Withdrawal>> wanting;
  bool wantedRegardless = false;
};

PortalStillSource::PortalStillSource() = default;
PortalStillSource::~PortalStillSource() = default;

QImage PortalStillSource::cutDisplay(const QImage& desktop, const QRect& desktopBounds, const QRect& display) {
  if (desktop.isNull() || desktopBounds.isEmpty()) return {};
  const double sx = double(desktop.width()) / desktopBounds.width();
  const double sy = double(desktop.height()) / desktopBounds.height();
  const QRect inPicture(int(std::lround((display.x() - desktopBounds.x()) * sx)),
                        int(std::lround((display.y() - desktopBounds.y()) * sy)),
                        int(std::lround(display.width() * sx)), int(std::lround(display.height() * sy)));
  const QRect clipped = inPicture.intersected(desktop.rect());
  if (clipped.isEmpty()) return {};
  return desktop.copy(clipped);
}

StillPicture PortalStillSource::sharedScreenshot(int timeoutMs, const std::shared_ptr<const PortalRequest::Withdrawal>& withdrawal) {
  const StillPicture withdrawn =
      StillPicture::failed(StillFailure::Kind::withdrawn, QStringLiteral("withdrawn before the desktop gave the screenshot"));
  if (withdrawal && withdrawal->isWithdrawn()) return withdrawn;
  std::shared_ptr<Pending> pending;
  bool first = false;
  {
    QMutexLocker lock(&m_lock);
    if (!m_pending) {
      m_pending = std::make_shared<Pending>();
      first = true;
    }
    pending = m_pending;
    if (withdrawal) pending->wanting.append(withdrawal);
    else pending->wantedRegardless = true;
  }
  // Taken on a thread of its own, so that each caller may stop waiting for it on its own (a lens
  // closed while a still for others is still wanted).
  if (first) std::thread([this, pending, timeoutMs] { takeScreenshot(pending, timeoutMs); }).detach();
  // The first caller's wait is the screenshot's own (bounded once the desktop's question is
  // settled); a later one's bound runs only while no dialog of the desktop's asks the user.
  QDeadlineTimer deadline(first ? QDeadlineTimer::Forever : QDeadlineTimer(std::max(1, timeoutMs)));
  while (!pending->done.tryAcquire(1, 100)) {
    if (withdrawal && withdrawal->isWithdrawn()) return withdrawn;
    if (first) continue;
    if (ScreenshotPermission::isAsking()) deadline.setRemainingTime(std::max(1, timeoutMs));
    if (deadline.hasExpired())
      return StillPicture::failed(StillFailure::Kind::unanswered, QStringLiteral("the desktop gave no screenshot in time"));
  }
  pending->done.release();  // for the next one waiting
  return withdrawal && withdrawal->isWithdrawn() ? withdrawn : pending->result;
}

void PortalStillSource::takeScreenshot(const std::shared_ptr<Pending>& pending, int timeoutMs) {
  const auto unwanted = [this, &pending] {
    QMutexLocker lock(&m_lock);
    if (pending->wantedRegardless) return false;
    for (const auto& wanting : std::as_const(pending->wanting))
      if (!wanting->isWithdrawn()) return false;
    return true;
  };
  // The desktop's question, if it has one, is answered first, for as long as the user takes; the
  // bound is for the screenshot itself, which then asks nothing. A cancel ends the wait, as does
  // every caller's leaving: then nobody is asked, and nothing is taken.
  const Withdrawable wait(g_questions);
  const auto waitWithdrawn = [&wait, &unwanted] { return PortalRequest::isWithdrawn(wait.withdrawal()) || unwanted(); };
  if (!ScreenshotPermission::settle(waitWithdrawn) || waitWithdrawn()) {
    pending->result = StillPicture::failed(StillFailure::Kind::withdrawn,
                                           QStringLiteral("withdrawn before the screenshot was asked for"));
    // The user's own stop when the desktop's question was up before them.
    pending->result.failure->whileAsking = ScreenshotPermission::isAsking();
  } else {
    const ExcludedWindowsHidden hidden;
    const PortalScreenshot::Result shot = PortalScreenshot::take(timeoutMs);
    if (shot.answer.ok()) pending->result = {shot.image, std::nullopt};
    else pending->result = failedAnswer(shot.answer, QStringLiteral("portal screenshot"));
    if (pending->result.failure) pending->result.failure->whileAsking = shot.withdrawnWhileAsking;
  }
  {
    QMutexLocker lock(&m_lock);
    m_pending.reset();
  }
  pending->done.release();
}

StillPicture PortalStillSource::display(quint32 displayID, int timeoutMs) {
  const std::vector<RandrMonitor> monitors = RandrMonitors::current();
  const RandrMonitor* monitor = nullptr;
  for (const RandrMonitor& candidate : monitors)
    if (candidate.displayID == displayID) monitor = &candidate;
  if (!monitor) return StillPicture::failed(StillFailure::Kind::displayNotFound);
  StillPicture shot = sharedScreenshot(timeoutMs, {});
  if (!shot.ok()) return shot;
  const QImage cut = cutDisplay(shot.image, desktopBoundsOf(monitors), monitor->geometry);
  if (cut.isNull())
    return StillPicture::failed(StillFailure::Kind::failed, QStringLiteral("the desktop's screenshot does not show the display"));
  return {cut, std::nullopt};
}

std::optional<StillPicture> PortalStillSource::desktop(int timeoutMs,
                                                     const std::shared_ptr<const PortalRequest::Withdrawal>& withdrawal) {
  const QRect bounds = desktopBoundsOf(RandrMonitors::current());
  StillPicture shot = sharedScreenshot(timeoutMs, withdrawal);
  if (!shot.ok() || bounds.isEmpty() || shot.image.size() == bounds.size()) return shot;
  // Root pixels throughout: a picture of scaled displays is brought to the layout's size.
  shot.image = shot.image.scaled(bounds.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return shot;
}

bool PortalStillSource::isAskingUser() const { return ScreenshotPermission::isAsking(); }

bool PortalStillSource::settleUserQuestion(const std::shared_ptr<const PortalRequest::Withdrawal>& withdrawal) {
  return ScreenshotPermission::settle(withdrawal);
}

void PortalStillSource::withdrawUserQuestionWaits() { withdrawEvery(g_questions); }

StillPicture PortalStillSource::window(quint32, int) {
  return StillPicture::failed(StillFailure::Kind::noService,
                              QStringLiteral("on Wayland a window is chosen through the desktop, not by its X id"));
}

bool PortalStillSource::isChoosingWindows() { return anyOpen(g_choices); }

void PortalStillSource::withdrawWindowChoice() { withdrawEvery(g_choices); }

QList<StillPicture> PortalStillSource::chosenWindows(bool multiple, int timeoutMs) {
  // A newer window still takes the place of one still waiting for the user: its chooser goes,
  // rather than staying under the new one. Where closing a chooser would crash the desktop's
  // portal, the older one is left as it is. Its Close goes before our own chooser is asked for:
  // KDE's backend, still inside the older dialog, would otherwise keep it up under the new one.
  if (PortalRequest::closesOpenDialogsSafely()) {
    withdrawEvery(g_choices);
    const QDeadlineTimer closing(3000);
    while (anyListed(g_choices) && !closing.hasExpired()) QThread::msleep(20);
  }
  const Withdrawable choice(g_choices);
  const std::optional<uint> types = PortalScreenCast::availableSourceTypes();
  if (!types) return {StillPicture::failed(StillFailure::Kind::noService, QStringLiteral("no screen-cast portal"))};
  if (!(*types & PortalScreenCast::window))
    return {StillPicture::failed(StillFailure::Kind::noService, QStringLiteral("the desktop cannot share a window"))};
  // A chooser left up after a withdrawal (where closing it would crash the desktop's portal) is
  // still on the screen: a second one over it would only pile up.
  if (PortalRequest::leftOpenCount() > 0) {
    qlog(QStringLiteral("🖥️ ScreenCast: the desktop's chooser from before is still open; no second one for the window"));
    return {StillPicture::failed(StillFailure::Kind::chooserLeftOpen,
                                 QStringLiteral("the desktop's screen-share dialog from before is still open"))};
  }

  PortalScreenCast cast(timeoutMs, choice.withdrawal());
  PortalRequest::Answer answer = cast.createSession();
  if (!answer.ok()) return {failedAnswer(answer, QStringLiteral("screen-cast session"))};
  PortalScreenCast::Selection selection;
  selection.types = PortalScreenCast::window;
  selection.multiple = multiple;
  selection.cursorMode = PortalScreenCast::hidden;
  answer = cast.selectSources(selection);
  if (!answer.ok()) return {failedAnswer(answer, QStringLiteral("window choice"))};
  // The chooser is the user's for as long as they take: their answer, a withdrawal, a quit or the
  // portal's leaving ends the wait, never a clock.
  const PortalScreenCast::Started started = cast.start(kChooserTimeoutMs);
  if (!started.answer.ok()) {
    if (started.answer.leftOpen)
      qlog(QStringLiteral("🖥️ ScreenCast: the window choice was withdrawn; the desktop's chooser stays until answered, "
                          "as closing it would crash the desktop's portal"));
    return {failedAnswer(started.answer, QStringLiteral("window share"))};
  }

  // The bound for the frames starts once the user chose.
  const QDeadlineTimer deadline(timeoutMs);
  QList<StillPicture> stills;
  for (const PortalScreenCast::Stream& stream : started.streams) {
    QString error;
    // A remote of its own per stream: one PipeWire connection serves one consumer here.
    const int fd = cast.openPipeWireRemote(&error);
    if (fd < 0) {
      stills.append(StillPicture::failed(StillFailure::Kind::failed, error));
      continue;
    }
    // With its alpha: a window's client-side shadow is transparent there, and stays so.
    const std::optional<PipeWireFrame> frame = PipeWireStream::firstFrame(
        fd, stream.nodeId, int(std::max<qint64>(1, deadline.remainingTime())), &error, true);
    if (!frame) {
      stills.append(StillPicture::failed(deadline.hasExpired() ? StillFailure::Kind::timedOut : StillFailure::Kind::failed,
                                         QStringLiteral("window frame: ") + error));
      continue;
    }
    stills.append({windowPicture(frame->image), std::nullopt});
  }
  cast.close();
  return stills;
}
