// What the screen recording's H.264 encoder alone spends on a recording's frames: the recorder's
// own encoder with the recorder's own settings, fed pictures already in memory (no capture, no
// colour conversion, no file), so that bench/record-screen can read the recorder's cost against it.
//
//   quillora_bench_x264_floor --frames FILE.yuv --count N [--fps 60] [--bits-per-pixel 3] [--unpaced]
//                             [--repeat K | --plan FILE] [--written-repeats]
//
// FILE.yuv holds 1920x1080 I420 pictures one after the other (bench/record-screen grabs them off
// the moving pattern first); they are handed to the encoder in turn, round and round, N in all,
// each at its frame's time (as a live recording gives them) unless --unpaced; with --repeat K each
// picture is handed K times in a row (a still screen's ticks repeat the picture before them: what
// such a repeat costs the encoder); --plan FILE gives the frames one by one instead, a line each,
// "n TIME" (the next picture) or "r TIME" (the one before again), TIME in 1/600 s: a movie's own
// run of distinct frames and repeats at its own times, so that the floor encodes what that
// recording had to, as its encoder was given it; N is the plan's length; --written-repeats
// hands a picture's repeats as the recorder does, the same frame again, which the recorder writes
// itself where it can (without it each repeat is a frame of its own the encoder encodes, as a
// recorder that hands its encoder every tick makes it). The packets go to
// FFmpeg's null muxer. Prints one JSON object: frames, packets, the CPU seconds of the encoding
// (reading the pictures in is left out) and the peak resident size.

#include "platform/media/movie_encoders.h"
#include "recording/engine/primitives/mc_writer_bundle.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace {

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

