#include "platform/lazy/applied_relocations.h"

#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace {

struct Table {
  std::uintptr_t start = 0;
  std::size_t size = 0;
};

// The loader rewrites some of the dynamic section's addresses in place when it relocates the
// object, and leaves others as linked: an address below the load base is one left as linked.
std::uintptr_t loadedAddress(std::uintptr_t base, std::uintptr_t value) { return value < base ? base + value : value; }

int findExecutableTable(dl_phdr_info* info, std::size_t, void* result) {
  auto* table = static_cast<Table*>(result);
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& header = info->dlpi_phdr[i];
    if (header.p_type != PT_DYNAMIC) continue;
    const auto* entry = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + header.p_vaddr);
    for (; entry->d_tag != DT_NULL; ++entry) {
      if (entry->d_tag == DT_RELA) table->start = loadedAddress(info->dlpi_addr, entry->d_un.d_ptr);
      else if (entry->d_tag == DT_RELASZ) table->size = entry->d_un.d_val;
    }
  }
  return 1;  // the first object is the executable itself
}

}  // namespace

std::size_t releaseAppliedRelocations() {
  Table table;
  dl_iterate_phdr(findExecutableTable, &table);
  if (!table.start || !table.size) return 0;
  // Only whole pages of the table: its first and last pages may share data that is still read.
  const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
  const std::uintptr_t first = (table.start + page - 1) & ~(page - 1);
  const std::uintptr_t end = (table.start + table.size) & ~(page - 1);
  if (end <= first) return 0;
  if (madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED) != 0) return 0;
  return end - first;
}
