#pragma once

#include <QString>

// Why a preferences backup cannot be restored. Nothing of such a backup is written.
enum class QuilloraPreferencesTransferError { unreadable, invalidSchema, unsupportedVersion, tooLarge };

// The sentence the Preferences card shows for the error.
QString preferencesTransferErrorDescription(QuilloraPreferencesTransferError error);
