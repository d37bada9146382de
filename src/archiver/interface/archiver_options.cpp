#include "archiver/interface/archiver_options.h"

#include "archiver/engine/archive_file_helpers.h"
#include "platform/foundation/user_defaults.h"

namespace {

template <class E>
E storedArchiverEnum(const UserDefaults& defaults, const QString& key, E fallback) {
  const std::optional<QString> text = defaults.stringValue(key);
  if (!text) return fallback;
  return fromRawValue<E>(*text).value_or(fallback);
}

}  // namespace

ArchiverNamingMode storedNamingMode(const UserDefaults& defaults) {
  return defaults.stringValue(ArchiverOptionKeys::namingMode) == QStringLiteral("custom") ? ArchiverNamingMode::custom
                                                                                          : ArchiverNamingMode::firstItem;
}

ArchiverVolumeSplitPreset storedVolumeSplitPreset(const UserDefaults& defaults) {
  return storedArchiverEnum(defaults, ArchiverOptionKeys::volumeSplitPreset, ArchiverVolumeSplitPreset::none);
}

QString storedCustomVolumeSplitSize(const UserDefaults& defaults) {
  return defaults.stringOr(ArchiverOptionKeys::customVolumeSplitSize, kArchiverDefaultCustomVolumeSize);
}

bool storedReplaceExistingFiles(const UserDefaults& defaults) {
  return defaults.boolOr(ArchiverOptionKeys::replaceExistingFiles, true);
}

ArchiveFormat storedArchiveFormat(const UserDefaults& defaults) {
  return storedArchiverEnum(defaults, ArchiverOptionKeys::format, ArchiveFormat::zip);
}

ArchiveCompressionLevel storedCompressionLevel(const UserDefaults& defaults) {
  return storedArchiverEnum(defaults, ArchiverOptionKeys::compressionLevel, ArchiveCompressionLevel::medium);
}

ZipEncryptionMethod storedZipEncryptionMethod(const UserDefaults& defaults) {
  return defaults.stringValue(ArchiverOptionKeys::zipEncryptionMethod) == QStringLiteral("zipCrypto")
             ? ZipEncryptionMethod::zipCrypto
             : ZipEncryptionMethod::aes256;
}

QString storedDefaultBaseName(const UserDefaults& defaults) {
  const QString cleaned = archiveBaseName(defaults.stringOr(ArchiverOptionKeys::defaultBaseName, kArchiverDefaultBaseName));
  return cleaned.isEmpty() ? kArchiverDefaultBaseName : cleaned;
}

bool storedArchiverFlag(const QString& key, const UserDefaults& defaults) { return defaults.boolOr(key, false); }

void storeArchiveFormat(ArchiveFormat format, UserDefaults& defaults) {
  defaults.set(ArchiverOptionKeys::format, rawValue(format));
}

void storeCompressionLevel(ArchiveCompressionLevel level, UserDefaults& defaults) {
  defaults.set(ArchiverOptionKeys::compressionLevel, rawValue(level));
}

void storeVolumeSplitPreset(ArchiverVolumeSplitPreset preset, UserDefaults& defaults) {
  defaults.set(ArchiverOptionKeys::volumeSplitPreset, rawValue(preset));
}
