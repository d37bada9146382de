#include "recording/manager/recording_display_order.h"

#include "platform/capture/display_helpers.h"
#include "platform/capture/screen_descriptions.h"

#include <QScreen>
#include <algorithm>

namespace {

quint32 livePrimaryDisplayID() {
  QScreen* primary = primaryScreen();
  return primary ? displayID(primary) : displayID(nullptr);
}

}  // namespace

std::optional<quint32> recordingMainDisplayID(const QList<ScreenDescription>& screens,
                                              std::optional<quint32> mainDisplayID) {
  if (mainDisplayID)
    for (const ScreenDescription& screen : screens)
      if (screen.displayID == mainDisplayID) return mainDisplayID;
  for (const ScreenDescription& screen : screens)
    if (screen.frame.topLeft() == QPointF(0, 0) && screen.displayID) return screen.displayID;
  for (const ScreenDescription& screen : screens)
    if (screen.displayID) return screen.displayID;
  return std::nullopt;
}

QList<ScreenDescription> orderedRecordingScreens(const QList<ScreenDescription>& screens,
                                                 std::optional<quint32> mainDisplayID) {
  if (screens.isEmpty()) return {};
  const std::optional<quint32> main = recordingMainDisplayID(screens, mainDisplayID);
  QList<ScreenDescription> ordered;
  QList<ScreenDescription> others;
  for (const ScreenDescription& screen : screens) {
    if (ordered.isEmpty() && main && screen.displayID == main) ordered.append(screen);
    else others.append(screen);
  }
  if (ordered.isEmpty()) ordered.append(others.takeFirst());
  std::stable_sort(others.begin(), others.end(), [](const ScreenDescription& a, const ScreenDescription& b) {
    if (a.frame.left() != b.frame.left()) return a.frame.left() < b.frame.left();
    return a.frame.bottom() > b.frame.bottom();
  });
  ordered.append(others);
  return ordered;
}

QList<ScreenDescription> orderedRecordingScreens() {
  return orderedRecordingScreens(ScreenDescriptions::current(), livePrimaryDisplayID());
}

QList<ScreenDescription> recordingOrderedScreens(const QList<ScreenDescription>& screens) {
  return orderedRecordingScreens(screens);
}

std::optional<int> recordingDisplayPosition(quint32 displayID, const QList<ScreenDescription>& screens,
                                            std::optional<quint32> mainDisplayID) {
  const QList<ScreenDescription> ordered = orderedRecordingScreens(screens, mainDisplayID);
  for (int i = 0; i < ordered.size(); ++i)
    if (ordered[i].displayID == displayID) return i + 1;
  return std::nullopt;
}

std::optional<int> recordingDisplayPosition(quint32 displayID) {
  return recordingDisplayPosition(displayID, ScreenDescriptions::current(), livePrimaryDisplayID());
}

int recordingDisplayOrdinal(quint32 displayID, const QList<quint32>& knownDisplayIDs,
                            const QList<ScreenDescription>& screens, std::optional<quint32> mainDisplayID) {
  if (const std::optional<int> position = recordingDisplayPosition(displayID, screens, mainDisplayID)) return *position;
  const int connected = int(screens.size());
  QList<quint32> withoutScreen;
  for (quint32 id : knownDisplayIDs) {
    const bool hasScreen =
        std::any_of(screens.begin(), screens.end(), [id](const ScreenDescription& s) { return s.displayID == id; });
    if (!hasScreen) withoutScreen.append(id);
  }
  std::sort(withoutScreen.begin(), withoutScreen.end());
  const qsizetype index = withoutScreen.indexOf(displayID);
  return index < 0 ? connected + 1 : connected + 1 + int(index);
}

int recordingDisplayOrdinal(quint32 displayID, const QList<quint32>& knownDisplayIDs) {
  return recordingDisplayOrdinal(displayID, knownDisplayIDs, ScreenDescriptions::current(), livePrimaryDisplayID());
}

int recordingDisplayNumber(std::optional<quint32> displayID, const QList<ScreenDescription>& screens,
                           quint32 primaryDisplayID) {
  const quint32 id = displayID.value_or(primaryDisplayID);
  QList<quint32> known;
  for (const ScreenDescription& screen : screens)
    if (screen.displayID) known.append(*screen.displayID);
  return recordingDisplayOrdinal(id, known, screens, primaryDisplayID);
}

int recordingDisplayNumber(std::optional<quint32> displayID) {
  return recordingDisplayNumber(displayID, ScreenDescriptions::current(), livePrimaryDisplayID());
}

int recordingDisplayOrderPosition(quint32 displayID, const QList<quint32>& knownDisplayIDs,
                                  const QList<ScreenDescription>& screens) {
  return recordingDisplayOrdinal(displayID, knownDisplayIDs, screens) - 1;
}

int recordingDisplayOrderPosition(quint32 displayID, const QList<quint32>& knownDisplayIDs) {
  return recordingDisplayOrdinal(displayID, knownDisplayIDs) - 1;
}

QString recordingAudioTargetDescription(std::optional<quint32> displayID, const QList<ScreenDescription>& screens,
                                        quint32 primaryDisplayID) {
  const quint32 id = displayID.value_or(primaryDisplayID);
  for (const ScreenDescription& screen : screens) {
    if (screen.displayID != id) continue;
    const QString name = screen.name.trimmed();
    if (!name.isEmpty()) return QStringLiteral("Audio is included with the recording for: ") + name + QStringLiteral(".");
    break;
  }
  const int number = std::max(1, recordingDisplayNumber(displayID, screens, primaryDisplayID));
  return QStringLiteral("Audio is included with the recording for display %1.").arg(number);
}

QString recordingAudioTargetDescription(std::optional<quint32> displayID) {
  return recordingAudioTargetDescription(displayID, ScreenDescriptions::current(), livePrimaryDisplayID());
}
