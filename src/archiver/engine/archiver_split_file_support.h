#pragma once

#include "archiver/engine/archive_format.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// How large each volume of a new archive may be; stored by its raw value ("none", "mb100",
// "mb650", "dvd4700", "custom"), which only those exact strings read back.
enum class ArchiverVolumeSplitPreset { none, mb100, mb650, dvd4700, custom };

template <>
struct ArchiverRawValues<ArchiverVolumeSplitPreset> {
  static constexpr std::array<std::pair<ArchiverVolumeSplitPreset, const char*>, 5> table{
      {{ArchiverVolumeSplitPreset::none, "none"},
       {ArchiverVolumeSplitPreset::mb100, "mb100"},
       {ArchiverVolumeSplitPreset::mb650, "mb650"},
       {ArchiverVolumeSplitPreset::dvd4700, "dvd4700"},
       {ArchiverVolumeSplitPreset::custom, "custom"}}};
};

// 7-Zip's volume size for the preset ("100m", "650m", "4700m"); `custom` takes the user's text,
// trimmed; none when the archive is not split.
std::optional<QString> volumeSizeArgument(ArchiverVolumeSplitPreset preset, const QString& customSizeText);

inline constexpr const char* kArchiverVolumeSizePrompt = "Enter a 7-Zip volume size (for example: 100m, 650m, 4g).";

// Recognises one complete set of numbered parts (name.001, name.002, … or name.part1, …) among
// files the user picked or dropped, so they can be joined back into one file.
namespace ArchiverSplitFileSupport {

struct SplitFileSet {
  QStringList partURLs;    // every part, first part first
  QString outputBaseName;  // the parts' common name without the number, e.g. backup.7z

  bool operator==(const SplitFileSet&) const = default;
};

struct Candidate {
  QString baseName;  // the name up to the number, letter case as given
  qint64 index = 0;
  QString url;
};

std::optional<Candidate> parseCandidate(const QString& path);
// One set when the whole list is exactly one complete set numbered 1, 2, 3, …; else none.
std::optional<SplitFileSet> splitFileSets(const QStringList& paths);

inline constexpr const char* kSelectSplitSetMessage =
    "Select all parts of one numbered split set (for example: file.001, file.002).";

}  // namespace ArchiverSplitFileSupport
