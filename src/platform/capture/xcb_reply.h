#pragma once
// xcb hands out replies allocated with malloc; this owns one until the scope ends.
#include <cstdlib>
#include <memory>

namespace quillora::xcb {

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};

template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

}  // namespace quillora::xcb
