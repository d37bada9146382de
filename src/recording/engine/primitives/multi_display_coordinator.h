#pragma once

#include <QDateTime>
#include <atomic>
#include <QHash>
#include <QString>
#include <memory>
#include <mutex>
#include <optional>

class NotificationCenter;
class NotificationObserverSet;
class Scheduler;

// How much frame-buffer memory simultaneous display recordings may claim: a tenth of the
// machine's memory, a twentieth while a game runs. It only counts; it allocates nothing. The
// main display is always accepted; another display that does not fit may take the place of the
// most recently registered secondary display that claimed at least as much.
class MultiDisplayCoordinator {
 public:
  struct SharedResourcePool {
    int totalAvailableBuffers = 0;  // MB
    int allocatedBuffers = 0;       // MB
    int reservedForPrimaryDisplay = 0;
  };
  struct DisplayRecordingInfo {
    QString displayID;
    int width = 0;
    int height = 0;
    int priority = 0;  // 0 for the main display; later registrations higher
    int allocatedBuffers = 0;  // MB
    QDateTime lastFrameTime;
  };

  // Over the machine's memory, the default centre's game-mode notices and the main thread.
  static MultiDisplayCoordinator& shared();
  MultiDisplayCoordinator(double totalMemoryGB, NotificationCenter& center, Scheduler& scheduler);
  ~MultiDisplayCoordinator();
  MultiDisplayCoordinator(const MultiDisplayCoordinator&) = delete;
  MultiDisplayCoordinator& operator=(const MultiDisplayCoordinator&) = delete;

  // Ten 32-bit frames of the size, in whole mebibytes.
  static int claimMB(int width, int height);

  bool registerDisplay(const QString& displayID, int width, int height, bool primary);
  void unregisterDisplay(const QString& displayID);
  // Evicts a secondary display that claimed at least `neededMB`; true when one made room.
  bool reallocateResources(int neededMB);
  void enterGameMode();
  void exitGameMode();

  bool isGameModeActive() const;
  std::optional<SharedResourcePool> sharedResourcePool() const;
  int normalBufferAllocation() const { return m_normalBufferAllocation; }
  QHash<QString, DisplayRecordingInfo> activeDisplayRecordings() const;

 private:
  void setupSharedResourcePool();
  void observeGameModeNotifications();
  bool reallocateLocked(int neededMB);
  void releaseLocked(const QString& displayID);

  const int m_memoryMB;
  Scheduler& m_scheduler;
  std::unique_ptr<NotificationObserverSet> m_observers;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
  mutable std::mutex m_displayLock;
  QHash<QString, DisplayRecordingInfo> m_activeDisplayRecordings;
  std::optional<SharedResourcePool> m_sharedResourcePool;
  std::atomic<bool> m_isGameModeActive{false};
  int m_normalBufferAllocation = 0;
};
