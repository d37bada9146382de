#pragma once

#include "archiver/engine/archiver_progress_pipeline.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// Reads the entry lines zip, unzip and tar print while they work and credits each entry with
// its size from the item scan, so byte progress moves as entries go by. Called from both output
// streams at once; every call takes the accumulator's lock.
class ArchiverLineByteAccumulator {
 public:
  struct Credit {
    qint64 bytes = 0;                  // credited by this call
    std::optional<QString> entryName;  // the last entry credited, when one was
  };

  // A total below 1 counts as 1. `fileByteSizes` holds each input file under the path forms
  // the tools print (empty for extraction: every entry then gets the fallback credit).
  ArchiverLineByteAccumulator(qint64 totalBytes, QHash<QString, qint64> fileByteSizes);
  virtual ~ArchiverLineByteAccumulator() = default;

  // Text up to the last newline is examined; the rest waits for the next call.
  Credit consume(const QString& text);
  qint64 processedBytes() const;

 protected:
  // The entry path a complete line names, or none when the line is not an entry.
  virtual std::optional<QString> entryPath(const QString& line) const = 0;

 private:
  qint64 creditFor(const QString& path, const QString& name) const;

  mutable QMutex m_lock;
  QString m_lineCarry;
  qint64 m_processedBytes = 0;
  const qint64 m_totalBytes;
  const QHash<QString, qint64> m_fileByteSizes;
};

// zip and unzip: "adding:", "updating:", "inflating:" and "extracting:" lines.
class ZipLineByteAccumulator final : public ArchiverLineByteAccumulator {
 public:
  using ArchiverLineByteAccumulator::ArchiverLineByteAccumulator;

 protected:
  std::optional<QString> entryPath(const QString& line) const override;
};

// tar's verbose listing: every line that is not one of tar's or gzip's own messages.
class TarVerboseLineByteAccumulator final : public ArchiverLineByteAccumulator {
 public:
  using ArchiverLineByteAccumulator::ArchiverLineByteAccumulator;

 protected:
  std::optional<QString> entryPath(const QString& line) const override;
};

// The output handler a runner gets: each text goes through the accumulator into the pipeline.
// It holds the pipeline weakly: once the operation has let go of it, text is dropped unread.
std::function<void(const QString&)> archiverAccumulatorFeed(std::shared_ptr<ArchiverLineByteAccumulator> accumulator,
                                                            const std::shared_ptr<ArchiverProgressPipeline>& pipeline);
// The same for 7-Zip, whose output shows percentages instead of entries.
std::function<void(const QString&)> archiverSevenZipFeed(const std::shared_ptr<ArchiverProgressPipeline>& pipeline);
