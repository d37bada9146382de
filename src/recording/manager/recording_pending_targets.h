#pragma once

#include "recording/engine/core/mobility_core_options.h"

#include <QRectF>
#include <QString>
#include <QUuid>
#include <optional>
#include <vector>

// What the pickers chose for the next recording. A pick of one kind leaves the other kinds'
// fields alone; the file-name segment applies to one start only.
struct RecordingPendingTargets {
  std::optional<quint32> windowID;
  std::vector<quint32> multiWindowIDs;
  int micSlot = 1;  // 1-based: the target whose file carries the microphone
  std::optional<QRectF> region;  // display-local, origin at the display's top-left
  std::optional<quint32> regionDisplayID;
  std::vector<RegionTarget> multiRegions;
  std::optional<quint32> selectedDisplayID;
  std::optional<QString> outputFileNameSegment;
  std::optional<QUuid> webRecordingTabID;

  bool operator==(const RecordingPendingTargets&) const = default;

  // Nothing picked; the microphone slot does not count.
  bool isEmpty() const {
    return !windowID && multiWindowIDs.empty() && !region && !regionDisplayID && multiRegions.empty() &&
           !selectedDisplayID && !outputFileNameSegment && !webRecordingTabID;
  }
};
