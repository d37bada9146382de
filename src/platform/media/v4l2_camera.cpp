#include "platform/media/v4l2_camera.h"

#include "platform/foundation/log.h"
#include "platform/media/camera_frame_converter.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <linux/videodev2.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <numeric>
#include <thread>

namespace {

int v4l2Ioctl(int fd, unsigned long request, void* argument) {
  int result;
  do {
    result = ioctl(fd, request, argument);
  } while (result == -1 && errno == EINTR);
  return result;
}

QString cString(const __u8* text, size_t size) {
  return QString::fromUtf8(reinterpret_cast<const char*>(text), int(strnlen(reinterpret_cast<const char*>(text), size)));
}

MediaTime intervalDuration(const v4l2_fract& interval) {
  if (interval.numerator == 0 || interval.denominator == 0) return MediaTime::invalid();
  return MediaTime(interval.numerator, int32_t(interval.denominator));
}

std::vector<CameraFrameRateRange> v4l2Rates(int fd, uint32_t pixelFormat, int width, int height) {
  std::vector<CameraFrameRateRange> ranges;
  v4l2_frmivalenum interval{};
  interval.pixel_format = pixelFormat;
  interval.width = uint32_t(width);
  interval.height = uint32_t(height);
  for (interval.index = 0; v4l2Ioctl(fd, VIDIOC_ENUM_FRAMEINTERVALS, &interval) == 0; ++interval.index) {
    if (interval.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
      const MediaTime duration = intervalDuration(interval.discrete);
      if (duration.isValid()) ranges.push_back(CameraFrameRateRange::fixed(duration));
    } else {
      const MediaTime shortest = intervalDuration(interval.stepwise.min);
      const MediaTime longest = intervalDuration(interval.stepwise.max);
      if (shortest.isValid() && longest.isValid())
        ranges.push_back(CameraFrameRateRange{1.0 / longest.seconds(), 1.0 / shortest.seconds(), shortest, longest});
      break;
    }
  }
  return ranges;
}

std::vector<std::pair<int, int>> v4l2Sizes(int fd, uint32_t pixelFormat) {
  std::vector<std::pair<int, int>> sizes;
  v4l2_frmsizeenum size{};
  size.pixel_format = pixelFormat;
  for (size.index = 0; v4l2Ioctl(fd, VIDIOC_ENUM_FRAMESIZES, &size) == 0; ++size.index) {
    if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
      sizes.emplace_back(int(size.discrete.width), int(size.discrete.height));
      continue;
    }
    // A continuous or stepwise range: the common sizes it can take, then its largest.
    const auto& s = size.stepwise;
    for (auto [w, h] : {std::pair{640, 480}, std::pair{1280, 720}, std::pair{1920, 1080}}) {
      const bool inside = uint32_t(w) >= s.min_width && uint32_t(w) <= s.max_width && uint32_t(h) >= s.min_height &&
                          uint32_t(h) <= s.max_height;
      const bool onStep = (s.step_width == 0 || (uint32_t(w) - s.min_width) % s.step_width == 0) &&
                          (s.step_height == 0 || (uint32_t(h) - s.min_height) % s.step_height == 0);
      if (inside && onStep) sizes.emplace_back(w, h);
    }
    if (std::find(sizes.begin(), sizes.end(), std::pair{int(s.max_width), int(s.max_height)}) == sizes.end())
      sizes.emplace_back(int(s.max_width), int(s.max_height));
    break;
  }
  return sizes;
}

std::vector<CameraFormat> v4l2Formats(int fd) {
  std::vector<CameraFormat> formats;
  v4l2_fmtdesc description{};
  description.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  for (description.index = 0; v4l2Ioctl(fd, VIDIOC_ENUM_FMT, &description) == 0; ++description.index) {
    if (!CameraFrameConverter::canConvert(description.pixelformat)) continue;
    for (auto [width, height] : v4l2Sizes(fd, description.pixelformat))
      formats.push_back(CameraFormat{width, height, description.pixelformat,
                                     v4l2Rates(fd, description.pixelformat, width, height)});
  }
  return formats;
}

