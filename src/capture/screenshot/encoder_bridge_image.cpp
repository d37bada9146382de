#include "capture/screenshot/encoder_bridge_image.h"

#include "platform/capture/png_encoder.h"
#include "platform/foundation/fd_io.h"
#include "platform/foundation/standard_folders.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// A memory file, else an unnamed file in our private runtime folder (a kernel or sandbox without
// memfd_create); both vanish with their last descriptor.
int makeMemoryFile() {
  const int fd = ::memfd_create("quillora-encoder-input", MFD_CLOEXEC);
  if (fd >= 0) return fd;
  return ::open(QFile::encodeName(StandardFolders::temporary()).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

}  // namespace

std::optional<EncoderBridgeImage> EncoderBridgeImage::write(const QImage& image, QString* error) {
  const int fd = makeMemoryFile();
  if (fd < 0) {
    if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
    return std::nullopt;
  }
  EncoderBridgeImage bridge(fd);
  if (PngEncoder::handles(image)) {
    if (!PngEncoder::writeTo(fd, image, PngEncoder::Compression::none, error)) return std::nullopt;
  } else {
    // Deeper than 8 bits a channel: Qt's writer keeps every bit.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) {
      if (error) *error = writer.errorString();
      return std::nullopt;
    }
    if (!FdIo::writeAll(fd, bytes)) {
      if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
      return std::nullopt;
    }
  }
  return bridge;
}

EncoderBridgeImage::EncoderBridgeImage(EncoderBridgeImage&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }

EncoderBridgeImage& EncoderBridgeImage::operator=(EncoderBridgeImage&& other) noexcept {
  if (this != &other) {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = other.m_fd;
    other.m_fd = -1;
  }
  return *this;
}

EncoderBridgeImage::~EncoderBridgeImage() {
  if (m_fd >= 0) ::close(m_fd);
}

// Opening /dev/fd/<n> of a memory file opens the file afresh (from its start), whatever offset
// our descriptor has after the write.
QString EncoderBridgeImage::path() const { return QStringLiteral("/dev/fd/%1").arg(m_fd); }
