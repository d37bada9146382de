#pragma once

#include "platform/foundation/log.h"

#include <QString>
#include <functional>

// Calling the toolkit's doors: an empty door is logged as not wired and skipped.
namespace FloatingToolkitCall {

inline void notWired(const char* name) {
  qlog(QStringLiteral("🧰 FloatingToolkit: %1 not wired").arg(QLatin1String(name)));
}

template <class... Args, class... Given>
void run(const std::function<void(Args...)>& door, const char* name, Given&&... arguments) {
  if (!door) {
    notWired(name);
    return;
  }
  door(std::forward<Given>(arguments)...);
}

inline bool ask(const std::function<bool()>& door, const char* name) {
  if (!door) {
    notWired(name);
    return false;
  }
  return door();
}

inline int count(const std::function<int()>& door, const char* name) {
  if (!door) {
    notWired(name);
    return 0;
  }
  return door();
}

}  // namespace FloatingToolkitCall
