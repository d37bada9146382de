#pragma once

#include "archiver/engine/archiver_entry_order.h"
#include "archiver/engine/archiver_extraction_census.h"
#include "archiver/engine/archiver_operation_error.h"
#include "archiver/engine/archiver_tool_failure.h"
#include "archiver/engine/archiver_tool_run.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

class ArchiverExtractionStaging;

// Places the entries `selection` leaves to the coordinator, once the tool has written the others
// into the private folder: the targets of links the tool wrote itself are read back, the rest of
// the data comes from runs of `writeOut` (given `names`, a few hundred a run), and every entry then
// goes into place one after another (ArchiverEntryReplay). What could not be placed is added to
// `leftOut`; a failure to read or write is the operation's error.
std::optional<ArchiverOperationError> archiverPlaceReplayed(const QList<ArchiverListedEntry>& all,
                                                            const ArchiverReplaySelection& selection, const QStringList& names,
                                                            bool refuseClimbingNames, ArchiverExtractionStaging& staging,
                                                            ArchiverToolFailure::Tool tool, ArchiverWriteOutRequest request,
                                                            const std::function<ArchiverToolRun(const ArchiverWriteOutRequest&)>& writeOut,
                                                            QList<ArchiverLeftOut>& leftOut);
