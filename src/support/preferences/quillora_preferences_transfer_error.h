#pragma once

#include <QString>

// Why a preferences backup cannot be restored. Nothing of such a backup is written.
// `notAFile`: a folder, a pipe or a device, which the card never reads from.
enum class QuilloraPreferencesTransferError { unreadable, invalidSchema, unsupportedVersion, tooLarge, notAFile };

// The sentence the Preferences card shows for the error.
QString preferencesTransferErrorDescription(QuilloraPreferencesTransferError error);
