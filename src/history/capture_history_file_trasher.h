#pragma once

#include "history/capture_history_access.h"

#include <QString>
#include <optional>

// Why a capture file could not be moved to the Trash; description() is the text shown.
struct CaptureHistoryFileTrasherError {
  enum class Kind { trashFailed, fileNotFound, accessDenied };
  Kind kind = Kind::fileNotFound;
  QString detail;  // the reason, for trashFailed
  QString description() const;
};

namespace CaptureHistoryFileTrasher {

struct Result {
  QString trashedPath;  // where the file now lies in the Trash
  std::optional<CaptureHistoryFileTrasherError> error;
  bool ok() const { return !error.has_value(); }
};

// accessDenied for a path that may not be probed, fileNotFound when the file is gone,
// trashFailed with the system's reason otherwise.
Result moveToTrash(const QString& filePath, const CaptureHistoryAccess& access = CaptureHistoryAccess::standard());

}  // namespace CaptureHistoryFileTrasher

// The one Trash test of the capture history and its views: the Trash folder itself or anything in
// a Trash folder. Callers pass standardized paths.
bool isPathInTrash(const QString& path);
