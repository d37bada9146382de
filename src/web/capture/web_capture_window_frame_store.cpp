#include "web/capture/web_capture_window_frame_store.h"

#include "platform/foundation/user_defaults.h"
#include "platform/foundation/window_frame_string.h"
#include "web/browser/browser_window_frame_keys.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <algorithm>

namespace WebCaptureWindowFrameStore {

namespace {
const QString kSharedFrameKey = QStringLiteral("WebCaptureWindowFrame");

QString perWindowFrameKey(const QUuid& windowID) {
  return BrowserWindowFrameKeys::key(perWindowFrameKeyPrefix(), windowID);
}

QList<QRectF> connectedScreenFrames() {
  QList<QRectF> frames;
  for (const QScreen* screen : QGuiApplication::screens()) frames.append(QRectF(screen->geometry()));
  return frames;
}

QList<QRectF> connectedScreenAreas() {
  QList<QRectF> areas;
  for (const QScreen* screen : QGuiApplication::screens()) areas.append(QRectF(screen->availableGeometry()));
  return areas;
}

int primaryScreenIndex() {
  const auto screens = QGuiApplication::screens();
  return static_cast<int>(screens.indexOf(QGuiApplication::primaryScreen()));
}
}  // namespace

QStringList webCaptureWindowFrameKeys(const QUuid& windowID, bool usesPrimaryFramePersistence) {
  if (usesPrimaryFramePersistence) return {kSharedFrameKey, perWindowFrameKey(windowID)};
  return {perWindowFrameKey(windowID)};
}

std::optional<QRectF> storedWebCaptureWindowFrame(const UserDefaults& defaults, const QUuid& windowID,
                                                  bool usesPrimaryFramePersistence,
                                                  const QList<QRectF>& screenAreas) {
  for (const QString& key : webCaptureWindowFrameKeys(windowID, usesPrimaryFramePersistence)) {
    const auto text = defaults.stringValue(key);
    if (!text) continue;
    const auto frame = WindowFrameString::decode(*text);
    if (!frame || frame->width() < kMinimumWidth || frame->height() < kMinimumHeight) continue;
    const QRectF core = frame->adjusted(kVisibleInset, kVisibleInset, -kVisibleInset, -kVisibleInset);
    for (const QRectF& area : screenAreas) {
      if (core.intersects(area)) return frame;
    }
  }
  return std::nullopt;
}

bool restoreWebCaptureWindowFrame(QWindow& window, const QUuid& windowID, bool usesPrimaryFramePersistence,
                                  const UserDefaults& defaults) {
  const auto frame = storedWebCaptureWindowFrame(defaults, windowID, usesPrimaryFramePersistence, connectedScreenAreas());
  if (!frame) return false;
  // The stored rectangle includes the decorations; the window's geometry does not.
  window.setGeometry(frame->toRect().marginsRemoved(window.frameMargins()));
  return true;
}

QString perWindowFrameKeyPrefix() { return kSharedFrameKey + QLatin1Char('.'); }

bool saveWebCaptureWindowFrame(UserDefaults& defaults, const QUuid& windowID, bool usesPrimaryFramePersistence,
                               const QRectF& frame, const QList<QRectF>& screens) {
  const bool fitsAScreen = std::any_of(screens.begin(), screens.end(), [&frame](const QRectF& screen) {
    return frame.width() <= screen.width() + 0.5 && frame.height() <= screen.height() + 0.5;
  });
  if (!screens.isEmpty() && !fitsAScreen) return false;
  const QString text = WindowFrameString::encode(frame);
  defaults.set(perWindowFrameKey(windowID), text);
  if (usesPrimaryFramePersistence) defaults.set(kSharedFrameKey, text);
  return true;
}

bool saveWebCaptureWindowFrame(UserDefaults& defaults, const QUuid& windowID, bool usesPrimaryFramePersistence,
                               const QRectF& frame) {
  return saveWebCaptureWindowFrame(defaults, windowID, usesPrimaryFramePersistence, frame, connectedScreenFrames());
}

QRectF clampWebCaptureWindowFrameToScreen(const QRectF& frame, const QList<QRectF>& screenAreas, int mainIndex) {
  if (screenAreas.isEmpty()) return frame;
  QRectF area = mainIndex >= 0 && mainIndex < screenAreas.size() ? screenAreas.at(mainIndex) : screenAreas.first();
  for (const QRectF& candidate : screenAreas) {
    if (candidate.intersects(frame)) {
      area = candidate;
      break;
    }
  }
  QRectF result = frame;
  if (result.right() > area.right()) result.moveRight(area.right());
  if (result.left() < area.left()) result.moveLeft(area.left());
  if (result.top() < area.top()) result.moveTop(area.top());
  if (result.bottom() > area.bottom()) result.moveBottom(area.bottom());
  return result;
}

QRectF clampWebCaptureWindowFrameToScreen(const QRectF& frame) {
  return clampWebCaptureWindowFrameToScreen(frame, connectedScreenAreas(), primaryScreenIndex());
}

}  // namespace WebCaptureWindowFrameStore
