// appcore-audio-chain: runs a generated tone through the application-audio sample processor
// (conversion to the expected rate, or normalising, compression and limiting at that rate) the
// way a recording feeds it, and writes what reaches the writer's feeder to a WAV file. Tests and
// the benchmark drive it; it is not installed.
//
//   appcore-audio-chain [--output FILE.wav] [--rate 44100] [--expected-rate 48000] [--seconds 2]
//                       [--frames 1024] [--tone 1000] [--left-only] [--tremolo]
//
// Prints "in=<frames> out=<frames> outRate=<rate>" on standard output.
#include "platform/foundation/scheduler.h"
#include "recording/appcore/app_core_app_audio_sample_processor.h"
#include "recording/engine/primitives/mc_audio_feeder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <cmath>
#include <cstdio>

namespace {

// Streams appended buffers into a 32-bit float WAV file (header completed at the end).
class WavFileInput : public MCAudioFeeder::Input {
 public:
  explicit WavFileInput(const QString& path) {
    if (path.isEmpty()) return;
    m_file.setFileName(path);
    if (m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) m_file.write(QByteArray(44, '\0'));
  }
  bool isReadyForMoreMediaData() const override { return true; }
  bool append(const AudioSampleBuffer& buffer) override {
    if (!m_rate) {
      m_rate = int(std::lround(buffer.sampleRate()));
      m_channels = buffer.channels();
    }
    if (int(std::lround(buffer.sampleRate())) != m_rate) m_mixedRates = true;
    m_frames += buffer.frameCount();
    if (m_file.isOpen()) {
      const auto& s = buffer.samples();
      m_file.write(reinterpret_cast<const char*>(s.data()), qint64(s.size() * sizeof(float)));
    }
    return true;
  }
  void requestMediaDataWhenReady(SerialQueue*, std::function<void()>) override {}

  void close() {
    if (!m_file.isOpen()) return;
    const quint32 dataBytes = quint32(m_file.size() - 44);
    auto le32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
    auto le16 = [](quint16 v) { return QByteArray(reinterpret_cast<const char*>(&v), 2); };
    QByteArray header = "RIFF" + le32(36 + dataBytes) + "WAVEfmt " + le32(16) + le16(3) + le16(quint16(m_channels)) +
                        le32(quint32(m_rate)) + le32(quint32(m_rate * m_channels * 4)) + le16(quint16(m_channels * 4)) +
                        le16(32) + "data" + le32(dataBytes);
    m_file.seek(0);
    m_file.write(header);
    m_file.close();
  }
  int64_t frames() const { return m_frames; }
  int rate() const { return m_rate; }
  bool mixedRates() const { return m_mixedRates; }

 private:
  QFile m_file;
  int m_rate = 0;
  int m_channels = 2;
  int64_t m_frames = 0;
  bool m_mixedRates = false;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addOption({QStringLiteral("output"), QStringLiteral("WAV file to write (none: discard)."), QStringLiteral("file")});
  parser.addOption({QStringLiteral("rate"), QStringLiteral("Input rate."), QStringLiteral("hz"), QStringLiteral("44100")});
  parser.addOption({QStringLiteral("expected-rate"), QStringLiteral("The writer's rate."), QStringLiteral("hz"),
                    QStringLiteral("48000")});
  parser.addOption({QStringLiteral("seconds"), QStringLiteral("Length."), QStringLiteral("s"), QStringLiteral("2")});
  parser.addOption({QStringLiteral("frames"), QStringLiteral("Frames a buffer."), QStringLiteral("n"), QStringLiteral("1024")});
  parser.addOption({QStringLiteral("tone"), QStringLiteral("Tone frequency."), QStringLiteral("hz"), QStringLiteral("1000")});
  parser.addOption({QStringLiteral("left-only"), QStringLiteral("Silence on the right channel.")});
  parser.addOption({QStringLiteral("tremolo"), QStringLiteral("Vary the level (0.05 to 0.9, 0.5 Hz).")});
  parser.process(app);
  const double rate = parser.value(QStringLiteral("rate")).toDouble();
  const int frames = parser.value(QStringLiteral("frames")).toInt();
  const double tone = parser.value(QStringLiteral("tone")).toDouble();
  const bool leftOnly = parser.isSet(QStringLiteral("left-only"));
  const bool tremolo = parser.isSet(QStringLiteral("tremolo"));
  const int64_t total = int64_t(parser.value(QStringLiteral("seconds")).toDouble() * rate + 0.5);
  if (rate <= 0 || frames <= 0 || total <= 0) {
    std::fprintf(stderr, "appcore-audio-chain: rate, frames and seconds must be positive\n");
    return 2;
  }

  SerialQueue audioQ(QStringLiteral("mc.appcore.audio"));
  auto input = std::make_shared<WavFileInput>(parser.value(QStringLiteral("output")));
  auto feeder = MCAudioFeeder::make(input, &audioQ);
  MobilityCoreOptions options;
  options.enableSystemAudioCapture = true;
  options.audioSampleRate = parser.value(QStringLiteral("expected-rate")).toDouble();
  AppCoreAppAudioSampleProcessor processor(feeder, options, QStringLiteral("AppCoreAudio(app)"));

  const MediaTime anchor = MediaTime::hostNow();
  for (int64_t done = 0; done < total; done += frames) {
    const int n = int(std::min<int64_t>(frames, total - done));
    std::vector<float> samples(size_t(n) * 2);
    for (int k = 0; k < n; ++k) {
      const double t = double(done + k) / rate;
      double level = 0.5;
      if (tremolo) level = 0.05 + 0.85 * (0.5 + 0.5 * std::sin(2 * M_PI * 0.5 * t));
      const float v = float(level * std::sin(2 * M_PI * tone * t));
      samples[size_t(2 * k)] = v;
      samples[size_t(2 * k + 1)] = leftOnly ? 0.0f : v;
    }
    const AudioSampleBuffer buffer(std::move(samples), 2, rate,
                                   anchor + MediaTime(done, int32_t(std::lround(rate))));
    audioQ.sync([&] {
      processor.process(buffer, anchor);
      feeder->drainPending();
    });
  }
  audioQ.sync([&] {
    processor.finish();
    feeder->drainPending();
  });
  audioQ.sync([&] { feeder->drainPending(); });
  input->close();
  std::printf("in=%lld out=%lld outRate=%d\n", static_cast<long long>(total), static_cast<long long>(input->frames()),
              input->rate());
  return 0;
}
