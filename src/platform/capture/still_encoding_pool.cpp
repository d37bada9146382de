#include "platform/capture/still_encoding_pool.h"

#include "platform/toolkit_free/png_strip_writer.h"

#include <QThreadPool>

#include <algorithm>

namespace StillEncodingPool {

QThreadPool& instance() {
  static QThreadPool* pool = [] {
    auto* created = new QThreadPool;
    created->setMaxThreadCount(std::max(1, PngStripWriter::usableCpus() - 1));
    created->setExpiryTimeout(10000);
    return created;
  }();
  return *pool;
}

}  // namespace StillEncodingPool
