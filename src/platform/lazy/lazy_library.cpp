#include "platform/lazy/lazy_library.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>

namespace {

std::mutex& lazyLibraryLock() {
  static std::mutex lock;
  return lock;
}

[[noreturn]] void lazyLibraryFail(const char* what, const char* name, const char* why) {
  std::fprintf(stderr, "quillora: %s %s could not be loaded (%s); the installation is incomplete\n", what, name,
               why ? why : "unknown reason");
  std::fflush(stderr);
  std::abort();
}

}  // namespace

extern "C" void* quillora_lazy_resolve(QuilloraLazyLibrary* library, std::uint32_t index) {
  // One library at a time: a second thread calling in while the first loads waits here and then
  // finds the table filled.
  std::lock_guard guard(lazyLibraryLock());
  if (!library->handle) {
    void* handle = ::dlopen(library->soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) lazyLibraryFail("the library", library->soname, ::dlerror());
    for (std::uint32_t i = 0; i < library->count; ++i) {
      // A function the installed version lacks keeps its resolver entry: it fails by name if and
      // when it is called, as the dynamic linker would have refused it.
      if (void* function = ::dlsym(handle, library->names[i]))
        std::atomic_ref<void*>(library->table[i]).store(function, std::memory_order_release);
    }
    library->handle = handle;
  }
  void* function = ::dlsym(library->handle, library->names[index]);
  if (!function) lazyLibraryFail("the function", library->names[index], library->soname);
  return function;
}
