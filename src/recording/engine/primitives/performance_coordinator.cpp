#include "recording/engine/primitives/performance_coordinator.h"

#include "hardware/hardware_detector.h"
#include "hardware/hardware_encoding_optimizer.h"
#include "platform/foundation/log.h"
#include "recording/engine/primitives/multi_display_coordinator.h"

PerformanceCoordinator& PerformanceCoordinator::shared() {
  static PerformanceCoordinator* coordinator = new PerformanceCoordinator();
  return *coordinator;
}

PerformanceCoordinator::PerformanceCoordinator()
    : encodingOptimizer(HardwareEncodingOptimizer::shared()),
      displayCoordinator(MultiDisplayCoordinator::shared()),
      detector(AppleSiliconDetector::shared()) {
  qlog(QStringLiteral("🚀 PerformanceCoordinator: Initialized (facade for encoding + display coordination)"));
}
