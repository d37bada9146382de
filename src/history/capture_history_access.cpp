#include "history/capture_history_access.h"

#include "recording/manager/recording_output_directory_access.h"

CaptureHistoryAccess CaptureHistoryAccess::standard() {
  CaptureHistoryAccess access;
  access.isProbeSafePath = [](const QString& path) { return RecordingOutputDirectoryAccess::isProbeSafePath(path); };
  access.isProtectedPath = [](const QString& path) { return RecordingOutputDirectoryAccess::isProtectedPath(path); };
  access.isOutputDirectoryScopeActive = [] { return RecordingOutputDirectoryAccess::isOutputDirectoryScopeActive(); };
  access.outputDirectory = [] { return RecordingOutputDirectoryAccess::resolvedOutputDirectoryURL(); };
  return access;
}
