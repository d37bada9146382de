#include "recording/manager/recording_display_order.h"

#include "platform/capture/display_helpers.h"
#include "platform/capture/screen_descriptions.h"

#include <QScreen>
#include <algorithm>

QList<ScreenDescription> recordingOrderedScreens(const QList<ScreenDescription>& screens) {
  QList<ScreenDescription> ordered = screens;
  std::stable_sort(ordered.begin(), ordered.end(), [](const ScreenDescription& a, const ScreenDescription& b) {
    if (a.frame.left() != b.frame.left()) return a.frame.left() < b.frame.left();
    return a.frame.top() < b.frame.top();
  });
  return ordered;
}

int recordingDisplayOrderPosition(quint32 displayID, const QList<quint32>& knownDisplayIDs,
                                  const QList<ScreenDescription>& screens) {
  const QList<ScreenDescription> ordered = recordingOrderedScreens(screens);
  for (int i = 0; i < ordered.size(); ++i)
    if (ordered[i].displayID == displayID) return i;
  QList<quint32> withoutScreen;
  for (quint32 id : knownDisplayIDs) {
    const bool hasScreen = std::any_of(ordered.begin(), ordered.end(),
                                       [id](const ScreenDescription& s) { return s.displayID == id; });
    if (!hasScreen && !withoutScreen.contains(id)) withoutScreen.append(id);
  }
  if (!withoutScreen.contains(displayID)) withoutScreen.append(displayID);
  std::sort(withoutScreen.begin(), withoutScreen.end());
  return int(ordered.size()) + int(withoutScreen.indexOf(displayID));
}

int recordingDisplayOrderPosition(quint32 displayID, const QList<quint32>& knownDisplayIDs) {
  return recordingDisplayOrderPosition(displayID, knownDisplayIDs, ScreenDescriptions::current());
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
  QList<quint32> known;
  for (const ScreenDescription& screen : screens)
    if (screen.displayID) known.append(*screen.displayID);
  const int number = std::max(1, recordingDisplayOrderPosition(id, known, screens) + 1);
  return QStringLiteral("Audio is included with the recording for display %1.").arg(number);
}

QString recordingAudioTargetDescription(std::optional<quint32> displayID) {
  QScreen* primary = primaryScreen();
  const quint32 primaryID = primary ? ::displayID(primary) : ::displayID(nullptr);
  return recordingAudioTargetDescription(displayID, ScreenDescriptions::current(), primaryID);
}
