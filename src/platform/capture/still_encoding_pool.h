#pragma once

class QThreadPool;

// Helper threads for the still encoders' strips, one less than the CPUs this process may use
// (the calling thread encodes strips as well). Of its own, so that strips never queue behind the
// application's long jobs; it lives as long as the process.
namespace StillEncodingPool {

QThreadPool& instance();

}  // namespace StillEncodingPool
