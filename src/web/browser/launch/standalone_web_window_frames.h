#pragma once

#include <QList>
#include <QRect>
#include <QRectF>
#include <QUrl>
#include <QSize>
#include <QString>
#include <QUuid>
#include <optional>

class UserDefaults;

// What a standalone browser window (capture or recording) opens with: its own identity, the
// first address and, for a window opened beside another, that window's frame.
struct StandaloneWebWindowConfiguration {
  QUuid windowID;
  QUrl initialURL;
  std::optional<QRectF> cascadeReferenceFrame;
};

// Where standalone browser windows stood, under "<prefix><window id>" in the user defaults as
// frame strings (y-down screen coordinates). Shared by the standalone capture and recording
// windows. Main thread only.
namespace StandaloneWebWindowFrames {

inline const QString kCapturePrefix = QStringLiteral("StandaloneWebCaptureWindowFrame.");
inline const QString kRecordingPrefix = QStringLiteral("StandaloneWebRecordingWindowFrame.");
inline constexpr double kCascadeOffset = 28;
inline const QSize kDefaultSize(900, 700);

QString frameKey(const QString& prefix, const QUuid& windowID);

// At least 80 × 80 of the frame lies on one of the screens' usable areas.
bool isStandaloneWindowFrameVisible(const QRectF& frame, const QList<QRectF>& screenAreas);
bool isStandaloneWindowFrameVisible(const QRectF& frame);

// The stored frame when it is at least 600 × 400 and visible.
std::optional<QRectF> storedStandaloneWindowFrame(const UserDefaults& defaults, const QString& prefix,
                                                  const QUuid& windowID, const QList<QRectF>& screenAreas);
void saveStandaloneWindowFrame(UserDefaults& defaults, const QString& prefix, const QUuid& windowID,
                               const QRectF& frame);

// The frame cut to the usable area of the first screen it meets (else the main one, index
// `mainIndex`); unchanged without a main screen.
QRectF clampStandaloneWindowFrameToScreen(const QRectF& frame, const QList<QRectF>& screenFrames,
                                          const QList<QRectF>& screenAreas, int mainIndex);
QRectF clampStandaloneWindowFrameToScreen(const QRectF& frame);

// Where a new standalone window goes: beside the reference frame (28 right and down, cut to the
// screen), else where this window id last stood, else 900 × 700 centred on the main screen.
QRect initialStandaloneWindowFrame(const UserDefaults& defaults, const QString& prefix,
                                   const StandaloneWebWindowConfiguration& configuration);

}  // namespace StandaloneWebWindowFrames
