#pragma once

#include "archiver/engine/archiver_list_probe_token.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// How the archive runners run an outside tool: explicit path and arguments, standard input from
// /dev/null, both pipes drained while it runs. Each tool leads a process group of its own, which
// a cancel ends whole (tar's compressor included), and dies with us. Output is decoded as UTF-8 with every invalid
// sequence shown as U+FFFD, so one odd file name never hides the rest of a listing.

struct ArchiverToolRun {
  enum class Outcome {
    finished,     // ran to its end; exitStatus tells how it went
    cancelled,    // the operation was cancelled (the status is not looked at)
    launchFailed, // the tool could not be started; launchError says why
  };
  Outcome outcome = Outcome::launchFailed;
  QString outputText;  // the whole standard output (not kept by the listing run)
  QString errorText;   // the whole standard error
  qint32 exitStatus = -1;
  QString launchError;

  bool succeeded() const { return outcome == Outcome::finished && exitStatus == 0; }
};

// SIGTERM first; a tool still busy after this long is killed, so a cancel ends it promptly.
inline constexpr int kArchiverToolTerminateGraceMs = 500;

// The environment for a tool whose output is parsed: the fixed one with a UTF-8 C locale, so
// messages and numbers come out in the form the parsers expect.
QProcessEnvironment archiverParsedOutputEnvironment();

// Runs the tool to its end and gives both streams whole. Without an environment the tool gets
// ProcessRunner::fixedEnvironment(). Blocks: worker threads only.
// `standardInput`, when given, is written to the tool and closed (a password the tool asks for).
// `terminalAnswer`, when given, is typed at the tool's own terminal each time it asks for a
// password there (Info-ZIP reads passwords only from its terminal; see ProcessRequest).
ArchiverToolRun runCapturedTool(const QString& executable, const QStringList& arguments,
                                const std::optional<QProcessEnvironment>& environment = std::nullopt,
                                const std::optional<QByteArray>& standardInput = std::nullopt,
                                const std::optional<QByteArray>& terminalAnswer = std::nullopt);

struct ArchiverStreamingToolRequest {
  QString executable;
  QStringList arguments;
  std::optional<QProcessEnvironment> environment;
  std::shared_ptr<ArchiverListProbeToken> token;  // where the coordinator can stop the tool
  std::function<bool()> isCancelled;               // the operation's cancellation query
  // Text as it arrives, in stream order: standard output in pieces of at most 64 KiB of bytes,
  // standard error in pieces of at most 16 KiB; a character split between two pieces is
  // handed on whole with the later piece.
  std::function<void(const QString&)> onOutputText;
  std::function<void(const QString&)> onErrorText;
  std::optional<QByteArray> standardInput;  // written to the tool, then closed; absent: /dev/null
  std::optional<QByteArray> terminalAnswer; // typed at the tool's password prompt (its terminal)
  QString workingDirectory;                 // empty: inherited
  int errorPieceBytes = 16384;
  // False: standard output only goes to its handler (tar's names of a huge archive are not kept).
  bool keepOutputText = true;
};

// Runs the tool while handing its output on. A query that is already true never starts the
// tool; one that turns true while the tool runs ends it and gives the cancelled outcome.
ArchiverToolRun runStreamingTool(const ArchiverStreamingToolRequest& request);

// Runs a listing tool: standard output goes to `onChunk` as raw bytes, at most 32 KiB at a time,
// and is not kept; the error output comes back whole. When `shouldStop` (the caller's stop
// query: cancelled, or seen enough) turns true, no further chunk is delivered and the tool is
// ended. Without a token the run makes its own.
// `terminalAnswer` as for runCapturedTool.
ArchiverToolRun runListingTool(const QString& executable, const QStringList& arguments,
                               const std::optional<QProcessEnvironment>& environment,
                               const std::function<void(const QByteArray&)>& onChunk,
                               const std::function<bool()>& shouldStop,
                               std::shared_ptr<ArchiverListProbeToken> token = nullptr,
                               const std::optional<QByteArray>& standardInput = std::nullopt,
                               const std::optional<QByteArray>& terminalAnswer = std::nullopt);

// A tool run that writes the entries of `names` (and, for 7-Zip and GNU tar, everything below
// them) to its standard output one after another, as the archive holds them.
struct ArchiverWriteOutRequest {
  QString archivePath;
  std::optional<QString> password;
  QStringList names;
  std::shared_ptr<ArchiverListProbeToken> token;
  std::function<bool()> isCancelled;
  std::function<void(const QByteArray&)> onData;
};
