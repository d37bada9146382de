#include "platform/media/synthetic_camera.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

constexpr int kCounterBits = 32;

int counterBlock(int width) { return std::max(1, std::min(16, width / kCounterBits)); }

void drawBackground(std::vector<uint8_t>& background, int width, int height, int stride) {
  background.assign(size_t(stride) * height, 0);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = background.data() + size_t(y) * stride;
    for (int x = 0; x < width; ++x) {
      row[x * 4 + 0] = uint8_t((x * 255) / std::max(1, width - 1));
      row[x * 4 + 1] = uint8_t((y * 255) / std::max(1, height - 1));
      row[x * 4 + 2] = 64;
      row[x * 4 + 3] = 255;
    }
  }
}

// `number` counts the frames delivered; `due` the frame times gone by, dropped ones included.
void drawFrame(const PixelBuffer& frame, const std::vector<uint8_t>& background, qint64 number, qint64 due) {
  const int width = frame.width(), height = frame.height(), stride = frame.bytesPerRow();
  std::memcpy(frame.data(), background.data(), background.size());
  // A bar that moves across the picture, so that consecutive frames differ everywhere. It moves
  // with time, as a scene in front of a camera does: a frame dropped for want of a buffer does
  // not slow it down.
  const int barWidth = std::max(2, width / 16);
  const int barX = int((due * 8) % std::max(1, width - barWidth));
  for (int y = 0; y < height; ++y) std::memset(frame.data() + size_t(y) * stride + barX * 4, 0xff, size_t(barWidth) * 4);
  // The counter, most significant bit first: white blocks are ones.
  const int block = counterBlock(width);
  for (int bit = 0; bit < kCounterBits && (bit + 1) * block <= width; ++bit) {
    const uint8_t value = ((quint64(number) >> (kCounterBits - 1 - bit)) & 1) ? 0xff : 0x00;
    for (int y = 0; y < std::min(block, height); ++y) {
      uint8_t* pixel = frame.data() + size_t(y) * stride + size_t(bit) * block * 4;
      for (int x = 0; x < block; ++x, pixel += 4) pixel[0] = pixel[1] = pixel[2] = value, pixel[3] = 255;
    }
  }
}

class SyntheticStreamBackend final : public CameraStreamBackend {
 public:
  SyntheticStreamBackend(QString name, std::shared_ptr<SyntheticCamera::Control> control)
      : m_name(std::move(name)), m_control(std::move(control)) {}
  ~SyntheticStreamBackend() override { stop(); }

  bool checkAccess(PlatformError* error) override {
    if (!m_control->accessDenied) return true;
    if (error) *error = CameraDeviceErrors::fromErrno(EACCES, m_name);
    return false;
  }

  bool start(const CameraFormat& format, MediaTime frameDuration, FrameSink onFrame, ErrorSink onError,
             QSize* deliveredSize, PlatformError* error) override {
    stop();
    const int refusal = m_control->accessDenied ? EACCES : m_control->busy ? EBUSY : 0;
    if (refusal || format.width <= 0 || format.height <= 0) {
      if (error) *error = CameraDeviceErrors::fromErrno(refusal ? refusal : EINVAL, m_name);
      return false;
    }
    MediaTime duration = frameDuration;
    if (!duration.isValid() || duration.value() <= 0)
      duration = format.frameRateRanges.empty() ? MediaTime(1, 30) : format.frameRateRanges.front().minFrameDuration;
    if (!duration.isValid() || duration.value() <= 0) duration = MediaTime(1, 30);
    if (deliveredSize) *deliveredSize = QSize(format.width, format.height);
    m_stopping = false;
    m_control->failWithErrno = 0;
    ++m_control->streamsStarted;
    m_thread = std::thread([this, format, duration, onFrame = std::move(onFrame), onError = std::move(onError)] {
      run(format, duration, onFrame, onError);
    });
    return true;
  }

