#pragma once

#include "archiver/engine/archiver_tool_run.h"

#include <QString>

#include <functional>

// How an extraction into a destination folder ended, before the format reads the tool's texts.
struct ArchiverFolderExtraction {
  enum class Outcome {
    extracted,      // the tool exited with status 0; the folder keeps what it wrote
    folderProblem,  // the destination could not be made ready; systemProblem says why
    launchFailed,   // the tool could not be started; systemProblem says why
    cancelled,      // cancelled before or while the tool ran
    toolFailed,     // the tool exited with an error; run holds its status and texts
  };
  Outcome outcome = Outcome::toolFailed;
  QString systemProblem;
  ArchiverToolRun run;
};

// Makes the destination folder ready, then streams the tool into it. The cancellation query is
// asked before the tool starts and again once it ends. Whatever the run made itself is taken away
// unless it ends as extracted.
ArchiverFolderExtraction runFolderExtraction(const QString& destinationFolder, const std::function<bool()>& isCancelled,
                                             ArchiverStreamingToolRequest run);
