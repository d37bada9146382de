#include "archiver/engine/archiver_folder_extraction.h"

#include "archiver/engine/archiver_partial_output.h"
#include "archiver/engine/archiver_tool_table.h"

ArchiverFolderExtraction runFolderExtraction(const QString& destinationFolder, const std::function<bool()>& isCancelled,
                                             ArchiverStreamingToolRequest run) {
  using Outcome = ArchiverFolderExtraction::Outcome;
  bool created = false;
  const QString folderProblem = archiverPrepareDestination(destinationFolder, &created);
  if (!folderProblem.isEmpty()) return {Outcome::folderProblem, folderProblem, {}};
  const ArchiverPartialOutput partial = ArchiverPartialOutput::forFolder(destinationFolder, created);
  const std::function<bool()> cancelled = isCancelled ? isCancelled : [] { return false; };
  if (cancelled()) {
    partial.discard();
    return {Outcome::cancelled, {}, {}};
  }

  run.isCancelled = cancelled;
  const ArchiverToolRun result = runStreamingTool(run);
  if (result.outcome == ArchiverToolRun::Outcome::launchFailed) {
    partial.discard();
    return {Outcome::launchFailed, result.launchError, result};
  }
  if (result.outcome == ArchiverToolRun::Outcome::cancelled || cancelled()) {
    partial.discard();
    return {Outcome::cancelled, {}, result};
  }
  if (result.exitStatus == 0) return {Outcome::extracted, {}, result};
  partial.discard();
  return {Outcome::toolFailed, {}, result};
}
