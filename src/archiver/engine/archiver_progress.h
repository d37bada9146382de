#pragma once

#include "archiver/engine/archive_format.h"

#include <QDateTime>
#include <QString>
#include <optional>

// One progress report of a running archive operation, as the archiver window receives it.
struct ArchiverProgress {
  // `processing` while the tool works, `finalizing` for the closing steps.
  enum class Stage { processing, finalizing };

  ArchiveOperation operation = ArchiveOperation::create;  // combining split files reports as extract
  Stage stage = Stage::processing;
  double fraction = 0;                      // 0…1
  std::optional<QString> currentItemName;   // the entry the tool's output names, when it does
  qint64 bytesProcessed = 0;
  qint64 totalBytes = 1;                    // never below 1
  std::optional<double> bytesPerSecond;     // absent until enough work has run to estimate it
  std::optional<double> estimatedTimeRemaining;  // seconds; absent under the same condition
  QDateTime startedAt;
  QString statusMessage;                    // "Creating archive…", "Testing archive…" and so on

  bool operator==(const ArchiverProgress&) const = default;
};

template <>
struct ArchiverRawValues<ArchiverProgress::Stage> {
  static constexpr std::array<std::pair<ArchiverProgress::Stage, const char*>, 2> table{
      {{ArchiverProgress::Stage::processing, "processing"}, {ArchiverProgress::Stage::finalizing, "finalizing"}}};
};
