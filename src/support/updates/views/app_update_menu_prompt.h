#pragma once

#include "support/updates/app_update_check_outcome.h"

#include <QString>
#include <QStringList>
#include <QUrl>

// The alert that follows a check from the status menu: the outcome's line, or the offer to save
// an update into Downloads.
struct AppUpdateMenuPrompt {
  QString messageText;
  QString informativeText;
  QStringList buttons;
  bool asksToUpdate = false;
  QUrl downloadURL;
  QString sha256;
  qint64 declaredBytes = 0;

  AppUpdateMenuPrompt(const AppUpdateCheckOutcome& outcome, const QString& currentVersion);

  // Shows the prompt without blocking; "Yes" to an offer opens a save window that downloads the
  // archive. Escape answers "No".
  static void present(const AppUpdateCheckOutcome& outcome, const QString& currentVersion);

  friend bool operator==(const AppUpdateMenuPrompt&, const AppUpdateMenuPrompt&) = default;
};
