#pragma once

#include "archiver/engine/archive_format.h"
#include "archiver/engine/archiver_split_file_support.h"

#include "platform/foundation/user_defaults.h"

#include <QString>

// How a new archive's base name is chosen when a create begins: after its one item, or the
// remembered default name.
enum class ArchiverNamingMode { firstItem, custom };

template <>
struct ArchiverRawValues<ArchiverNamingMode> {
  static constexpr std::array<std::pair<ArchiverNamingMode, const char*>, 2> table{
      {{ArchiverNamingMode::firstItem, "firstItem"}, {ArchiverNamingMode::custom, "custom"}}};
};

// The archiver's remembered options, one user-defaults key each. Every reader reads its key when
// called, so an operation sees what any archiver store or window wrote last; a missing key gives
// the default and an unrecognised text the fallback, silently.
namespace ArchiverOptionKeys {
inline const QString namingMode = QStringLiteral("QuilloraArchiverNamingMode");
inline const QString volumeSplitPreset = QStringLiteral("QuilloraArchiverVolumeSplitPreset");
inline const QString customVolumeSplitSize = QStringLiteral("QuilloraArchiverCustomVolumeSplitSize");
inline const QString replaceExistingFiles = QStringLiteral("QuilloraArchiverReplaceExistingFiles");
inline const QString deleteSourcesAfterCreate = QStringLiteral("QuilloraArchiverDeleteSourcesAfterCreate");
inline const QString deleteArchiveAfterExtract = QStringLiteral("QuilloraArchiverDeleteArchiveAfterExtract");
inline const QString testArchiveAfterCreate = QStringLiteral("QuilloraArchiverTestArchiveAfterCreate");
inline const QString storeSymlinksAsLinks = QStringLiteral("QuilloraArchiverStoreSymlinksAsLinks");
inline const QString format = QStringLiteral("QuilloraArchiverFormat");
inline const QString compressionLevel = QStringLiteral("QuilloraArchiverCompressionLevel");
inline const QString encryptionEnabled = QStringLiteral("QuilloraArchiverEncryptionEnabled");
inline const QString zipEncryptionMethod = QStringLiteral("QuilloraArchiverZipEncryptionMethod");
inline const QString defaultBaseName = QStringLiteral("QuilloraArchiverDefaultBaseName");
// Written by the completion options, read by the completion sound.
inline const QString playSoundOnComplete = QStringLiteral("archiverPlaySoundOnComplete");
inline const QString completionSoundName = QStringLiteral("archiverCompletionSoundName");
}  // namespace ArchiverOptionKeys

inline const QString kArchiverDefaultBaseName = QStringLiteral("Archive");
inline const QString kArchiverDefaultCustomVolumeSize = QStringLiteral("500m");
inline const QString kArchiverDefaultCompletionSound = QStringLiteral("Ping");

ArchiverNamingMode storedNamingMode(const UserDefaults& defaults = UserDefaults::standard());
ArchiverVolumeSplitPreset storedVolumeSplitPreset(const UserDefaults& defaults = UserDefaults::standard());
QString storedCustomVolumeSplitSize(const UserDefaults& defaults = UserDefaults::standard());
// True when nothing at all is stored under the key; the stored Boolean otherwise.
bool storedReplaceExistingFiles(const UserDefaults& defaults = UserDefaults::standard());
ArchiveFormat storedArchiveFormat(const UserDefaults& defaults = UserDefaults::standard());
ArchiveCompressionLevel storedCompressionLevel(const UserDefaults& defaults = UserDefaults::standard());
ZipEncryptionMethod storedZipEncryptionMethod(const UserDefaults& defaults = UserDefaults::standard());
// The stored name cleaned by archiveBaseName; "Archive" when absent or cleaned to nothing.
QString storedDefaultBaseName(const UserDefaults& defaults = UserDefaults::standard());
// A flag option (the four off-by-default ones and the encryption flag): false when absent.
bool storedArchiverFlag(const QString& key, const UserDefaults& defaults = UserDefaults::standard());

void storeArchiveFormat(ArchiveFormat format, UserDefaults& defaults = UserDefaults::standard());
void storeCompressionLevel(ArchiveCompressionLevel level, UserDefaults& defaults = UserDefaults::standard());
void storeVolumeSplitPreset(ArchiverVolumeSplitPreset preset, UserDefaults& defaults = UserDefaults::standard());
