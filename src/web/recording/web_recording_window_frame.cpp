#include "web/recording/web_recording_window_frame.h"

#include "platform/foundation/user_defaults.h"
#include "platform/foundation/window_frame_string.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace WebRecordingWindowFrame {

QString perWindowKeyPrefix() { return QStringLiteral("WebRecordingWindowFrame."); }

QString frameKey(const QUuid& windowID, bool isPrimaryWindow) {
  if (isPrimaryWindow) return QStringLiteral("WebRecordingWindowFrame");
  return perWindowKeyPrefix() + windowID.toString(QUuid::WithoutBraces).toUpper();
}

bool isFrameOnSomeScreen(const QRectF& frame, const QList<QRectF>& screenAreas) {
  const QRectF core = frame.adjusted(kVisibleInset, kVisibleInset, -kVisibleInset, -kVisibleInset);
  if (core.isEmpty()) return false;
  for (const QRectF& area : screenAreas)
    if (core.intersects(area)) return true;
  return false;
}

bool isFrameOnSomeScreen(const QRectF& frame) {
  QList<QRectF> areas;
  for (const QScreen* screen : QGuiApplication::screens()) areas.append(QRectF(screen->availableGeometry()));
  return isFrameOnSomeScreen(frame, areas);
}

std::optional<QRectF> storedWindowFrame(const UserDefaults& defaults, const QUuid& windowID, bool isPrimaryWindow,
                                        const QList<QRectF>& screenAreas) {
  const std::optional<QString> text = defaults.stringValue(frameKey(windowID, isPrimaryWindow));
  if (!text) return std::nullopt;
  const std::optional<QRectF> frame = WindowFrameString::decode(*text);
  if (!frame || frame->width() < kMinimumWidth || frame->height() < kMinimumHeight) return std::nullopt;
  if (!isFrameOnSomeScreen(*frame, screenAreas)) return std::nullopt;
  return frame;
}

bool restoreWindowFrame(QWidget& window, const QUuid& windowID, bool isPrimaryWindow, const UserDefaults& defaults) {
  QList<QRectF> areas;
  for (const QScreen* screen : QGuiApplication::screens()) areas.append(QRectF(screen->availableGeometry()));
  const std::optional<QRectF> frame = storedWindowFrame(defaults, windowID, isPrimaryWindow, areas);
  if (!frame) return false;
  window.setGeometry(frame->toRect());
  return true;
}

void saveWindowFrame(UserDefaults& defaults, const QUuid& windowID, bool isPrimaryWindow, const QRectF& frame) {
  defaults.set(frameKey(windowID, isPrimaryWindow), WindowFrameString::encode(frame));
}

}  // namespace WebRecordingWindowFrame
