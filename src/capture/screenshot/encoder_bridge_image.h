#pragma once

#include "capture/screenshot/image_encoder_tools.h"

#include <QImage>
#include <QString>
#include <optional>

// The picture an outside encoder (avifenc, cwebp) reads: a PNG that lives only in memory (a
// memfd, else an unnamed file in our runtime folder), which the encoder opens as "/dev/fd/<n>".
// It has no name in any folder, so however we end (SIGKILL included) no copy of the screen is
// left behind, and no other program can find it by listing a folder. Closed with the object.
class EncoderBridgeImage {
 public:
  // The image as PNG (stored, not compressed: it is read once). None, with `error` set, when no
  // memory file can be made or the write fails.
  static std::optional<EncoderBridgeImage> write(const QImage& image, QString* error = nullptr);

  EncoderBridgeImage(EncoderBridgeImage&& other) noexcept;
  EncoderBridgeImage& operator=(EncoderBridgeImage&& other) noexcept;
  EncoderBridgeImage(const EncoderBridgeImage&) = delete;
  EncoderBridgeImage& operator=(const EncoderBridgeImage&) = delete;
  ~EncoderBridgeImage();

  int descriptor() const { return m_fd; }
  // What the encoder is given in place of a file name.
  QString path() const;
  EncoderInput input() const { return {path(), m_fd}; }

 private:
  explicit EncoderBridgeImage(int fd) : m_fd(fd) {}
  int m_fd = -1;
};
