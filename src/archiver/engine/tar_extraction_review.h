#pragma once

#include "archiver/engine/archiver_entry_order.h"
#include "archiver/engine/archiver_extraction_census.h"
#include "archiver/engine/archiver_tool_table.h"

#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// What GNU tar's extraction run said and left, read after it has ended: the names it printed as
// it went ("-v"), the archive's entries in order (listed once more only when needed), and which
// of its complaints leave an entry out rather than fail the archive.

// Counts the entry lines tar prints, however its output is cut into pieces, and keeps the
// names. Fed from the tool's reading thread.
class TarWrittenNames {
 public:
  void feed(const QString& text);
  qint64 lines() const;
  // The names as tar printed them (escaped), in order.
  QStringList names() const;

 private:
  mutable QMutex m_lock;
  qint64 m_lines = 0;
  QString m_line;
  QStringList m_names;
};

// The archive's entries in archive order, read from "tar -tvf" once, when first asked for; empty
// when tar cannot list it. Names are tar's escapes undone; `printedNames` (as the extraction
// printed them) tell where a link's name ends when a name holds tar's own arrow (" -> ").
class TarListedOrder {
 public:
  TarListedOrder(QString archivePath, const ArchiverToolTable& tools, QStringList printedNames);
  const QList<ArchiverListedEntry>& entries();

 private:
  QString m_archivePath;
  const ArchiverToolTable& m_tools;
  QSet<QString> m_printed;
  bool m_listed = false;
  QList<ArchiverListedEntry> m_entries;
};

// GNU tar's refusals of entries that would leave the destination ("../x", a hard link to a file
// outside, whose target tar strips of its leading "/" or "../" and then finds nothing of that
// name inside), and its complaints about entries the coordinator places itself
// (`placedByCoordinator`: tar meets an order it handles its own way). The entries refused, when
// every complaint is of these kinds; none when anything else went wrong.
std::optional<QList<ArchiverLeftOut>> tarRefusedEntries(const QString& messages,
                                                        const std::function<bool(const QString&)>& placedByCoordinator);
