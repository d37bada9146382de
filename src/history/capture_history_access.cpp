#include "history/capture_history_access.h"

#include "settings/store/recording_output_directory_access.h"

CaptureHistoryAccess CaptureHistoryAccess::standard() {
  CaptureHistoryAccess access;
  access.isProbeSafePath = [](const QString& path) { return RecordingOutputDirectoryAccess::isProbeSafePath(path); };
  access.isProtectedPath = [](const QString& path) { return RecordingOutputDirectoryAccess::isProtectedPath(path); };
  access.isOutputDirectoryScopeActive = [] { return RecordingOutputDirectoryAccess::isOutputDirectoryScopeActive(); };
  // Looking never makes a folder: a Movies folder moved away stays away (empty when missing).
  access.outputDirectory = [] { return RecordingOutputDirectoryAccess::existingOutputDirectoryURL(); };
  return access;
}
