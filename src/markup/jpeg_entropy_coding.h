#pragma once

#include <QByteArray>

// A JPEG's entropy coding redone with Huffman tables made for its own picture (what encoders
// call "optimised"), its coefficients untouched: the pixels are exactly those of the input, and
// the file is about as large as a camera's or another editor's at the same quality, where the
// standard tables make it a quarter to a half larger.
namespace JpegEntropyCoding {

// `jpeg` recoded so; empty when it cannot be read or recoding would not make it smaller.
QByteArray optimised(const QByteArray& jpeg);

}  // namespace JpegEntropyCoding
