#pragma once

#include <QList>
#include <QString>
#include <optional>

struct ScreenDescription;

// Where displays stand in recording order, and the sentence that says which display's file gets
// the audio. Main thread (they read the screen list).

// Displays with a screen first, in the recording screen order (left to right, then top to
// bottom); displays without a screen after them, by ascending identifier among the listed
// identifiers that have no screen.
int recordingDisplayOrderPosition(quint32 displayID, const QList<quint32>& knownDisplayIDs);
int recordingDisplayOrderPosition(quint32 displayID, const QList<quint32>& knownDisplayIDs,
                                  const QList<ScreenDescription>& screens);

// "Audio is included with the recording for: <screen name>." or, for a display without a named
// screen, "... for display <n>." with its 1-based recording position. None: the primary display.
QString recordingAudioTargetDescription(std::optional<quint32> displayID);
QString recordingAudioTargetDescription(std::optional<quint32> displayID, const QList<ScreenDescription>& screens,
                                        quint32 primaryDisplayID);

// The screens in recording order.
QList<ScreenDescription> recordingOrderedScreens(const QList<ScreenDescription>& screens);
