#include "capture_targets/picker_desktop_still.h"

#include "capture/screenshot/desktop_capture_notice.h"
#include "capture_targets/window_picker_thumbnail_loader.h"
#include "platform/desktop/desktop_session.h"
#include "platform/desktop/portal_request.h"
#include "platform/foundation/log.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QList>
#include <QMutex>
#include <QPainter>
#include <QWaitCondition>

#include <thread>
#include <utility>

struct PickerDesktopStill::State {
  Taker taker;
  const std::shared_ptr<PortalRequest::Withdrawal> withdrawal = std::make_shared<PortalRequest::Withdrawal>();
  Layout currentLayout;
  std::vector<RandrMonitor> layout;
  mutable QMutex lock;
  QWaitCondition answered;
  bool started = false;
  bool taken = false;
  int requests = 0;
  QRect pickerArea;  // where the picker is now; empty until it shows
  // Every place the picker took while the desktop was being asked: the desktop takes its picture
  // when the user answers, by which time the user may have dragged the picker anywhere.
  QList<QRect> areasWhilePending;
  QList<QRect> areasInPicture;  // what the answer may show of the picker, greyed once
  bool pickerGreyed = false;
  StillPicture picture;
  QList<std::function<void()>> waiting;  // main-thread callbacks for the answer
};

bool PickerDesktopStill::isWanted() { return DesktopSession::isWayland(); }

PickerDesktopStill::PickerDesktopStill(Taker taker, Layout layout) : m_state(std::make_shared<State>()) {
  m_state->currentLayout = layout ? std::move(layout) : Layout([] { return RandrMonitors::current(); });
  m_state->taker = taker ? std::move(taker)
                         : Taker([](int timeoutMs, const std::shared_ptr<const PortalRequest::Withdrawal>& withdrawal) {
                             return StillSource::forSession().desktop(timeoutMs, withdrawal);
                           });
}

PickerDesktopStill::~PickerDesktopStill() = default;

void PickerDesktopStill::start() {
  {
    QMutexLocker lock(&m_state->lock);
    if (m_state->started || m_state->withdrawal->isWithdrawn()) return;
    m_state->started = true;
    ++m_state->requests;
    m_state->areasWhilePending.clear();
    if (!m_state->pickerArea.isEmpty()) m_state->areasWhilePending.append(m_state->pickerArea);
  }
  // A thread of its own: the desktop may keep it waiting for the user's answer, and a pool
  // thread held that long could be the one the thumbnails waiting for it need.
  std::thread([state = m_state] {
    std::optional<StillPicture> shot = state->taker(StillSource::forSession().answerTimeoutMs(), state->withdrawal);
    StillPicture picture = shot ? std::move(*shot)
                                : StillPicture::failed(StillFailure::Kind::noService,
                                                       QStringLiteral("this session's stills do not give the whole desktop"));
    std::vector<RandrMonitor> layout = picture.ok() ? state->currentLayout() : std::vector<RandrMonitor>();
    if (!picture.ok())
      qlog(QStringLiteral("PickerDesktopStill: no desktop still for the picker's thumbnails: ") +
           (picture.failure ? picture.failure->message : QStringLiteral("empty picture")));
    QList<std::function<void()>> callbacks;
    {
      QMutexLocker lock(&state->lock);
      state->picture = std::move(picture);
      state->layout = std::move(layout);
      state->areasInPicture = std::exchange(state->areasWhilePending, {});
      state->pickerGreyed = false;
      state->taken = true;
      callbacks.swap(state->waiting);
      state->answered.wakeAll();
    }
    if (QCoreApplication* app = QCoreApplication::instance())
      for (std::function<void()>& callback : callbacks) QMetaObject::invokeMethod(app, std::move(callback), Qt::QueuedConnection);
  }).detach();
}

void PickerDesktopStill::whenTaken(std::function<void()> done) {
  {
    QMutexLocker lock(&m_state->lock);
    if (!m_state->taken) {
      m_state->waiting.append(std::move(done));
      return;
    }
  }
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(done), Qt::QueuedConnection);
}

bool PickerDesktopStill::isTaken() const {
  QMutexLocker lock(&m_state->lock);
  return m_state->taken;
}

StillPicture PickerDesktopStill::wait(int timeoutMs) {
  start();
  const QDeadlineTimer deadline(timeoutMs);
  QMutexLocker lock(&m_state->lock);
  while (!m_state->taken)
    if (!m_state->answered.wait(&m_state->lock, deadline))
      return StillPicture::failed(StillFailure::Kind::unanswered, QStringLiteral("the desktop gave no still in time"));
  if (!m_state->areasInPicture.isEmpty() && !m_state->pickerGreyed && m_state->picture.ok()) {
    m_state->pickerGreyed = true;
    QPainter painter(&m_state->picture.image);
    for (const QRect& area : std::as_const(m_state->areasInPicture)) painter.fillRect(area, QColor(128, 128, 128));
  }
  return m_state->picture;
}

int PickerDesktopStill::requests() const {
  QMutexLocker lock(&m_state->lock);
  return m_state->requests;
}

std::vector<RandrMonitor> PickerDesktopStill::layout() const {
  QMutexLocker lock(&m_state->lock);
  return m_state->layout;
}

void PickerDesktopStill::pickerShown(const QRect& area) {
  QMutexLocker lock(&m_state->lock);
  m_state->pickerArea = area;
  if (area.isEmpty() || !m_state->started || m_state->taken) return;
  if (!m_state->areasWhilePending.contains(area)) m_state->areasWhilePending.append(area);
}

bool PickerDesktopStill::askAgain() {
  {
    QMutexLocker lock(&m_state->lock);
    if (!m_state->taken || m_state->picture.ok() || m_state->withdrawal->isWithdrawn()) return false;
    if (m_state->picture.failure && m_state->picture.failure->kind == StillFailure::Kind::refused) return false;
    m_state->started = false;
    m_state->taken = false;
  }
  start();
  return true;
}

void PickerDesktopStill::withdraw() { m_state->withdrawal->withdraw(); }

bool PickerDesktopStill::isWithdrawn() const { return m_state->withdrawal->isWithdrawn(); }

std::optional<QString> PickerDesktopStill::failureNotice() const {
  QMutexLocker lock(&m_state->lock);
  if (!m_state->taken || m_state->picture.ok()) return std::nullopt;
  const StillFailure::Kind kind = m_state->picture.failure ? m_state->picture.failure->kind : StillFailure::Kind::failed;
  switch (kind) {
    case StillFailure::Kind::refused: return DesktopCaptureNotice::pickerRefused();
    case StillFailure::Kind::unanswered:
    case StillFailure::Kind::timedOut: return QStringLiteral("The desktop did not answer.");
    case StillFailure::Kind::cancelled: return QStringLiteral("The picture of the screen was cancelled.");
    case StillFailure::Kind::withdrawn: return std::nullopt;  // we stopped it: nothing to tell
    case StillFailure::Kind::noService: return DesktopCaptureNotice::noService();
    case StillFailure::Kind::displayNotFound:
    case StillFailure::Kind::chooserLeftOpen:
    case StillFailure::Kind::failed: break;
  }
  return QStringLiteral("The desktop gave no picture of the screen.");
}

QImage PickerDesktopStill::cut(const QImage& desktop, const QRect& rect, int maxPixels) {
  const QRect inPicture = rect.intersected(desktop.rect());
  if (desktop.isNull() || inPicture.isEmpty()) return {};
  const QImage part = desktop.copy(inPicture);
  if (auto smaller = WindowPickerThumbnailLoader::downscaled(part, maxPixels)) return *smaller;
  return part;
}
