#pragma once

#include <QString>
#include <functional>

// What the capture history asks of the recording output folder access before it touches the
// disk: may a path be tested without reaching into a private folder, is a path in one, is the
// output folder's access held, and where captures are saved now. The standard answers come from
// RecordingOutputDirectoryAccess; tests pass their own. Every function may be called from any
// thread.
struct CaptureHistoryAccess {
  std::function<bool(const QString& path)> isProbeSafePath;
  std::function<bool(const QString& path)> isProtectedPath;
  std::function<bool()> isOutputDirectoryScopeActive;
  std::function<QString()> outputDirectory;

  static CaptureHistoryAccess standard();
};
