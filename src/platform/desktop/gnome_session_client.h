#pragma once

#include <QString>

#include <functional>

// GNOME's session manager ends the session only with the clients registered with it on the
// session bus (it neither speaks XSMP to us nor waits for a SIGTERM's finishing): it asks whether
// the session may end (QueryEndSession), tells it to end (EndSession) and waits for our answer,
// then stops what is left (Stop). Registered with whichever manager owns its name on the bus, at
// start-up or whenever one takes it later, without waiting for it; a quit of our own leaves the
// session again. Elsewhere nothing happens. Main thread; only in the copy that runs.
namespace GnomeSessionClient {

// Once the work in flight is finished: `leave` is called when the answer has reached the session
// manager (or it did not answer in time), and the process may leave then.
using Answer = std::function<void(std::function<void()> leave)>;

struct Handlers {
  // The session ends: finish the work in flight (bounded), call `answer`, then leave.
  std::function<void(Answer answer)> endSession;
  // The session manager stops us: leave (after the same finishing, if it did not run yet).
  std::function<void()> stop;
};

// `appId`: the desktop file's name without ".desktop", by which the session knows the application.
void install(const QString& appId, Handlers handlers);

}  // namespace GnomeSessionClient
