#pragma once

#include "archiver/engine/archiver_list_probe_token.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// A gzip tar read in our own process and written by several threads at once: extracting many
// small files is bound by the file system's work for each one, which GNU tar does one file after
// another. Only the plain shapes GNU tar would place the same way whatever came before are taken
// (regular files and folders under names that lead nowhere else, each name once, ordinary modes);
// for anything else the run declines, removes what it wrote, and the caller hands the archive to
// GNU tar, whose messages and placing then hold as before. A damaged or cut-short stream declines
// too, so every failure keeps GNU tar's words.
namespace TarGzipParallelExtractor {

struct Request {
  QString archivePath;
  QString stagingFolder;  // empty, private: nothing else writes there
  // Where the coordinator (a cancel, the space watch) ends the run, as it ends a tool.
  std::shared_ptr<ArchiverListProbeToken> token;
  std::function<bool()> isCancelled;
  int writers = 0;  // 0: from the machine's cores
};

struct Result {
  enum class Outcome {
    extracted,  // everything is in the staging folder
    stopped,    // ended through the token or the cancel query; what was written stays for the caller
    declined,   // nothing of it is left in the staging folder; `reason` says why (for the log)
  };
  Outcome outcome = Outcome::declined;
  QString reason;
  // The names as GNU tar's "-v" prints them, in archive order (folders end in '/').
  QStringList printedNames;
};

Result extract(const Request& request);

}  // namespace TarGzipParallelExtractor
