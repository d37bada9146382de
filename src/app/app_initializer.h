#pragma once

class Scheduler;
struct StartupHooks;
class UserNotificationCenter;

// The ordered start-up that runs while the application object is created: monitors, the
// notification category, hot keys, output folders and capture history, then the steps that
// follow 0 s, 0.1 s and 0.5 s later on the interface thread.
class AppInitializer {
 public:
  AppInitializer(const StartupHooks& hooks, Scheduler& scheduler, UserNotificationCenter& notifications);
  void initializeApp();

 private:
  const StartupHooks& m_hooks;
  Scheduler& m_scheduler;
  UserNotificationCenter& m_notifications;
};
