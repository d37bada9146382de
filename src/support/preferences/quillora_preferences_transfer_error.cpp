#include "support/preferences/quillora_preferences_transfer_error.h"

QString preferencesTransferErrorDescription(QuilloraPreferencesTransferError error) {
  switch (error) {
    case QuilloraPreferencesTransferError::unreadable:
      return QStringLiteral("Quillora couldn\u2019t read that preferences file.");
    case QuilloraPreferencesTransferError::invalidSchema:
      return QStringLiteral("That file isn\u2019t a Quillora preferences backup.");
    case QuilloraPreferencesTransferError::unsupportedVersion:
      return QStringLiteral("That preferences backup is from a newer Quillora and can\u2019t be restored here.");
    case QuilloraPreferencesTransferError::tooLarge:
      return QStringLiteral("That file is too large to be a Quillora preferences backup (the limit is 1 MB). "
                            "Nothing was changed.");
    case QuilloraPreferencesTransferError::notAFile:
      return QStringLiteral("That isn’t a regular file, so it can’t be a Quillora preferences backup. "
                            "Nothing was changed.");
  }
  return {};
}
