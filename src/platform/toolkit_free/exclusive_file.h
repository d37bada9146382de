#pragma once

#include <functional>
#include <string>

// A new file the caller fills through its descriptor, created exclusively: an existing name is
// never touched, and a failed fill leaves nothing behind. Free of the toolkit, so that helper
// executables which must start in a few milliseconds can write files the same careful way.
namespace ExclusiveFile {

// 0: created and filled; EEXIST: the name is taken (nothing touched); -1: a failure, with `error`
// set (the fill's own error, else the system's) and the file this call made removed.
int createAndFill(const std::string& path, const std::function<bool(int fd, std::string* error)>& fill,
                  std::string* error);

// Writes all of `size` bytes, retrying interrupted writes. False with `error` set (a full disk).
bool writeAll(int fd, const void* data, size_t size, std::string* error);

}  // namespace ExclusiveFile
