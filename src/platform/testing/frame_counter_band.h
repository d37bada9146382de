#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <optional>

// A frame counter drawn as a band of blocks across the top of a test window, big enough to be
// read back from a compressed movie: a white block, sixteen blocks for the counter's bits (most
// significant first, white for 1), a black block. The test window that draws it and the tests
// that read it back share this layout.
namespace FrameCounterBand {

inline constexpr int kBlock = 20;                 // each block's width
inline constexpr int kHeight = 40;                // the band's height
inline constexpr int kBits = 16;
inline constexpr int kWidth = (kBits + 2) * kBlock;  // 360

inline void draw(QPainter& painter, quint32 counter) {
  const auto block = [&](int index, bool white) {
    painter.fillRect(QRect(index * kBlock, 0, kBlock, kHeight), white ? Qt::white : Qt::black);
  };
  block(0, true);
  for (int bit = 0; bit < kBits; ++bit) block(1 + bit, (counter >> (kBits - 1 - bit)) & 1u);
  block(kBits + 1, false);
}

// The counter in a picture of the band whose top left is `origin` (a grey or colour picture);
// none when its two marker blocks are not there (the band is not in view, or not readable).
inline std::optional<quint32> read(const QImage& picture, QPoint origin) {
  const auto white = [&](int index) -> std::optional<bool> {
    const QPoint centre = origin + QPoint(index * kBlock + kBlock / 2, kHeight / 2);
    if (!picture.rect().contains(centre)) return std::nullopt;
    return qGray(picture.pixel(centre)) >= 128;
  };
  if (white(0) != true || white(kBits + 1) != false) return std::nullopt;
  quint32 counter = 0;
  for (int bit = 0; bit < kBits; ++bit) {
    const std::optional<bool> on = white(1 + bit);
    if (!on) return std::nullopt;
    counter = (counter << 1) | (*on ? 1u : 0u);
  }
  return counter;
}

}  // namespace FrameCounterBand
