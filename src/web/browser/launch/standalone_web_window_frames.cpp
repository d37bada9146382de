#include "web/browser/launch/standalone_web_window_frames.h"

#include "platform/foundation/user_defaults.h"
#include "platform/foundation/window_frame_string.h"
#include "platform/foundation/window_frame_geometry.h"

#include <QGuiApplication>
#include <QScreen>

namespace StandaloneWebWindowFrames {

namespace {

QList<QRectF> standaloneScreenAreas() {
  QList<QRectF> areas;
  for (const QScreen* screen : QGuiApplication::screens()) areas.append(QRectF(screen->availableGeometry()));
  return areas;
}

QList<QRectF> standaloneScreenFrames() {
  QList<QRectF> frames;
  for (const QScreen* screen : QGuiApplication::screens()) frames.append(QRectF(screen->geometry()));
  return frames;
}

}  // namespace

QString frameKey(const QString& prefix, const QUuid& windowID) {
  return prefix + windowID.toString(QUuid::WithoutBraces).toUpper();
}

bool isStandaloneWindowFrameVisible(const QRectF& frame, const QList<QRectF>& screenAreas) {
  for (const QRectF& area : screenAreas) {
    const QRectF shared = frame.intersected(area);
    if (shared.width() >= 80 && shared.height() >= 80) return true;
  }
  return false;
}

bool isStandaloneWindowFrameVisible(const QRectF& frame) {
  return isStandaloneWindowFrameVisible(frame, standaloneScreenAreas());
}

std::optional<QRectF> storedStandaloneWindowFrame(const UserDefaults& defaults, const QString& prefix,
                                                  const QUuid& windowID, const QList<QRectF>& screenAreas) {
  const auto text = defaults.stringValue(frameKey(prefix, windowID));
  if (!text) return std::nullopt;
  const auto frame = WindowFrameString::decode(*text);
  if (!frame || frame->width() < 600 || frame->height() < 400) return std::nullopt;
  if (!isStandaloneWindowFrameVisible(*frame, screenAreas)) return std::nullopt;
  return frame;
}

void saveStandaloneWindowFrame(UserDefaults& defaults, const QString& prefix, const QUuid& windowID,
                               const QRectF& frame) {
  defaults.set(frameKey(prefix, windowID), WindowFrameString::encode(frame));
}

QRectF clampStandaloneWindowFrameToScreen(const QRectF& frame, const QList<QRectF>& screenFrames,
                                          const QList<QRectF>& screenAreas, int mainIndex) {
  int chosen = -1;
  for (int i = 0; i < screenFrames.size(); ++i) {
    if (screenFrames.at(i).intersects(frame)) {
      chosen = i;
      break;
    }
  }
  if (chosen < 0) chosen = mainIndex;
  if (chosen < 0 || chosen >= screenAreas.size()) return frame;
  // Cut to the usable area rather than moved: the window keeps its cascade position.
  return frame.intersected(screenAreas.at(chosen));
}

QRectF clampStandaloneWindowFrameToScreen(const QRectF& frame) {
  const auto screens = QGuiApplication::screens();
  return clampStandaloneWindowFrameToScreen(frame, standaloneScreenFrames(), standaloneScreenAreas(),
                                            int(screens.indexOf(QGuiApplication::primaryScreen())));
}

QRect initialStandaloneWindowFrame(const UserDefaults& defaults, const QString& prefix,
                                   const StandaloneWebWindowConfiguration& configuration) {
  if (configuration.cascadeReferenceFrame) {
    const QRectF cascaded = configuration.cascadeReferenceFrame->translated(kCascadeOffset, kCascadeOffset);
    const QRectF cut = clampStandaloneWindowFrameToScreen(cascaded);
    // A cascade that misses the screen entirely keeps the default placement below.
    if (!cut.isEmpty()) return cut.toRect();
  } else if (const auto stored =
                 storedStandaloneWindowFrame(defaults, prefix, configuration.windowID, standaloneScreenAreas())) {
    return stored->toRect();
  }
  const QScreen* screen = QGuiApplication::primaryScreen();
  return WindowFrameGeometry::centredFrame(QSizeF(kDefaultSize),
                                           screen ? std::optional<QRectF>(screen->availableGeometry()) : std::nullopt)
      .toRect();
}

}  // namespace StandaloneWebWindowFrames
