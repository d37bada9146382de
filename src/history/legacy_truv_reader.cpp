#include "history/legacy_truv_reader.h"

#include "history/capture_image_decoding.h"

#include <QFile>
#include <QtEndian>

namespace LegacyTRUVReader {

QString Result::description() const {
  if (!readError.isEmpty()) return readError;
  if (!error) return {};
  // These errors carry no text of their own: the generic form names the case.
  return QStringLiteral("The operation couldn’t be completed. (LegacyTRUVReader.LegacyTRUVError error %1.)")
      .arg(int(*error));
}

std::optional<quint32> readUInt32(const QByteArray& data, qint64& cursor) {
  if (cursor < 0 || cursor + 4 > qint64(data.size())) return std::nullopt;
  const quint32 value = qFromBigEndian<quint32>(data.constData() + cursor);
  cursor += 4;
  return value;
}

Result readImage(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {QImage(), std::nullopt, file.errorString()};
  const QByteArray data = file.readAll();
  if (file.error() != QFileDevice::NoError) return {QImage(), std::nullopt, file.errorString()};
  return readImage(data);
}

Result readImage(const QByteArray& data) {
  auto failure = [](LegacyTRUVError error) { return Result{QImage(), error, QString()}; };
  if (data.size() < 16) return failure(LegacyTRUVError::truncated);
  if (!data.startsWith("TRUV") && !data.startsWith("KVLIN")) return failure(LegacyTRUVError::invalidMagic);
  // Lengths are 32-bit and may be anything: every offset is computed in 64 bits.
  qint64 cursor = 8;
  const auto skipped = readUInt32(data, cursor);
  if (!skipped || qint64(data.size()) < 12 + qint64(*skipped)) return failure(LegacyTRUVError::truncated);
  cursor = 12 + qint64(*skipped);
  const auto width = readUInt32(data, cursor);
  if (!width || *width == 0 || qint64(data.size()) < 16 + qint64(*skipped) + qint64(*width))
    return failure(LegacyTRUVError::truncated);
  const QImage image = CaptureImageDecoding::decode(data.mid(16 + qint64(*skipped), qint64(*width)));
  if (image.isNull()) return failure(LegacyTRUVError::invalidPayload);
  return {image, std::nullopt, QString()};
}

}  // namespace LegacyTRUVReader
