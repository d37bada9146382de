#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Files the image-writing tests look for or stand in for.
namespace ImageTestFiles {

// Bridge PNGs of the WebP/AVIF encoders still in the temporary folder (hidden ones too).
QStringList bridgeFiles();
// An executable shell script standing in for an outside encoder.
void writeScript(const QString& path, const QByteArray& body);

}  // namespace ImageTestFiles
