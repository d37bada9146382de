#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>

// Names of camera movie files: prefix, "-", the UTC time with milliseconds in ISO 8601 with ":"
// and "." turned into "-", ".mov" ("CameraCore-2025-03-07T14-05-09-123Z.mov").
namespace CameraCoreFileNamer {

QString fileName(const QString& prefix, const QDateTime& time);
// In `folder` (a local path), named for now.
QUrl makeURL(const QString& folder, const QString& prefix);
QUrl makeURL(const QString& folder, const QString& prefix, const QDateTime& time);

}  // namespace CameraCoreFileNamer
