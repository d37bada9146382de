#pragma once

#include <QByteArray>

#include <optional>

// Whole reads and writes on a raw descriptor, for the small records we keep under a lock (flock
// needs the descriptor itself) and for memory files handed to child processes.
namespace FdIo {

// Writes every byte, going on after an interrupted or short write; false on any error.
bool writeAll(int fd, const QByteArray& bytes);

// Reads from the descriptor's position to its end; nothing when reading fails or the text grows
// past `limit` bytes (a record that long is not one of ours).
std::optional<QByteArray> readAll(int fd, qsizetype limit);

}  // namespace FdIo
