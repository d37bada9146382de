#pragma once

#include "platform/media/media_time.h"

#include <QMutex>
#include <cstdint>
#include <memory>
#include <vector>

// One video frame's pixels. Copies share the pixels (they are never written once handed on);
// a buffer from a pool returns its memory to the pool when the last copy goes.
class PixelBuffer {
 public:
  enum class Format { bgra, nv12 };

  PixelBuffer() = default;
  // A fresh, unpooled buffer (rows padded to 64 bytes).
  static PixelBuffer make(int width, int height, Format format);
  // BGRA pixels in memory someone else owns (a capture's shared-memory segment): `owner` keeps
  // that memory alive for as long as any copy of the buffer exists. Null for unusable sizes.
  static PixelBuffer wrapBGRA(uint8_t* pixels, int width, int height, int bytesPerRow, std::shared_ptr<void> owner);

  bool isNull() const { return !m_storage; }
  int width() const { return m_width; }
  int height() const { return m_height; }
  Format format() const { return m_format; }
  int planeCount() const { return m_format == Format::bgra ? 1 : 2; }
  uint8_t* data(int plane = 0) const;
  int bytesPerRow(int plane = 0) const;
  // Names this buffer as it was handed out, shared by its copies: equal ids are the same
  // pixels, and a pooled buffer handed out again holds a new picture under a new id. 0 when
  // null. A recording that repeats a picture on a tick with nothing new converts it only once.
  uint64_t pictureId() const { return m_storage ? m_issue : 0; }

 private:
  friend class PixelBufferPool;
  struct Storage {
    std::vector<uint8_t> bytes;
    uint8_t* external = nullptr;  // wrapped memory, kept alive by `owner`
    std::shared_ptr<void> owner;
    uint8_t* base() { return external ? external : bytes.data(); }
  };
  std::shared_ptr<Storage> m_storage;
  int m_width = 0;
  int m_height = 0;
  Format m_format = Format::bgra;
  int m_stride[2] = {0, 0};
  size_t m_offset[2] = {0, 0};
  uint64_t m_issue = 0;  // unique to each handing out of a buffer, shared by its copies

  static uint64_t nextIssue();
  static void layout(PixelBuffer& buffer, int width, int height, Format format);
};

// Hands out buffers of one size and format, reusing those no longer referenced elsewhere.
class PixelBufferPool {
 public:
  PixelBufferPool(int width, int height, PixelBuffer::Format format, int maxBuffers = 8);
  int width() const { return m_width; }
  int height() const { return m_height; }
  PixelBuffer::Format format() const { return m_format; }
  // A buffer whose memory nobody else holds; a new one while fewer than maxBuffers exist, else a
  // null buffer (the caller drops the frame rather than growing memory without bound).
  PixelBuffer create();
  int allocatedCount() const;
  // Lets go of the buffers nobody holds; those still in use return to the pool as before.
  void flush();

 private:
  int m_width;
  int m_height;
  PixelBuffer::Format m_format;
  int m_maxBuffers;
  mutable QMutex m_mutex;
  std::vector<std::shared_ptr<PixelBuffer::Storage>> m_storages;
};

// A frame with its timing, as a capture source delivers it and a writer takes it.
struct VideoSampleBuffer {
  PixelBuffer pixels;
  std::vector<SampleTiming> timings;
  // The capture times of the frames the stream lost for this consumer right before this one (its
  // queue was behind and newer frames took their place), oldest first.
  std::vector<MediaTime> droppedBefore;

  std::vector<SampleTiming> timingEntries() const { return timings; }
  VideoSampleBuffer withTimings(std::vector<SampleTiming> t) const { return VideoSampleBuffer{pixels, std::move(t)}; }
  MediaTime presentationTime() const { return timings.empty() ? MediaTime::invalid() : timings.front().presentationTime; }
};
