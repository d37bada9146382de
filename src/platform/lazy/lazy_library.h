#pragma once
// Shared libraries loaded the first time one of their functions is called.
//
// The codec, HEIF and PDF libraries bring some hundred further libraries with them; linked the usual
// way, every start of the tray pays for loading and relocating all of them, and an idle copy keeps
// them mapped. cmake/QuilloraLazyLibraries.cmake links such a library through generated stubs
// instead (cmake/lazy-library-stubs.py): each stub jumps through a table whose entries, until the
// first call, lead here. The first call loads the library by its SONAME, fills its table and goes
// on into the real function.

#include <cstdint>

extern "C" {

// One stubbed library, laid out by the generated assembly.
struct QuilloraLazyLibrary {
  const char* soname;
  const char* const* names;  // the functions' names, in table order
  void** table;              // where each stub jumps
  std::uint32_t count;
  std::uint32_t reserved;
  void* handle;              // dlopen's, once loaded
};

// The address of function `index` of `library`, loading the library if it is not loaded yet. Ends
// the process with a message naming the library when it cannot be loaded (a broken installation:
// the same case in which a program linked the usual way would not start at all).
void* quillora_lazy_resolve(QuilloraLazyLibrary* library, std::uint32_t index);
}
