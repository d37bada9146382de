// The camera picture-in-picture burnt into 1080p BGRA screen frames, as the screen engine hands
// them to the compositor: the medium picture (320×180) at the default place (bottom right).
//
//   quillora_bench_pip_composite FRAMES WIDTH HEIGHT CAMERA CAMERA_WIDTH CAMERA_HEIGHT
//
// Reads raw BGRA screen frames from standard input (WIDTH × HEIGHT each, FRAMES of them) and
// cycles through the raw BGRA camera frames of the file CAMERA. Every frame goes through the
// compositor's two threads, at most four in flight, as the sinks submit them. Prints
// "pip frames N us_per_frame X": the wall time of the compositing alone (reading the next screen
// frame is outside the timing). Driven by bench/pip-composite, which times ffmpeg's scale and
// overlay on the same frames beside it.
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"
#include "platform/media/pixel_buffer.h"
#include "recording/engine/sck/pip/camera_pip_compositor_service.h"
#include "settings/store/app_settings.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QSemaphore>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

PixelBuffer benchFrame(const uint8_t* bytes, int width, int height) {
  PixelBuffer frame = PixelBuffer::make(width, height, PixelBuffer::Format::bgra);
  for (int y = 0; y < height; ++y)
    std::memcpy(frame.data() + size_t(y) * size_t(frame.bytesPerRow()), bytes + size_t(y) * size_t(width) * 4,
                size_t(width) * 4);
  return frame;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: %s FRAMES WIDTH HEIGHT CAMERA CAMERA_WIDTH CAMERA_HEIGHT\n", argv[0]);
    return 2;
  }
  QCoreApplication app(argc, argv);
  const int frames = std::atoi(argv[1]);
  const int width = std::atoi(argv[2]);
  const int height = std::atoi(argv[3]);
  const int cameraWidth = std::atoi(argv[5]);
  const int cameraHeight = std::atoi(argv[6]);
  QFile cameraFile(QString::fromLocal8Bit(argv[4]));
  if (frames <= 0 || width <= 0 || height <= 0 || cameraWidth <= 0 || cameraHeight <= 0 ||
      !cameraFile.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "bad arguments or unreadable %s\n", argv[4]);
    return 1;
  }
  const QByteArray cameraBytes = cameraFile.readAll();
  const size_t cameraFrameBytes = size_t(cameraWidth) * size_t(cameraHeight) * 4;
  std::vector<PixelBuffer> cameraFrames;
  for (size_t offset = 0; offset + cameraFrameBytes <= size_t(cameraBytes.size()); offset += cameraFrameBytes)
    cameraFrames.push_back(benchFrame(reinterpret_cast<const uint8_t*>(cameraBytes.constData()) + offset, cameraWidth,
                                      cameraHeight));
  if (cameraFrames.empty()) {
    std::fprintf(stderr, "no whole camera frame in %s\n", argv[4]);
    return 1;
  }

  auto defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  AppSettings settings(*defaults, center, Scheduler::main());
  settings.setRecordingEngine(QStringLiteral("sc"));
  settings.setCameraEnabled(true);
  settings.setCameraSizePreset(QStringLiteral("medium"));
  settings.setCameraPiPNormalizedX(0.95);
  settings.setCameraPiPNormalizedY(0.05);
  settings.setCameraMirrorEnabled(false);
  CameraPiPCompositorService compositor(settings, center);

  const size_t frameBytes = size_t(width) * size_t(height) * 4;
  std::vector<uint8_t> raw(frameBytes);
  QSemaphore inFlight(4);
  std::chrono::nanoseconds spent{0};
  int done = 0;
  for (int i = 0; i < frames; ++i) {
    if (std::fread(raw.data(), 1, frameBytes, stdin) != frameBytes) break;
    const PixelBuffer screen = benchFrame(raw.data(), width, height);
    const auto start = std::chrono::steady_clock::now();
    inFlight.acquire();
    compositor.compositeAsync(screen, cameraFrames[size_t(i) % cameraFrames.size()], width, height,
                              [&inFlight](std::optional<PixelBuffer>) { inFlight.release(); });
    spent += std::chrono::steady_clock::now() - start;
    ++done;
  }
  const auto start = std::chrono::steady_clock::now();
  compositor.waitForIdle();
  spent += std::chrono::steady_clock::now() - start;
  if (done == 0) {
    std::fprintf(stderr, "no whole screen frame on standard input\n");
    return 1;
  }
  std::printf("pip frames %d us_per_frame %.1f\n", done, double(spent.count()) / 1000.0 / done);
  return 0;
}
