#include "support/updates/app_update_archive_writer.h"

#include "platform/foundation/scheduler.h"
#include "platform/security/sha256_digest.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <unistd.h>

namespace {

constexpr qsizetype kBlockBytes = 1 << 20;

// The two workers every download shares, made on first use; they go (after their last task)
// when the application object does, after the download session.
struct Workers {
  SerialQueue write{QStringLiteral("AppUpdateDownload.write")};
  SerialQueue hash{QStringLiteral("AppUpdateDownload.hash")};
};
Workers* sharedWorkers = nullptr;

Workers& workers() {
  if (!sharedWorkers) {
    sharedWorkers = new Workers;
    qAddPostRoutine([] { delete std::exchange(sharedWorkers, nullptr); });
  }
  return *sharedWorkers;
}

// 0, or the errno of the failed write.
int writeAll(int fd, const QByteArray& bytes) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += wrote;
  }
  return 0;
}

}  // namespace

struct AppUpdateArchiveWriter::State {
  int fd = -1;
  Sha256Digest hash;
  QByteArray digest;  // set by the hash worker's last task
  std::atomic<qint64> writeBacklog{0};
  std::atomic<qint64> hashBacklog{0};
  std::atomic<int> writeError{0};
  std::atomic<bool> abandoned{false};
  std::atomic<bool> overHighWater{false};
  std::atomic<int> workersLeft{2};  // finish(): the workers still to come through
  QPointer<QObject> context;
  std::function<void()> drained;
  AppUpdateArchiveWriter::Finished finished;

  ~State() {
    if (fd >= 0) ::close(fd);
  }
  // What the slower worker still has to do.
  qint64 backlog() const { return std::max(writeBacklog.load(), hashBacklog.load()); }
};

namespace {

// On a worker, after a block: tells the interface thread once both backlogs are low again.
void blockDone(const std::shared_ptr<AppUpdateArchiveWriter::State>& state) {
  if (state->backlog() >= AppUpdateArchiveWriter::kLowWaterBytes) return;
  if (!state->overHighWater.exchange(false)) return;
  QMetaObject::invokeMethod(QCoreApplication::instance(), [state] {
    if (state->context && state->drained) state->drained();
  }, Qt::QueuedConnection);
}

}  // namespace

AppUpdateArchiveWriter::AppUpdateArchiveWriter(int fd, QObject* context, std::function<void()> drained)
    : m_state(std::make_shared<State>()) {
  m_state->fd = fd;
  m_state->context = context;
  m_state->drained = std::move(drained);
  m_block.reserve(kBlockBytes);
  // Made before the download's network session, so that they outlast it at exit.
  workers();
}

AppUpdateArchiveWriter::~AppUpdateArchiveWriter() {
  // Queued blocks still hold the state; they are skipped.
  m_state->abandoned = true;
}

void AppUpdateArchiveWriter::append(const QByteArray& chunk) {
  if (chunk.size() >= kBlockBytes && m_block.isEmpty()) {
    m_block = chunk;  // shared, not copied
    dispatch();
    return;
  }
  m_block.append(chunk);
  if (m_block.size() >= kBlockBytes) dispatch();
}

void AppUpdateArchiveWriter::dispatch() {
  if (m_block.isEmpty()) return;
  const QByteArray block = std::exchange(m_block, QByteArray());
  m_block.reserve(kBlockBytes);
  const qint64 size = block.size();
  m_state->writeBacklog += size;
  m_state->hashBacklog += size;
  // The block's bytes are shared by both workers, read-only: nothing is copied for either.
  workers().write.async([state = m_state, block, size] {
    if (!state->abandoned && !state->writeError) {
      if (const int error = writeAll(state->fd, block)) state->writeError = error;
    }
    state->writeBacklog -= size;
    blockDone(state);
  });
  workers().hash.async([state = m_state, block, size] {
    if (!state->abandoned) state->hash.addData(block);
    state->hashBacklog -= size;
    blockDone(state);
  });
}

bool AppUpdateArchiveWriter::shouldHoldBack() {
  if (m_state->backlog() <= kHighWaterBytes) return false;
  m_state->overHighWater = true;
  // The workers may have caught up before they could see the flag: then nobody would say so.
  if (m_state->backlog() < kLowWaterBytes && m_state->overHighWater.exchange(false)) return false;
  return true;
}

int AppUpdateArchiveWriter::writeError() const { return m_state->writeError.load(); }

void AppUpdateArchiveWriter::finish(bool abandon, Finished done) {
  if (abandon) m_state->abandoned = true;
  else dispatch();
  m_state->finished = std::move(done);
  // The last worker through hands the outcome to the interface thread.
  const auto report = [](const std::shared_ptr<State>& state) {
    if (--state->workersLeft > 0) return;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [state] {
      if (state->context && state->finished) state->finished(state->digest, state->writeError.load());
    }, Qt::QueuedConnection);
  };
  workers().write.async([state = m_state, report] {
    if (state->fd >= 0) {
      if (::close(state->fd) != 0 && !state->writeError && errno != EINTR) state->writeError = errno;
      state->fd = -1;
    }
    report(state);
  });
  workers().hash.async([state = m_state, report] {
    state->digest = state->hash.result();
    report(state);
  });
}
