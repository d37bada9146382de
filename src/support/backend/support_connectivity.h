#pragma once

#include <functional>

class Scheduler;

// Whether this computer has no usable network path right now, as NetworkManager tells it: asked
// after a failed live-chat state request, to tell a missing network from a failing web service.
namespace SupportConnectivity {

// `completion(true)` only when the first reachability NetworkManager reports within one second
// is "disconnected"; a connection, a state it cannot tell, no report within the second and no
// NetworkManager at all answer false. Runs `completion` exactly once on the interface thread,
// never inside the caller.
void isDisconnected(std::function<void(bool)> completion);
void isDisconnected(std::function<void(bool)> completion, Scheduler& scheduler);

}  // namespace SupportConnectivity
