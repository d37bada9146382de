#pragma once

#include <atomic>

// A process-wide slot through which a lower area reaches a service of a higher one: the higher
// area implements the interface and installs its instance at start-up (tests install a double);
// the caller asks installed() and copes with nullptr, which means the service is not part of
// this process yet. The instance is not owned.
template <class Interface>
class ServiceSlot {
 public:
  static Interface* installed() { return s_current.load(std::memory_order_acquire); }
  static void install(Interface* service) { s_current.store(service, std::memory_order_release); }

 protected:
  ~ServiceSlot() = default;

 private:
  static inline std::atomic<Interface*> s_current{nullptr};
};
