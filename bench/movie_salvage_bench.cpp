// Scans each movie named on the command line as start-up recovery does and prints the wall time
// and the peak resident memory it took (bench/movie-salvage runs it on the damaged samples).

#include "platform/media/fragmented_movie_salvage.h"

#include <QString>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s movie.mp4\n", argv[0]);
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const FragmentedMovieSalvage::Layout layout = FragmentedMovieSalvage::scanFile(QString::fromLocal8Bit(argv[1]));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  std::printf("%s: %lld bytes, scanned in %.3f s, peak RSS %.1f MiB, samples known %d, kept %lld samples\n", argv[1],
              static_cast<long long>(layout.fileSize), seconds, double(usage.ru_maxrss) / 1024.0,
              int(layout.samplesKnown), static_cast<long long>(layout.keptSamples));
  return 0;
}
