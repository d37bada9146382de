#include "camera/writer/camera_core_video_feeder.h"

#include "camera/writer/camera_core_nv12_conversion.h"

#include "platform/foundation/scheduler.h"
#include "platform/media/movie_writer.h"

#include <algorithm>


namespace {

// Frames the writer's own queue holds beyond ours, plus the one being converted.
constexpr int kWriterQueueFrames = 8;
constexpr qint64 kPendingBytesLimit = qint64(256) << 20;

class WriterVideoInput : public CameraCoreVideoFeeder::Input {
 public:
  explicit WriterVideoInput(std::shared_ptr<MovieWriterInput> input) : m_input(std::move(input)) {}
  bool isReadyForMoreMediaData() const override { return m_input->isReadyForMoreMediaData(); }
  bool append(const PixelBuffer& pixels, MediaTime time) override { return m_input->appendPixelBuffer(pixels, time); }
  void requestMediaDataWhenReady(SerialQueue* queue, std::function<void()> block) override {
    m_input->requestMediaDataWhenReady(queue, std::move(block));
  }

 private:
  std::shared_ptr<MovieWriterInput> m_input;
};

int queueCapacity(int width, int height, int frameRate) {
  const qint64 frameBytes = std::max<qint64>(1, qint64(width) * height * 3 / 2);
  const int byMemory = int(std::max<qint64>(8, kPendingBytesLimit / frameBytes));
  return std::clamp(2 * std::max(frameRate, 1), 8, byMemory);
}

}  // namespace

std::shared_ptr<CameraCoreVideoFeeder> CameraCoreVideoFeeder::make(std::shared_ptr<MovieWriterInput> input,
                                                                   SerialQueue* work, int width, int height,
                                                                   int frameRate) {
  return make(std::make_shared<WriterVideoInput>(std::move(input)), work, width, height, frameRate);
}

std::shared_ptr<CameraCoreVideoFeeder> CameraCoreVideoFeeder::make(std::shared_ptr<Input> input, SerialQueue* work,
                                                                   int width, int height, int frameRate) {
  return std::shared_ptr<CameraCoreVideoFeeder>(new CameraCoreVideoFeeder(std::move(input), work, width, height, frameRate));
}

CameraCoreVideoFeeder::CameraCoreVideoFeeder(std::shared_ptr<Input> input, SerialQueue* work, int width, int height,
                                             int frameRate)
    : m_input(std::move(input)),
      m_work(work),
      m_capacity(queueCapacity(width, height, frameRate)),
      m_pool(width, height, PixelBuffer::Format::nv12, m_capacity + kWriterQueueFrames) {}

CameraCoreVideoFeeder::~CameraCoreVideoFeeder() = default;

void CameraCoreVideoFeeder::start() {
  std::weak_ptr<CameraCoreVideoFeeder> weak = weak_from_this();
  m_input->requestMediaDataWhenReady(m_work, [weak] {
    if (auto self = weak.lock()) self->drainReady();
  });
  // Frames queued before the start go in now, not with the next frame.
  m_work->async([weak] {
    if (auto self = weak.lock()) self->drainReady();
  });
}

void CameraCoreVideoFeeder::noteDropped() {
  std::weak_ptr<CameraCoreVideoFeeder> weak = weak_from_this();
  m_work->async([weak] {
    if (auto self = weak.lock()) {
      ++self->m_framesIn;
      ++self->m_framesDropped;
    }
  });
}

void CameraCoreVideoFeeder::append(const PixelBuffer& frame, MediaTime time, qint64 sequence) {
  // The camera's thread never waits for a conversion: a frame that finds the hand-over full (the
  // feeder's thread is behind) is dropped here.
  if (m_handedOver.fetch_add(1) >= kHandOverFrames) {
    m_handedOver.fetch_sub(1);
    ++m_droppedAtHandOver;
    return;
  }
  std::weak_ptr<CameraCoreVideoFeeder> weak = weak_from_this();
  m_work->async([weak, frame, time, sequence] {
    if (auto self = weak.lock()) {
      self->admit(frame, time, sequence);
      self->m_handedOver.fetch_sub(1);
    }
  });
}

void CameraCoreVideoFeeder::drainPending() {
  m_work->sync([this] { drainReady(); });
}

int CameraCoreVideoFeeder::pendingCount() {
  int pending = 0;
  m_work->sync([this, &pending] { pending = int(m_pending.size()); });
  return pending + m_handedOver.load();
}

int CameraCoreVideoFeeder::framesIn() {
  int in = 0;
  m_work->sync([this, &in] { in = m_framesIn; });
  return in + m_droppedAtHandOver.load();
}

int CameraCoreVideoFeeder::framesDropped() {
  int dropped = 0;
  m_work->sync([this, &dropped] { dropped = m_framesDropped; });
  return dropped + m_droppedAtHandOver.load();
}

int CameraCoreVideoFeeder::framesWritten() {
  int written = 0;
  m_work->sync([this, &written] { written = m_framesWritten; });
  return written;
}

qint64 CameraCoreVideoFeeder::firstWrittenSequence() {
  qint64 sequence = -1;
  m_work->sync([this, &sequence] { sequence = m_firstWrittenSequence; });
  return sequence;
}

qint64 CameraCoreVideoFeeder::lastWrittenSequence() {
  qint64 sequence = -1;
  m_work->sync([this, &sequence] { sequence = m_lastWrittenSequence; });
  return sequence;
}

PixelBuffer CameraCoreVideoFeeder::converted(const PixelBuffer& frame) {
  if (frame.isNull() || frame.format() != PixelBuffer::Format::bgra) return frame;  // nothing to gain
  if (frame.width() != m_pool.width() || frame.height() != m_pool.height()) return frame;
  PixelBuffer out = m_pool.create();
  if (out.isNull()) return out;
  return CameraCoreNV12Conversion::convert(frame, out) ? out : PixelBuffer();
}

void CameraCoreVideoFeeder::admit(const PixelBuffer& frame, MediaTime time, qint64 sequence) {
  ++m_framesIn;
  if (frame.isNull() || !time.isValid()) {
    ++m_framesDropped;
    return;
  }
  // Room for it first: a full queue drops the newest frame, keeping the run already queued whole.
  drainReady();
  if (int(m_pending.size()) >= m_capacity) {
    ++m_framesDropped;
    return;
  }
  PixelBuffer pixels = converted(frame);
  if (pixels.isNull()) {
    ++m_framesDropped;
    return;
  }
  m_pending.push_back(Pending{std::move(pixels), time, sequence});
  drainReady();
}

void CameraCoreVideoFeeder::drainReady() {
  while (!m_pending.empty() && m_input->isReadyForMoreMediaData()) {
    Pending next = std::move(m_pending.front());
    m_pending.pop_front();
    if (m_input->append(next.pixels, next.time)) {
      ++m_framesWritten;
      if (m_firstWrittenSequence < 0) m_firstWrittenSequence = next.sequence;
      m_lastWrittenSequence = std::max(m_lastWrittenSequence, next.sequence);
    } else {
      ++m_framesDropped;
    }
  }
}

QString CameraCoreVideoFeeder::summary() {
  QString text;
  m_work->sync([this, &text] {
    text = QStringLiteral("%1 in, %2 written, %3 dropped, %4 left")
               .arg(m_framesIn + m_droppedAtHandOver.load())
               .arg(m_framesWritten)
               .arg(m_framesDropped + m_droppedAtHandOver.load())
               .arg(m_pending.size() + size_t(m_handedOver.load()));
  });
  return text;
}