int64_t monotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = nullptr;
  long long count = 0;
  int fps = 60;
  int bitsPerPixel = 3;
  bool paced = true;
  long long repeat = 1;
  bool writtenRepeats = false;
  const char* planPath = nullptr;
  for (int i = 1; i < argc; ++i) {
    const bool more = i + 1 < argc;
    if (!std::strcmp(argv[i], "--frames") && more) path = argv[++i];
    else if (!std::strcmp(argv[i], "--count") && more) count = std::atoll(argv[++i]);
    else if (!std::strcmp(argv[i], "--fps") && more) fps = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--bits-per-pixel") && more) bitsPerPixel = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--unpaced")) paced = false;
    else if (!std::strcmp(argv[i], "--repeat") && more) repeat = std::max(1LL, std::atoll(argv[++i]));
    else if (!std::strcmp(argv[i], "--plan") && more) planPath = argv[++i];
    else if (!std::strcmp(argv[i], "--written-repeats")) writtenRepeats = true;
    else {
      std::fprintf(stderr, "x264-floor: unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  struct Planned {
    bool fresh;
    int64_t pts600;
  };
  std::vector<Planned> plan;
  if (planPath) {
    FILE* in = std::fopen(planPath, "r");
    if (!in) {
      std::fprintf(stderr, "x264-floor: cannot read %s: %s\n", planPath, std::strerror(errno));
      return 1;
    }
    char letter = 0;
    long long pts = 0;
    while (std::fscanf(in, " %c %lld", &letter, &pts) == 2) {
      if (letter != 'n' && letter != 'r') break;
      plan.push_back({letter == 'n', int64_t(pts)});
    }
    const bool whole = std::feof(in);
    std::fclose(in);
    if (!whole || plan.empty()) {
      std::fprintf(stderr, "x264-floor: %s is not a plan of \"n|r TIME\" lines\n", planPath);
      return 2;
    }
    // The first frame is a picture whatever the plan says: there is none before it to repeat. The
    // times count from it.
    plan[0].fresh = true;
    const int64_t first = plan[0].pts600;
    for (auto& planned : plan) planned.pts600 -= first;
    count = static_cast<long long>(plan.size());
  }
  constexpr int width = 1920, height = 1080;
  constexpr size_t lumaSize = size_t(width) * height, frameSize = lumaSize * 3 / 2;
  if (!path || count <= 0 || fps <= 0) {
    std::fprintf(stderr, "x264-floor: --frames FILE and --count N (or a --plan) are required\n");
    return 2;
  }
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0 || size_t(info.st_size) < frameSize) {
    std::fprintf(stderr, "x264-floor: cannot read %s: %s\n", path, std::strerror(errno));
    return 1;
  }
  const size_t pictures = size_t(info.st_size) / frameSize;
  auto* data = static_cast<uint8_t*>(mmap(nullptr, pictures * frameSize, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0));
  ::close(fd);
  if (data == MAP_FAILED) {
    std::fprintf(stderr, "x264-floor: cannot map %s\n", path);
    return 1;
  }
  volatile uint8_t touched = 0;  // every page is in memory before the clock starts
  for (size_t at = 0; at < pictures * frameSize; at += 4096) touched = touched + data[at];

  // Repeats are written only into a stream whose parameter sets are known up front, as a movie's
  // are: those runs mux into a fragmented movie thrown away, the others into the null muxer.
  AVFormatContext* format = nullptr;
  if (avformat_alloc_output_context2(&format, nullptr, writtenRepeats ? "mp4" : "null", nullptr) < 0 || !format ||
      (writtenRepeats && avio_open(&format->pb, "/dev/null", AVIO_FLAG_WRITE) < 0)) {
    std::fprintf(stderr, "x264-floor: no muxer\n");
    return 1;
  }
  AVDictionary* muxOptions = nullptr;
  if (writtenRepeats) av_dict_set(&muxOptions, "movflags", "+frag_keyframe+empty_moov+default_base_moof", 0);
  MovieVideoEncoder encoder;
  QString error;
  if (!encoder.open(format, mcVideoSettings(VideoCodec::h264, width, height, fps, bitsPerPixel, std::nullopt), &error) ||
      avformat_write_header(format, &muxOptions) < 0) {
    std::fprintf(stderr, "x264-floor: %s\n", qPrintable(error));
    return 1;
  }
  AVFrame* frame = av_frame_alloc();
  frame->format = AV_PIX_FMT_YUV420P;
  frame->width = width;
  frame->height = height;
  frame->linesize[0] = width;
  frame->linesize[1] = frame->linesize[2] = width / 2;

  const double cpuBefore = cpuSeconds();
  const int64_t start = monotonicNs();
  bool ok = true;
  std::shared_ptr<AVFrame> handed;
  long long shown = -1;  // the picture handed last
  long long newPictures = 0;
  for (long long i = 0; i < count && ok; ++i) {
    const int64_t pts600 = plan.empty() ? i * 600 / fps : plan[size_t(i)].pts600;
    if (paced) {
      const int64_t due = start + (plan.empty() ? i * 1'000'000'000 / fps : pts600 * 1'000'000'000 / 600);
      timespec at{time_t(due / 1'000'000'000), long(due % 1'000'000'000)};
      while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
      }
    }
    const bool fresh = plan.empty() ? i % repeat == 0 : plan[size_t(i)].fresh;
    if (fresh) {
      ++shown;
      ++newPictures;
    }
    uint8_t* picture = data + size_t(shown % (long long)pictures) * frameSize;
    frame->data[0] = picture;
    frame->data[1] = picture + lumaSize;
    frame->data[2] = picture + lumaSize + lumaSize / 4;
    // A hand-over of its own each time: the encoder takes the same frame handed again for a
    // repeat it need not encode, and the floor is x264's cost on every picture, repeats included.
    if (!writtenRepeats || fresh) {
      // A frame of its own (the encoder knows a repeat by the frame), over the same planes.
      AVFrame* own = av_frame_alloc();
      own->format = frame->format;
      own->width = width;
      own->height = height;
      for (int p = 0; p < 3; ++p) {
        own->data[p] = frame->data[p];
        own->linesize[p] = frame->linesize[p];
      }
      handed = std::shared_ptr<AVFrame>(own, [](AVFrame* f) { av_frame_free(&f); });
    }
    ok = encoder.encodeConverted(handed, pts600);
  }
  ok = ok && encoder.flush();
  const double cpu = cpuSeconds() - cpuBefore;
  const double wall = double(monotonicNs() - start) / 1e9;
  av_write_trailer(format);
  av_dict_free(&muxOptions);
  if (writtenRepeats) avio_closep(&format->pb);
  av_frame_free(&frame);
  if (!ok) {
    std::fprintf(stderr, "x264-floor: %s\n", qPrintable(encoder.lastError()));
    return 1;
  }
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  std::printf("{\"frames\": %lld, \"newPictures\": %lld, \"pictures\": %zu, \"packets\": %lld, "
              "\"cpuSeconds\": %.3f, \"wallSeconds\": %.3f, "
              "\"peakRssKiB\": %ld, \"paced\": %s, \"repeat\": %lld, \"writtenRepeats\": %s}\n",
              count, newPictures, pictures, static_cast<long long>(encoder.packetsWritten()), cpu, wall, u.ru_maxrss,
              paced ? "true" : "false", repeat, writtenRepeats ? "true" : "false");
  return 0;
}
