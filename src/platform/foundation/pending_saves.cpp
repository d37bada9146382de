#include "platform/foundation/pending_saves.h"

#include <atomic>

namespace {
std::atomic<int> pending{0};
}  // namespace

namespace PendingSaves {

Token begin() {
  pending.fetch_add(1);
  return Token(static_cast<const void*>(&pending), [](const void*) { pending.fetch_sub(1); });
}

int count() { return pending.load(); }

}  // namespace PendingSaves
