#pragma once

#include <QColor>
#include <QList>
#include <QString>

class AppSettings;

// Which guide chips the "Guides" row of the engine-and-quality card offers for the settings as
// they stand, in row order, with the tint each capsule takes.
namespace RecordingTabGuideChips {

enum class Chip { quickSetup, engineComparison, displayQuality, allDisplays };

struct Entry {
  Chip chip;
  QString label;
  QString systemImage;
  QColor tint;
  bool enabled = true;  // only Quick setup is ever disabled (while a recording runs)
};

// Quick setup exists for the screen engines "sc" and "appcore" (exact, case-sensitive).
bool showsQuickSetupChip(const QString& recordingEngine);
// The chips for the engine and the all-displays recording mode; `quickSetupEnabled` as the host
// passes it.
QList<Entry> chips(const QString& recordingEngine, bool allDisplaysRecordingMode, bool quickSetupEnabled);
QList<Entry> chips(const AppSettings& settings, bool quickSetupEnabled);

}  // namespace RecordingTabGuideChips
