#pragma once

#include "platform/capture/shareable_content.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class AppSettings;

// Which display's file carries the audio of an all-displays recording, as the display picker,
// the floating toolkit and the Recording settings show and change it. The recording itself
// resolves the stored choice against the live displays (QuilloraMobilityCoreIntegration).
// Main thread: they read the screen list.

// The displays of the current shareable content in recording order (equal positions by ascending
// identifier); with none and the reason when the content cannot be read.
using SortedRecordingDisplaysCompletion = std::function<void(std::optional<QList<ShareableDisplay>> displays, QString error)>;
void sortedRecordingDisplays(SortedRecordingDisplaysCompletion completion);
QList<ShareableDisplay> sortedRecordingDisplays(const QList<ShareableDisplay>& displays);

// "<screen name> — <width>×<height>", or the size alone for a display without a screen.
QString allDisplaysAudioDisplayLabel(const ShareableDisplay& display);
// The display used when none is chosen: the menu-bar (primary) display when listed, else the
// first listed; for an empty list the primary display, else the main display.
quint32 allDisplaysAudioEffectiveDisplayID(const QList<ShareableDisplay>& displays);
// Stores the choice; choosing the primary display stores none (the default).
void setAllDisplaysAudioDisplay(quint32 displayID, AppSettings& settings);
// "Every file", "1 file", or "1 file · <screen name>" for a menu or a button.
QString allDisplaysAudioShortSummary(const AppSettings& settings, const QList<ShareableDisplay>& displays);
// One status line: "All-displays audio: same audio on every file" or "All-displays audio: 1 file. " + where.
QString allDisplaysAudioSummary(const AppSettings& settings);