  void stop() override {
    if (!m_thread.joinable()) return;
    {
      std::lock_guard lock(m_mutex);
      m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
  }

 private:
  void run(const CameraFormat& format, MediaTime duration, const FrameSink& onFrame, const ErrorSink& onError) {
    PixelBufferPool pool(format.width, format.height, PixelBuffer::Format::bgra, 6);
    std::vector<uint8_t> background;
    const auto period = std::chrono::nanoseconds(int64_t(duration.seconds() * 1e9));
    auto next = std::chrono::steady_clock::now();
    qint64 number = 0;
    qint64 due = -1;
    for (;;) {
      {
        std::unique_lock lock(m_mutex);
        if (m_wake.wait_until(lock, next, [this] { return m_stopping; })) return;
      }
      // Stamped with the instant the picture was due, as a camera stamps its capture time, even
      // when this thread was late to draw it (steady_clock is CLOCK_MONOTONIC here).
      const MediaTime stamp(std::chrono::duration_cast<std::chrono::nanoseconds>(next.time_since_epoch()).count(),
                            MediaTime::kHostTimescale);
      next += period;
      ++due;
      if (const int code = m_control->failWithErrno.exchange(0)) {
        onError(CameraDeviceErrors::fromErrno(code, m_name));
        return;
      }
      if (m_control->suspended) continue;
      PixelBuffer frame = pool.create();
      if (frame.isNull()) continue;  // every buffer is still held downstream: drop, as a camera does
      if (background.empty()) drawBackground(background, format.width, format.height, frame.bytesPerRow());
      drawFrame(frame, background, number, due);
      ++number;
      onFrame(VideoSampleBuffer{frame, {SampleTiming{duration, stamp, MediaTime::invalid()}}});
    }
  }

  const QString m_name;
  std::shared_ptr<SyntheticCamera::Control> m_control;
  std::thread m_thread;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_stopping = false;
};

}  // namespace

namespace SyntheticCamera {

std::optional<CameraFormat> parseFormat(const QString& text) {
  static const QRegularExpression pattern(
      QStringLiteral("^\\s*(\\d{1,5})x(\\d{1,5})@(\\d+(?:\\.\\d+)?)(?:-(\\d+(?:\\.\\d+)?))?\\s*$"));
  const auto match = pattern.match(text);
  if (!match.hasMatch()) return std::nullopt;
  const int width = match.captured(1).toInt(), height = match.captured(2).toInt();
  const double low = match.captured(3).toDouble();
  const double high = match.captured(4).isEmpty() ? low : match.captured(4).toDouble();
  if (width <= 0 || height <= 0 || low <= 0 || high < low || high > 1000) return std::nullopt;
  return CameraFormat{width, height, 0, {CameraFrameRateRange::between(low, high)}};
}

std::optional<Description> readFile(const QString& path) {
  QFile file(path);
  if (file.size() > 64 * 1024 || !file.open(QIODevice::ReadOnly)) return std::nullopt;
  Description description;
  description.name = QFileInfo(path).completeBaseName();
  description.uniqueID = QStringLiteral("synthetic:") + description.name;
  for (const QByteArray& raw : file.readAll().split('\n')) {
    const QString line = QString::fromUtf8(raw).trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    if (line == QLatin1String("busy")) {
      description.busy = true;
    } else if (line == QLatin1String("denied")) {
      description.accessDenied = true;
    } else if (const auto format = parseFormat(line)) {
      description.formats.push_back(*format);
    }
  }
  if (description.name.isEmpty() || description.formats.empty()) return std::nullopt;
  return description;
}

std::shared_ptr<CameraDevice> make(const Description& description, std::shared_ptr<Control> control) {
  if (!control) control = std::make_shared<Control>();
  if (description.busy) control->busy = true;
  if (description.accessDenied) control->accessDenied = true;
  return std::make_shared<CameraDevice>(description.uniqueID, description.name, description.formats,
                                        std::make_unique<SyntheticStreamBackend>(description.name, control));
}

qint64 frameCounter(const PixelBuffer& frame) {
  if (frame.isNull() || frame.format() != PixelBuffer::Format::bgra) return -1;
  const int block = counterBlock(frame.width());
  if (block * kCounterBits > frame.width()) return -1;
  quint64 value = 0;
  for (int bit = 0; bit < kCounterBits; ++bit) {
    const uint8_t* pixel = frame.data() + size_t(block / 2) * frame.bytesPerRow() + (size_t(bit) * block + block / 2) * 4;
    if (pixel[0] > 200 && pixel[1] > 200 && pixel[2] > 200) value |= quint64(1) << (kCounterBits - 1 - bit);
    else if (pixel[0] > 50 || pixel[1] > 50 || pixel[2] > 50) return -1;
  }
  return qint64(value);
}

}  // namespace SyntheticCamera
