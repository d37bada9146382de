#pragma once

#include "platform/foundation/scheduler.h"

#include <QImage>
#include <QSize>
#include <functional>

// Memory for the large frames of a full-page snapshot. On Linux a fresh page costs a fault the
// first time it is written, and a frame of a few megapixels is thousands of them: on a loaded or
// virtualised machine that is a stall of a tenth of a second or more on the interface thread.
namespace WebFrameMemory {

// An image of `size` pixels in `format` whose buffer asks the kernel for huge pages, so that
// writing it the first time costs a few faults instead of one per 4 KiB. Null when the memory
// is not there. Its contents are undefined.
QImage hugePageImage(QSize size, QImage::Format format);

// Leaves `bytes` of already written memory free in the interface thread's heap, so that the
// frame buffers the web view allocates there when it grows reuse it instead of faulting fresh
// pages in while it draws. Call on the interface thread before a view grows by that much; the
// memory is written on a worker, and `ready` runs on the interface thread once it is there (at
// once for nothing to do), never inside the call.
void warmInterfaceHeap(qint64 bytes, std::function<void()> ready, Scheduler& scheduler = Scheduler::main());

// Gives the heap's free memory back to the system, on a worker: once the large frames are gone,
// the resident process keeps no more than it needs.
void releaseFreeMemory();

}  // namespace WebFrameMemory
