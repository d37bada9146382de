#pragma once

#include "settings_window/cards/settings_popout_card_id.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <optional>

class UserDefaults;

// Where each slice window's frame is remembered: "QuilloraSettingsCardWindowFrame." and the
// card's raw value, in the "{{x, y}, {w, h}}" form, global coordinates. Two cards were renamed;
// their old keys are read once and moved to the new ones.
namespace SettingsCardWindowFrames {

QString frameKey(SettingsPopoutCardID id);
// The key the card's frame was stored under before its rename; none for the other cards.
std::optional<QString> legacyFrameKey(SettingsPopoutCardID id);

// The stored frame when it is at least the card's minimum size and lies on one of `screens`
// (available areas). When the card's own key does not give one, its legacy key is tried by the
// same rule; a frame found there is copied to the card's own key and the legacy key removed.
// Otherwise nothing is changed and none is returned.
std::optional<QRectF> restore(UserDefaults& defaults, SettingsPopoutCardID id, const QList<QRectF>& screens);
void save(UserDefaults& defaults, SettingsPopoutCardID id, const QRectF& frame);

// The available areas of the screens now, in the system's order.
QList<QRectF> screenAreas();
// A window of `size` centred on the primary screen (at the origin without one).
QRectF centredOnPrimaryScreen(const QSizeF& size);

// The parked panel's frame: "QuilloraSettingsUndockedCardWindowFrame." and the card's raw value,
// reused by the same rule (no legacy keys; a frame above the card's maximum size is kept).
QString undockedFrameKey(SettingsPopoutCardID id);
std::optional<QRectF> restoreUndocked(const UserDefaults& defaults, SettingsPopoutCardID id, const QList<QRectF>& screens);
void saveUndocked(UserDefaults& defaults, SettingsPopoutCardID id, const QRectF& frame);

}  // namespace SettingsCardWindowFrames
