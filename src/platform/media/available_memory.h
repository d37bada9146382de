#pragma once

#include <QString>
#include <cstddef>

// The memory this process may still take before it runs short: the machine's available memory,
// or less where the process's control group (a container, a systemd slice) is limited closer.
namespace AvailableMemory {

// 0 when nothing can be read. `root` is where /proc and /sys are found (tests give their own).
size_t bytes(const QString& root = QStringLiteral("/"));

}  // namespace AvailableMemory
