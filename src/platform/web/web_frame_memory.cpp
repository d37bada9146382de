#include "platform/web/web_frame_memory.h"

#include <QThreadPool>

#include <malloc.h>
#include <sys/mman.h>

#include <cstdlib>
#include <cstring>

namespace WebFrameMemory {
namespace {

constexpr size_t kHugePage = size_t(2) << 20;
// The heap keeps no more than this free for the view: a larger growth simply faults as before.
constexpr qint64 kMostWarmBytes = qint64(32) << 20;

void adviseHugePages(void* start, size_t bytes) {
  // Only the whole huge pages inside the block can be advised.
  const auto first = (reinterpret_cast<uintptr_t>(start) + kHugePage - 1) & ~(kHugePage - 1);
  const auto end = (reinterpret_cast<uintptr_t>(start) + bytes) & ~(kHugePage - 1);
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

}  // namespace

QImage hugePageImage(QSize size, QImage::Format format) {
  if (size.isEmpty() || format == QImage::Format_Invalid) return QImage();
  const int depth = QImage::toPixelFormat(format).bitsPerPixel();
  if (depth != 32) return QImage(size, format);
  const qsizetype bytesPerLine = qsizetype(size.width()) * 4;
  const size_t bytes = size_t(bytesPerLine) * size_t(size.height());
  const size_t rounded = (bytes + kHugePage - 1) & ~(kHugePage - 1);
  void* buffer = std::aligned_alloc(kHugePage, rounded);
  if (!buffer) return QImage();
  madvise(buffer, rounded, MADV_HUGEPAGE);
  QImage image(static_cast<uchar*>(buffer), size.width(), size.height(), bytesPerLine, format,
               [](void* data) { std::free(data); }, buffer);
  if (image.isNull()) std::free(buffer);
  return image;
}

void warmInterfaceHeap(qint64 bytes, std::function<void()> ready, Scheduler& scheduler) {
  if (bytes <= 0 || bytes > kMostWarmBytes) {
    scheduler.async(std::move(ready));
    return;
  }
  // A block this large is first mapped on its own and given back on free; that raises the heap's
  // threshold for such blocks, so the second one comes from the heap. Written once (by a worker,
  // in huge pages where the kernel has them) and freed here, it stays in this thread's heap for
  // the frames that follow. Written in a way no compiler drops, or the blocks could be optimised
  // away.
  void* probe = std::malloc(size_t(bytes));
  if (!probe) {
    scheduler.async(std::move(ready));
    return;
  }
  explicit_bzero(probe, 1);
  std::free(probe);
  void* block = std::malloc(size_t(bytes));
  if (!block) {
    scheduler.async(std::move(ready));
    return;
  }
  adviseHugePages(block, size_t(bytes));
  QThreadPool::globalInstance()->start([block, bytes, ready = std::move(ready), &scheduler]() mutable {
    explicit_bzero(block, size_t(bytes));
    scheduler.async([block, ready = std::move(ready)] {
      std::free(block);
      ready();
    });
  });
}

void releaseFreeMemory() {
  QThreadPool::globalInstance()->start([] { malloc_trim(0); });
}

}  // namespace WebFrameMemory
