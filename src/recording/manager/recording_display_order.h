#pragma once

#include <QList>
#include <QString>
#include <optional>

struct ScreenDescription;

// The one order of displays for recordings (file names, control bar, session panel, display
// picker, audio sentence): the main display first, then the others by the left edge of their
// frame, and for equal left edges the lower screen first (the larger bottom edge, y pointing
// down). Main thread for the forms that read the live screens.

// The main display of a screen list: the given one when a screen has it, else the screen whose
// frame starts at the origin, else the first screen.
std::optional<quint32> recordingMainDisplayID(const QList<ScreenDescription>& screens,
                                              std::optional<quint32> mainDisplayID = std::nullopt);

QList<ScreenDescription> orderedRecordingScreens(const QList<ScreenDescription>& screens,
                                                 std::optional<quint32> mainDisplayID = std::nullopt);
QList<ScreenDescription> orderedRecordingScreens();

// 1-based position among the connected screens; none for a display without a screen.
std::optional<int> recordingDisplayPosition(quint32 displayID, const QList<ScreenDescription>& screens,
                                            std::optional<quint32> mainDisplayID = std::nullopt);
std::optional<int> recordingDisplayPosition(quint32 displayID);

// The display number: its position when connected; else N + 1 + the index of its first
// occurrence among the known displays without a screen, sorted ascending; else N + 1.
int recordingDisplayOrdinal(quint32 displayID, const QList<quint32>& knownDisplayIDs,
                            const QList<ScreenDescription>& screens, std::optional<quint32> mainDisplayID = std::nullopt);
int recordingDisplayOrdinal(quint32 displayID, const QList<quint32>& knownDisplayIDs = {});

// The number of a display (none: the primary one) among the connected screens.
int recordingDisplayNumber(std::optional<quint32> displayID, const QList<ScreenDescription>& screens,
                           quint32 primaryDisplayID);
int recordingDisplayNumber(std::optional<quint32> displayID);

// 0-based: recordingDisplayOrdinal - 1.
int recordingDisplayOrderPosition(quint32 displayID, const QList<quint32>& knownDisplayIDs);
int recordingDisplayOrderPosition(quint32 displayID, const QList<quint32>& knownDisplayIDs,
                                  const QList<ScreenDescription>& screens);

// "Audio is included with the recording for: <screen name>." or, for a display without a named
// screen, "... for display <n>." with its display number. None: the primary display.
QString recordingAudioTargetDescription(std::optional<quint32> displayID);
QString recordingAudioTargetDescription(std::optional<quint32> displayID, const QList<ScreenDescription>& screens,
                                        quint32 primaryDisplayID);

// The screens in recording order (main display by the screen list alone).
QList<ScreenDescription> recordingOrderedScreens(const QList<ScreenDescription>& screens);
