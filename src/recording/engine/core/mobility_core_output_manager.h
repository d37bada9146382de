#pragma once

#include "recording/engine/core/engine_failure.h"

#include <QUrl>
#include <optional>

// Checks made before a recording starts: the output folder can take files, its volume has room.
namespace MobilityCoreOutputManager {

// Creates the folder (with its parents) when missing, then writes and removes ".quillora_probe".
std::optional<EngineFailure> verifyOutputDirectoryWritable(const QUrl& folder);
// diskSpaceInsufficient when the volume offers less than `requiredBytes` to this user.
std::optional<EngineFailure> ensureFreeSpace(const QUrl& url, qint64 requiredBytes);
// Bytes available to this user on the volume of `url`; none when the volume reports nothing.
EngineResult<std::optional<qint64>> availableCapacity(const QUrl& url);

}  // namespace MobilityCoreOutputManager
