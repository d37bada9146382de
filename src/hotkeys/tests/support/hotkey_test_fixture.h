#pragma once

#include "hotkeys/hotkey_manager.h"
#include "platform/desktop/global_hotkey_facility.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "recording/manager/recording_manager.h"

#include <QSet>
#include <QStringList>
#include <memory>

// A desktop without X: records what is registered, refuses what the test says another
// application holds, and lets the test press shortcuts.
class FakeHotkeyFacility final : public GlobalHotkeyFacility {
 public:
  struct Live {
    quint32 keysym;
    quint8 modifiers;
    Precedence precedence;
    ReleasedHandler handler;
  };

  Result registerHotkey(quint32 keysym, quint8 modifiers, Precedence precedence, ReleasedHandler onReleased) override;
  std::unique_ptr<GlobalHotkeyRegistration> addKeyDownMonitor(KeyDownHandler handler) override;
  void setSuspended(bool s) override { suspended = s; }

  // Releases the shortcut: runs the handler of the registration that holds it.
  bool release(quint32 keysym, quint8 modifiers);
  int liveCount() const { return int(live.size()); }

  QSet<QPair<quint32, quint8>> heldElsewhere;
  std::map<int, Live> live;
  std::map<int, KeyDownHandler> monitors;
  bool monitorsAvailable = true;
  bool suspended = false;
  int nextId = 1;
};

// A recording double of every call the dispatcher makes; queries answer from `answers`.
struct RecordingTargets {
  QStringList calls;
  QSet<QString> yes;  // names of queries that answer true
  QList<quint32> displays{1, 2};
  MobilityCoreState engineState = MobilityCoreState::idle;
  HotkeyActionTargets make();
};

// A manager on a scratch defaults domain with a private centre, scheduler and facility.
struct HotkeyFixture {
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  TestScheduler scheduler;
  RecordingManager recording{center};
  FakeHotkeyFacility facility;
  RecordingTargets targets;
  std::unique_ptr<HotkeyManager> manager;

  HotkeyManager& make(const HotkeySettings& settings = {});
  void storeJson(const QByteArray& json);
  QByteArray storedJson() const;
};
