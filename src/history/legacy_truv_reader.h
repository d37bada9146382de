#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

// Reads the single-image containers the first versions saved screenshots in ("TRUV" or "KVLIN"
// magic): a skipped block of length L at offset 12, then the embedded image's length W and the
// image itself. The extension does not matter.
namespace LegacyTRUVReader {

enum class LegacyTRUVError { invalidMagic, truncated, invalidPayload };

struct Result {
  QImage image;
  std::optional<LegacyTRUVError> error;
  QString readError;  // the file could not be read: the system's reason
  bool ok() const { return !error && readError.isEmpty(); }
  QString description() const;
};

Result readImage(const QString& path);
Result readImage(const QByteArray& data);

// Bytes [cursor, cursor + 4) big-endian; nullopt (truncated) when they lie outside the data.
std::optional<quint32> readUInt32(const QByteArray& data, qint64& cursor);

}  // namespace LegacyTRUVReader