QString byIdName(const QString& folder, const QString& node) {
  const QString target = QFileInfo(node).canonicalFilePath();
  const QDir byId(folder + QStringLiteral("/v4l/by-id"));
  for (const QFileInfo& entry : byId.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
    if (!target.isEmpty() && entry.canonicalFilePath() == target) return entry.fileName();
  return {};
}

class V4L2StreamBackend final : public CameraStreamBackend {
 public:
  V4L2StreamBackend(QString path, QString name) : m_path(std::move(path)), m_name(std::move(name)) {}
  ~V4L2StreamBackend() override { stop(); }

  bool checkAccess(PlatformError* error) override {
    const int fd = ::open(m_path.toLocal8Bit().constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      if (error) *error = CameraDeviceErrors::fromErrno(errno, m_name);
      return false;
    }
    ::close(fd);
    return true;
  }

  bool start(const CameraFormat& format, MediaTime frameDuration, FrameSink onFrame, ErrorSink onError,
             QSize* deliveredSize, PlatformError* error) override {
    stop();
    auto failWith = [&](int code) {
      if (error) *error = CameraDeviceErrors::fromErrno(code, m_name);
      closeAll();
      return false;
    };
    m_fd = ::open(m_path.toLocal8Bit().constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) return failWith(errno);

    v4l2_format asked{};
    asked.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    asked.fmt.pix.width = uint32_t(format.width);
    asked.fmt.pix.height = uint32_t(format.height);
    asked.fmt.pix.pixelformat = format.pixelFormat;
    asked.fmt.pix.field = V4L2_FIELD_ANY;
    if (v4l2Ioctl(m_fd, VIDIOC_S_FMT, &asked) != 0) return failWith(errno);
    // The driver may answer with another size (or encoding): believe the answer, not the request.
    if (asked.fmt.pix.pixelformat != format.pixelFormat || !CameraFrameConverter::canConvert(asked.fmt.pix.pixelformat))
      return failWith(EINVAL);
    m_pixelFormat = asked.fmt.pix.pixelformat;
    m_width = int(asked.fmt.pix.width);
    m_height = int(asked.fmt.pix.height);
    m_bytesPerLine = int(asked.fmt.pix.bytesperline);
    if (m_width != format.width || m_height != format.height)
      qlog(QStringLiteral("⚠️ CameraDevice: %1 negotiated %2x%3 for the asked %4x%5")
               .arg(m_name)
               .arg(m_width)
               .arg(m_height)
               .arg(format.width)
               .arg(format.height));

    m_frameDuration = frameDuration;
    if (frameDuration.isValid() && frameDuration.value() > 0) {
      v4l2_streamparm parameters{};
      parameters.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      const int64_t divisor = std::gcd(frameDuration.value(), int64_t(frameDuration.timescale()));
      parameters.parm.capture.timeperframe.numerator = uint32_t(frameDuration.value() / divisor);
      parameters.parm.capture.timeperframe.denominator = uint32_t(frameDuration.timescale() / divisor);
      if (v4l2Ioctl(m_fd, VIDIOC_S_PARM, &parameters) == 0) {
        const MediaTime agreed = intervalDuration(parameters.parm.capture.timeperframe);
        if (agreed.isValid()) m_frameDuration = agreed;
      }
    }

    v4l2_requestbuffers request{};
    request.count = 4;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    if (v4l2Ioctl(m_fd, VIDIOC_REQBUFS, &request) != 0 || request.count < 2) return failWith(errno ? errno : ENOMEM);
    for (uint32_t i = 0; i < request.count; ++i) {
      v4l2_buffer buffer{};
      buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      buffer.memory = V4L2_MEMORY_MMAP;
      buffer.index = i;
      if (v4l2Ioctl(m_fd, VIDIOC_QUERYBUF, &buffer) != 0) return failWith(errno);
      void* mapped = mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, buffer.m.offset);
      if (mapped == MAP_FAILED) return failWith(errno);
      m_buffers.push_back({mapped, buffer.length});
      if (v4l2Ioctl(m_fd, VIDIOC_QBUF, &buffer) != 0) return failWith(errno);
    }
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (v4l2Ioctl(m_fd, VIDIOC_STREAMON, &type) != 0) return failWith(errno);
    m_streamOn = true;
    m_stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_stopFd < 0) return failWith(errno);
    if (deliveredSize) *deliveredSize = QSize(m_width, m_height);
    m_pool = std::make_unique<PixelBufferPool>(m_width, m_height, PixelBuffer::Format::bgra, 6);
    m_reader = std::thread([this, onFrame = std::move(onFrame), onError = std::move(onError)] { read(onFrame, onError); });
    return true;
  }

  void stop() override {
    if (m_reader.joinable()) {
      const uint64_t one = 1;
      [[maybe_unused]] const ssize_t written = ::write(m_stopFd, &one, sizeof one);
      m_reader.join();
    }
    closeAll();
  }

 private:
  struct Mapped {
    void* start;
    size_t length;
  };

  void read(const FrameSink& onFrame, const ErrorSink& onError) {
    CameraFrameConverter converter;
    pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_stopFd, POLLIN, 0}};
    for (;;) {
      const int ready = poll(fds, 2, 1000);
      if (ready < 0 && errno == EINTR) continue;
      if (fds[1].revents & POLLIN) return;
      if (ready == 0) continue;
      if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL) && !(fds[0].revents & POLLIN)) {
        onError(CameraDeviceErrors::fromErrno(ENODEV, m_name));
        return;
      }
      v4l2_buffer buffer{};
      buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      buffer.memory = V4L2_MEMORY_MMAP;
      if (v4l2Ioctl(m_fd, VIDIOC_DQBUF, &buffer) != 0) {
        if (errno == EAGAIN) continue;
        onError(CameraDeviceErrors::fromErrno(errno, m_name));
        return;
      }
      const MediaTime stamp = (buffer.flags & V4L2_BUF_FLAG_TIMESTAMP_MASK) == V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC
                                  ? MediaTime(int64_t(buffer.timestamp.tv_sec) * 1000000000LL +
                                                  int64_t(buffer.timestamp.tv_usec) * 1000LL,
                                              MediaTime::kHostTimescale)
                                  : MediaTime::hostNow();
      if (!(buffer.flags & V4L2_BUF_FLAG_ERROR) && buffer.index < m_buffers.size()) {
        PixelBuffer pixels = m_pool->create();  // none free: the consumers are behind; drop this one
        if (!pixels.isNull() &&
            converter.convert(m_pixelFormat, static_cast<const uint8_t*>(m_buffers[buffer.index].start),
                              buffer.bytesused, m_width, m_height, m_bytesPerLine, pixels))
          onFrame(VideoSampleBuffer{pixels, {SampleTiming{m_frameDuration, stamp, MediaTime::invalid()}}});
      }
      if (v4l2Ioctl(m_fd, VIDIOC_QBUF, &buffer) != 0) {
        onError(CameraDeviceErrors::fromErrno(errno, m_name));
        return;
      }
    }
  }

  void closeAll() {
    if (m_fd >= 0 && m_streamOn) {
      int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      v4l2Ioctl(m_fd, VIDIOC_STREAMOFF, &type);
    }
    m_streamOn = false;
    for (const Mapped& mapped : m_buffers) munmap(mapped.start, mapped.length);
    m_buffers.clear();
    if (m_fd >= 0) {
      v4l2_requestbuffers release{};
      release.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      release.memory = V4L2_MEMORY_MMAP;
      v4l2Ioctl(m_fd, VIDIOC_REQBUFS, &release);
      ::close(m_fd);
    }
    m_fd = -1;
    if (m_stopFd >= 0) ::close(m_stopFd);
    m_stopFd = -1;
    m_pool.reset();
  }

  const QString m_path;
  const QString m_name;
  int m_fd = -1;
  int m_stopFd = -1;
  bool m_streamOn = false;
  uint32_t m_pixelFormat = 0;
  int m_width = 0;
  int m_height = 0;
  int m_bytesPerLine = 0;
  MediaTime m_frameDuration;
  std::vector<Mapped> m_buffers;
  std::unique_ptr<PixelBufferPool> m_pool;
  std::thread m_reader;
};

}  // namespace

