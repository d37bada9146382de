#include "web/capture/fullpage/stitch/web_capture_stitch_hash.h"

#include <QHashFunctions>
#include <QRandomGenerator>

namespace WebCaptureStitchHash {

qint64 of(const void* bytes, size_t length) {
  static const size_t key = size_t(QRandomGenerator::system()->generate64());
  return qint64(qHashBits(bytes, length, key));
}

}  // namespace WebCaptureStitchHash
