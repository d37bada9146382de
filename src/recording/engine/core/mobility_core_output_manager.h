#pragma once

#include "recording/engine/core/engine_failure.h"

#include <QUrl>
#include <optional>

// Checks made before a recording starts: the output folder can take files, its volume has room.
namespace MobilityCoreOutputManager {

// Creates the folder (with its parents) when missing, then writes and removes ".quillora_probe".
std::optional<EngineFailure> verifyOutputDirectoryWritable(const QUrl& folder);
// An engine's preflight: the folder as above, then ".quillora_preflight_test" written through a
// save file and removed, each outcome logged after `logPrefix` ("AppCore", "MobilityCore").
// Any failure is outputDirectoryInaccessible unless the folder check already gave a core error.
// `failure` when it is a core error, else outputDirectoryInaccessible: what a preflight reports
// for a folder it cannot use.
EngineFailure asOutputDirectoryFailure(const EngineFailure& failure);
std::optional<EngineFailure> verifyPreflightWriteAccess(const QUrl& folder, const QString& logPrefix);
// diskSpaceInsufficient when the volume offers less than `requiredBytes` to this user.
std::optional<EngineFailure> ensureFreeSpace(const QUrl& url, qint64 requiredBytes);
// Bytes available to this user on the volume of `url`; none when the volume reports nothing.
EngineResult<std::optional<qint64>> availableCapacity(const QUrl& url);

}  // namespace MobilityCoreOutputManager