namespace V4L2Camera {

std::vector<Discovered> discover(const QString& folder) {
  static const QRegularExpression nodeName(QStringLiteral("^video(\\d+)$"));
  std::vector<std::pair<int, QString>> nodes;
  const QDir dir(folder);
  for (const QString& entry : dir.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
    const auto match = nodeName.match(entry);
    if (match.hasMatch()) nodes.emplace_back(match.captured(1).toInt(), dir.filePath(entry));
  }
  std::sort(nodes.begin(), nodes.end());

  std::vector<Discovered> found;
  for (const auto& [number, path] : nodes) {
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      if (errno == EACCES || errno == EPERM) {
        const QString id = byIdName(folder, path);
        found.push_back(Discovered{id.isEmpty() ? path : id, QStringLiteral("Camera %1").arg(number), path, {}, true});
      }
      continue;
    }
    v4l2_capability capability{};
    const bool isV4L2 = v4l2Ioctl(fd, VIDIOC_QUERYCAP, &capability) == 0;
    const uint32_t caps = (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps
                                                                            : capability.capabilities;
    if (isV4L2 && (caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & V4L2_CAP_STREAMING)) {
      Discovered camera;
      camera.path = path;
      camera.name = cString(capability.card, sizeof capability.card);
      camera.uniqueID = byIdName(folder, path);
      if (camera.uniqueID.isEmpty())
        camera.uniqueID = cString(capability.bus_info, sizeof capability.bus_info) + QLatin1Char(':') + camera.name;
      camera.formats = v4l2Formats(fd);
      found.push_back(std::move(camera));
    }
    ::close(fd);
  }
  return found;
}

std::unique_ptr<CameraStreamBackend> makeBackend(const QString& path, const QString& name) {
  return std::make_unique<V4L2StreamBackend>(path, name);
}

}  // namespace V4L2Camera
