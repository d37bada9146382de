#pragma once

#include <QMetaType>
#include <QString>

// What the screen engine is doing; the recording manager publishes it.
enum class MobilityCoreState { idle, ready, recording, paused, stopping, finalizing };

inline QString mobilityCoreStateName(MobilityCoreState state) {
  switch (state) {
    case MobilityCoreState::idle: return QStringLiteral("idle");
    case MobilityCoreState::ready: return QStringLiteral("ready");
    case MobilityCoreState::recording: return QStringLiteral("recording");
    case MobilityCoreState::paused: return QStringLiteral("paused");
    case MobilityCoreState::stopping: return QStringLiteral("stopping");
    case MobilityCoreState::finalizing: return QStringLiteral("finalizing");
  }
  return QStringLiteral("idle");
}

// "MobilityCoreStateChanged" carries the new state as its object.
Q_DECLARE_METATYPE(MobilityCoreState)
