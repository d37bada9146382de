#include "platform/media/camera_frame_converter.h"

#include <linux/videodev2.h>
#include <turbojpeg.h>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

CameraFrameConverter::CameraFrameConverter() = default;

CameraFrameConverter::~CameraFrameConverter() {
  if (m_sws) sws_freeContext(m_sws);
  if (m_jpeg) tjDestroy(static_cast<tjhandle>(m_jpeg));
}

bool CameraFrameConverter::canConvert(uint32_t fourcc) {
  return fourcc == V4L2_PIX_FMT_YUYV || fourcc == V4L2_PIX_FMT_NV12 || fourcc == V4L2_PIX_FMT_MJPEG ||
         fourcc == V4L2_PIX_FMT_JPEG;
}

bool CameraFrameConverter::convert(uint32_t fourcc, const uint8_t* data, size_t size, int width, int height,
                                   int bytesPerLine, const PixelBuffer& target) {
  if (!data || width <= 0 || height <= 0 || target.isNull() || target.format() != PixelBuffer::Format::bgra ||
      target.width() != width || target.height() != height)
    return false;
  if (fourcc == V4L2_PIX_FMT_MJPEG || fourcc == V4L2_PIX_FMT_JPEG) return decodeJpeg(data, size, width, height, target);
  return convertWithScaler(fourcc, data, size, width, height, bytesPerLine, target);
}

bool CameraFrameConverter::convertWithScaler(uint32_t fourcc, const uint8_t* data, size_t size, int width, int height,
                                             int bytesPerLine, const PixelBuffer& target) {
  AVPixelFormat source;
  const uint8_t* planes[4] = {nullptr, nullptr, nullptr, nullptr};
  int strides[4] = {0, 0, 0, 0};
  if (fourcc == V4L2_PIX_FMT_YUYV) {
    source = AV_PIX_FMT_YUYV422;
    strides[0] = bytesPerLine > 0 ? bytesPerLine : width * 2;
    if (size < size_t(strides[0]) * height) return false;
    planes[0] = data;
  } else if (fourcc == V4L2_PIX_FMT_NV12) {
    source = AV_PIX_FMT_NV12;
    strides[0] = strides[1] = bytesPerLine > 0 ? bytesPerLine : width;
    const size_t luma = size_t(strides[0]) * height;
    if (size < luma + size_t(strides[1]) * ((height + 1) / 2)) return false;
    planes[0] = data;
    planes[1] = data + luma;
  } else {
    return false;
  }
  // libswscale's vector code wants aligned rows: a camera's mmap buffers are page-aligned, and
  // so are the pooled targets' rows (padded to 64 bytes).
  m_sws = sws_getCachedContext(m_sws, width, height, source, width, height, AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr,
                               nullptr, nullptr);
  if (!m_sws) return false;
  uint8_t* out[4] = {target.data(), nullptr, nullptr, nullptr};
  int outStrides[4] = {target.bytesPerRow(), 0, 0, 0};
  return sws_scale(m_sws, planes, strides, 0, height, out, outStrides) == height;
}

bool CameraFrameConverter::decodeJpeg(const uint8_t* data, size_t size, int width, int height,
                                      const PixelBuffer& target) {
  if (!m_jpeg) m_jpeg = tjInitDecompress();
  auto handle = static_cast<tjhandle>(m_jpeg);
  if (!handle || size < 4) return false;
  int jpegWidth = 0, jpegHeight = 0, subsampling = 0, colourspace = 0;
  if (tjDecompressHeader3(handle, data, static_cast<unsigned long>(size), &jpegWidth, &jpegHeight, &subsampling,
                          &colourspace) != 0)
    return false;
  // A picture of another size than the stream announced would overrun the buffer.
  if (jpegWidth != width || jpegHeight != height) return false;
  const int result = tjDecompress2(handle, data, static_cast<unsigned long>(size), target.data(), width,
                                   target.bytesPerRow(), height, TJPF_BGRA, TJFLAG_FASTDCT | TJFLAG_NOREALLOC);
  // Warnings (a truncated scan from a camera that dropped a packet) still give a usable picture.
  return result == 0 || tjGetErrorCode(handle) == TJERR_WARNING;
}
