#include "recording/engine/integration/all_displays_audio_choice.h"

#include "platform/capture/display_helpers.h"
#include "platform/capture/screen_descriptions.h"
#include "recording/manager/recording_display_order.h"
#include "settings/store/app_settings.h"

#include <QScreen>
#include <algorithm>

namespace {

// The menu-bar display's identifier; none without a screen.
std::optional<quint32> menuBarDisplayID() {
  QScreen* primary = primaryScreen();
  if (!primary) return std::nullopt;
  return displayID(primary);
}

}  // namespace

QList<ShareableDisplay> sortedRecordingDisplays(const QList<ShareableDisplay>& displays) {
  QList<quint32> ids;
  for (const ShareableDisplay& display : displays) ids.append(display.displayID);
  const QList<ScreenDescription> screens = ScreenDescriptions::current();
  QList<std::pair<int, ShareableDisplay>> keyed;
  for (const ShareableDisplay& display : displays)
    keyed.append({recordingDisplayOrderPosition(display.displayID, ids, screens), display});
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return a.second.displayID < b.second.displayID;
  });
  QList<ShareableDisplay> sorted;
  for (const auto& entry : keyed) sorted.append(entry.second);
  return sorted;
}

void sortedRecordingDisplays(SortedRecordingDisplaysCompletion completion) {
  ShareableContent::fetch([completion = std::move(completion)](std::optional<ShareableContent> content, QString error) {
    if (!content) {
      completion(std::nullopt, error);
      return;
    }
    completion(sortedRecordingDisplays(content->displays), QString());
  });
}

QString allDisplaysAudioDisplayLabel(const ShareableDisplay& display) {
  const QString size = QStringLiteral("%1×%2").arg(display.width()).arg(display.height());
  const quint32 mainID = displayID(nullptr);
  for (const ScreenDescription& screen : ScreenDescriptions::current())
    if (screen.displayID.value_or(mainID) == display.displayID) return screen.name + QStringLiteral(" — ") + size;
  return size;
}

quint32 allDisplaysAudioEffectiveDisplayID(const QList<ShareableDisplay>& displays) {
  const std::optional<quint32> menuBar = menuBarDisplayID();
  if (displays.isEmpty()) return menuBar.value_or(displayID(nullptr));
  if (menuBar)
    for (const ShareableDisplay& display : displays)
      if (display.displayID == *menuBar) return display.displayID;
  return displays.first().displayID;
}

void setAllDisplaysAudioDisplay(quint32 displayID, AppSettings& settings) {
  const std::optional<quint32> menuBar = menuBarDisplayID();
  settings.setAllDisplaysAudioDisplayID(menuBar && *menuBar == displayID ? std::nullopt : std::optional<quint32>(displayID));
}

QString allDisplaysAudioShortSummary(const AppSettings& settings, const QList<ShareableDisplay>& displays) {
  if (settings.allDisplaysDuplicateAudioToAllFiles()) return QStringLiteral("Every file");
  const QString oneFile = QStringLiteral("1 file");
  if (displays.isEmpty()) return oneFile;
  const quint32 chosen = settings.allDisplaysAudioDisplayID().value_or(allDisplaysAudioEffectiveDisplayID(displays));
  const auto it = std::find_if(displays.begin(), displays.end(),
                               [chosen](const ShareableDisplay& d) { return d.displayID == chosen; });
  if (it == displays.end()) return oneFile;
  const QString label = allDisplaysAudioDisplayLabel(*it);
  const qsizetype dash = label.indexOf(QStringLiteral("—"));
  const QString name = (dash >= 0 ? label.left(dash) : label).trimmed();
  return oneFile + QStringLiteral(" · ") + (name.isEmpty() ? label : name);
}

QString allDisplaysAudioSummary(const AppSettings& settings) {
  if (settings.allDisplaysDuplicateAudioToAllFiles()) return QStringLiteral("All-displays audio: same audio on every file");
  return QStringLiteral("All-displays audio: 1 file. ") + recordingAudioTargetDescription(settings.allDisplaysAudioDisplayID());
}
