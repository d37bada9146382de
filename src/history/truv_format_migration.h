#pragma once

#include <QImage>
#include <QString>
#include <optional>

class LogManager;
class UserDefaults;

// The one-time conversion of screenshots saved in the legacy containers to PNG files beside them.
namespace TRUVFormatMigration {

inline const QString kCompletedKey = QStringLiteral("TRUVFormatMigrationCompleted");

// Start-up, main thread, before the history's first reconciliation. Does nothing once
// "TRUVFormatMigrationCompleted" is set, and sets it whatever the outcome: no file is tried twice.
void run();
void run(LogManager& history, UserDefaults& defaults);

// Writes the image as a PNG without density; never replaces an existing file. Returns the
// error's description on failure.
std::optional<QString> writePNG(const QImage& image, const QString& path);

}  // namespace TRUVFormatMigration

// The first free name for a PNG at `basePath`: the name itself, then "stem 1.png", "stem 2.png", …
QString uniquePNGDestination(const QString& basePath);
