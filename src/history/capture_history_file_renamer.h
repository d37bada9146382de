#pragma once

#include "history/capture_history_access.h"

#include <QString>
#include <optional>

// Why a capture file could not get its new name; description() is the text shown to the user.
struct CaptureHistoryFileRenamerError {
  enum class Kind { destinationExists, moveFailed, fileNotFound, accessDenied, invalidName };
  Kind kind = Kind::fileNotFound;
  QString detail;  // the new file name (destinationExists) or the system's reason (moveFailed)
  QString description() const;
};

// Gives a saved capture file a new base name in its own folder; the extension always stays.
namespace CaptureHistoryFileRenamer {

struct Result {
  QString path;  // the file's path after the rename (the old one when the name did not change)
  std::optional<CaptureHistoryFileRenamerError> error;
  bool ok() const { return !error.has_value(); }
};

// Where the file would go, without touching anything: the typed name trimmed and cleaned (a
// name that cleans to nothing keeps the current one), plus the file's own extension; fails with
// invalidName for an empty name and destinationExists when another file has that name.
Result destinationURL(const QString& filePath, const QString& newBaseName);

// Renames the file: accessDenied for a path that may not be probed, fileNotFound when the file is
// gone, the failures of destinationURL, or moveFailed. Never replaces another file.
Result rename(const QString& filePath, const QString& newBaseName,
              const CaptureHistoryAccess& access = CaptureHistoryAccess::standard());

}  // namespace CaptureHistoryFileRenamer
