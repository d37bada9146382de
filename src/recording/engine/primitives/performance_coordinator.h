#pragma once

class AppleSiliconDetector;
class HardwareEncodingOptimizer;
class MultiDisplayCoordinator;

// The three shared performance services the recording engines use, in one place: the encoder
// settings, the display memory budget and the hardware facts.
class PerformanceCoordinator {
 public:
  static PerformanceCoordinator& shared();

  HardwareEncodingOptimizer& encodingOptimizer;
  MultiDisplayCoordinator& displayCoordinator;
  AppleSiliconDetector& detector;

 private:
  PerformanceCoordinator();
};
