#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

// Where a raw deflate stream's final block begins and where the stream ends, to the bit.
//
// The PNG writer compresses horizontal strips on several threads, each as a stream of its own,
// and joins them into one stream: every strip but the last has its final-block flag cleared and
// is padded to a byte with an empty stored block, the way a sync flush ends. The compressor does
// not say where its last block starts or at which bit its end-of-block code stops, so the stream
// is walked here: block headers are read and every Huffman code is decoded (nothing is
// written out), which costs a fraction of the compression.
namespace DeflateStreamEnd {

struct Ends {
  uint64_t finalHeaderBit = 0;  // the final block's BFINAL bit (LSB-first bit index)
  uint64_t endBit = 0;          // the bit just past the final block's end-of-block code
};

// Nothing when the stream is malformed or runs past `size` bytes. The buffer must hold 8 readable
// bytes past `size` (their values do not matter): codes are read a machine word at a time.
std::optional<Ends> find(const uint8_t* data, size_t size);

}  // namespace DeflateStreamEnd
