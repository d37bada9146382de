#pragma once

#include "archiver/engine/archiver_jobs.h"

#include <QStringList>
#include <functional>
#include <optional>

// Sizes the work of an archive creation before the tool starts: files, folders and bytes of the
// chosen items, and each file's size under the names the tools print. Keeps no list of files.
// Links are never followed and count as nothing. The cancellation query is asked before each
// chosen item and every 256 entries inside a folder; absent result: cancelled.
std::optional<ArchiveItemScanResult> scanArchiveItems(const QStringList& itemPaths,
                                                      const std::function<bool()>& isCancelled);
