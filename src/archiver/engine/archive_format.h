#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <utility>

// The user's choices that travel inside archive jobs. The archiver window stores them in its
// settings by their raw values, which are the case names; only those exact strings read back.
enum class ArchiveFormat { zip, sevenZip, tar };
enum class ArchiveCompressionLevel { none, low, medium, high };
enum class ZipEncryptionMethod { aes256, zipCrypto };
// What a progress report or a history record is about.
enum class ArchiveOperation { create, extract };

// The raw-value table of each string-backed enumeration, its cases in their listed order.
template <class E>
struct ArchiverRawValues;

template <>
struct ArchiverRawValues<ArchiveFormat> {
  static constexpr std::array<std::pair<ArchiveFormat, const char*>, 3> table{
      {{ArchiveFormat::zip, "zip"}, {ArchiveFormat::sevenZip, "sevenZip"}, {ArchiveFormat::tar, "tar"}}};
};
template <>
struct ArchiverRawValues<ArchiveCompressionLevel> {
  static constexpr std::array<std::pair<ArchiveCompressionLevel, const char*>, 4> table{
      {{ArchiveCompressionLevel::none, "none"},
       {ArchiveCompressionLevel::low, "low"},
       {ArchiveCompressionLevel::medium, "medium"},
       {ArchiveCompressionLevel::high, "high"}}};
};
template <>
struct ArchiverRawValues<ZipEncryptionMethod> {
  static constexpr std::array<std::pair<ZipEncryptionMethod, const char*>, 2> table{
      {{ZipEncryptionMethod::aes256, "aes256"}, {ZipEncryptionMethod::zipCrypto, "zipCrypto"}}};
};
template <>
struct ArchiverRawValues<ArchiveOperation> {
  static constexpr std::array<std::pair<ArchiveOperation, const char*>, 2> table{
      {{ArchiveOperation::create, "create"}, {ArchiveOperation::extract, "extract"}}};
};

// Each helper takes only the archiver's enumerations: other areas have raw-value helpers of the
// same names, and a file may include both.
template <class E>
concept ArchiverRawValued = requires { ArchiverRawValues<E>::table; };

template <ArchiverRawValued E>
QString rawValue(E value) {
  for (const auto& [item, text] : ArchiverRawValues<E>::table)
    if (item == value) return QString::fromLatin1(text);
  return {};
}

// Exactly the listed strings, letter case included; anything else is no value.
template <ArchiverRawValued E>
std::optional<E> fromRawValue(const QString& raw) {
  for (const auto& [item, text] : ArchiverRawValues<E>::table)
    if (raw == QLatin1String(text)) return item;
  return std::nullopt;
}

template <ArchiverRawValued E>
QList<E> allCases() {
  QList<E> cases;
  for (const auto& entry : ArchiverRawValues<E>::table) cases.append(entry.first);
  return cases;
}

// 7-Zip's "a" command with the level's -mx switch: six arguments, medium is -mx5.
QStringList sevenZipAddArguments(ArchiveCompressionLevel level);
// The GZIP environment value tar's gzip gets; none for `none`.
std::optional<QString> gzipEnvironmentValue(ArchiveCompressionLevel level);

// The symbol of a create format for the archiver's menus: 16 × 16, in the format's colour
// (under the colour-vision settings), white when white menu icons are on and the appearance is
// dark; an empty image when the symbol cannot be drawn.
QImage menuSymbolImage(ArchiveFormat format);
