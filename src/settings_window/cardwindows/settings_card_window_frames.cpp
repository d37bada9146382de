#include "settings_window/cardwindows/settings_card_window_frames.h"

#include "platform/foundation/user_defaults.h"
#include "platform/foundation/window_frame_geometry.h"
#include "platform/foundation/window_frame_string.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSizeF>

namespace SettingsCardWindowFrames {

QString frameKey(SettingsPopoutCardID id) {
  return QStringLiteral("QuilloraSettingsCardWindowFrame.") + SettingsPopoutCardIDs::rawValue(id);
}

std::optional<QString> legacyFrameKey(SettingsPopoutCardID id) {
  switch (id) {
    case SettingsPopoutCardID::recentCaptures: return QStringLiteral("QuilloraSettingsCardWindowFrame.recentWebCaptures");
    case SettingsPopoutCardID::webCaptureSettings:
      return QStringLiteral("QuilloraSettingsCardWindowFrame.webCaptureSaveLocation");
    default: return std::nullopt;
  }
}

std::optional<QRectF> restore(UserDefaults& defaults, SettingsPopoutCardID id, const QList<QRectF>& screens) {
  const QSizeF minimum(SettingsPopoutCardIDs::minimumWindowSize(id));
  const QString key = frameKey(id);
  if (auto frame = WindowFrameGeometry::restorableFrame(defaults.stringValue(key), minimum, screens)) return frame;
  const std::optional<QString> legacy = legacyFrameKey(id);
  if (!legacy) return std::nullopt;
  const std::optional<QString> stored = defaults.stringValue(*legacy);
  auto frame = WindowFrameGeometry::restorableFrame(stored, minimum, screens);
  if (!frame) return std::nullopt;
  defaults.set(key, *stored);
  defaults.remove(*legacy);
  return frame;
}

void save(UserDefaults& defaults, SettingsPopoutCardID id, const QRectF& frame) {
  defaults.set(frameKey(id), WindowFrameString::encode(frame));
}

QList<QRectF> screenAreas() {
  QList<QRectF> areas;
  for (const QScreen* screen : QGuiApplication::screens()) areas << QRectF(screen->availableGeometry());
  return areas;
}

QRectF centredOnPrimaryScreen(const QSizeF& size) {
  const QScreen* primary = QGuiApplication::primaryScreen();
  return WindowFrameGeometry::centredFrame(size, primary ? std::optional<QRectF>(primary->availableGeometry()) : std::nullopt);
}

QString undockedFrameKey(SettingsPopoutCardID id) {
  return QStringLiteral("QuilloraSettingsUndockedCardWindowFrame.") + SettingsPopoutCardIDs::rawValue(id);
}

std::optional<QRectF> restoreUndocked(const UserDefaults& defaults, SettingsPopoutCardID id, const QList<QRectF>& screens) {
  return WindowFrameGeometry::restorableFrame(defaults.stringValue(undockedFrameKey(id)),
                                              QSizeF(SettingsPopoutCardIDs::minimumWindowSize(id)), screens);
}

void saveUndocked(UserDefaults& defaults, SettingsPopoutCardID id, const QRectF& frame) {
  defaults.set(undockedFrameKey(id), WindowFrameString::encode(frame));
}

}  // namespace SettingsCardWindowFrames
