#pragma once

#include <QDBusConnection>
#include <QDBusPendingCall>  // what bus().asyncCall() gives its callers
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>

// One call of a desktop-portal method that answers through a Request object: the caller names
// the request (options["handle_token"]), subscribes to its Response signal before the call, and
// the portal answers later with a response code and results. Everything here blocks the calling
// thread up to a bound and runs a local event loop for the answer, so it never runs on the
// interface thread (the callers are capture workers).
namespace PortalRequest {

inline const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");

struct Answer {
  enum class Outcome {
    success,      // response 0
    cancelled,    // response 1: the user dismissed the desktop's dialog
    refused,      // response 2: the desktop ended it (a refusal, or a failure of its own)
    noService,    // no portal on the bus, or it lacks the interface
    timedOut,     // no answer within the bound
    withdrawn,    // we withdrew it (the user stopped what it was for): closed, unless listened to late
    failed        // the call itself failed (error says why)
  };
  Outcome outcome = Outcome::failed;
  QVariantMap results;
  QString error;
  // Unanswered, yet not closed: the desktop's dialog stays up (see closesOpenDialogsSafely()).
  bool leftOpen = false;
  // The method call went out to the portal: a desktop may act on it, answered or not.
  bool asked = false;
  bool ok() const { return outcome == Outcome::success; }
};

// The session-bus connection every portal request goes over, our own: a portal session belongs to
// the connection that made it, and the shared session bus delivers no signal before the interface
// thread's event loop first runs, which a tool waiting for its still never lets it do.
QDBusConnection bus();

// A fresh token for handle_token / session_handle_token (letters, digits and '_' only).
QString newToken();
// The path of the Request object the portal makes for `token` on bus(): the request's handle.
QString requestPath(const QString& token);

// A way to withdraw requests from another thread: the user stopped what they were for while the
// desktop still asks (its chooser open). Every call made with it, waiting or later, returns at
// once as withdrawn, its Request closed, so that the desktop's dialog goes with it.
class Withdrawal {
 public:
  void withdraw() { m_withdrawn = true; }
  bool isWithdrawn() const { return m_withdrawn; }

 private:
  std::atomic<bool> m_withdrawn{false};
};

// Quitting: every request open now, or made later, is withdrawn as above. A request left open
// would hold its worker thread in call(), and the process could not end while that waits.
void withdrawAll();
// Whether `withdrawal` (or a quit) withdrew the requests made with it.
bool isWithdrawn(const std::shared_ptr<const Withdrawal>& withdrawal);
// Whether a quit withdrew every request (withdrawAll()).
bool allWithdrawn();

// What to do with an answer that comes after the bound, on the interface thread.
using LateAnswer = std::function<void(const Answer&)>;

// Whether the desktop's portal survives our closing a request (or its session) while its dialog
// is up. GNOME's does not: its backend crashes, and every other application's screen share ends
// with it. There an unanswered request is left open instead, its dialog up until the user answers.
bool closesOpenDialogsSafely();
// How many session requests (a screen-share chooser: those given `settled`) are left open so now,
// their dialogs up: the process must not end before they are answered, as its leaving closes them
// (and crashes that portal) all the same.
int leftOpenCount();

// Calls `interface.method(arguments..., options)` on the portal, with options["handle_token"]
// set (a fresh one unless the caller gave it), and waits at most timeoutMs for the Response. A request withdrawn meanwhile is closed, and one
// still open at the bound too, unless `late` is given: then either stays open, and its answer,
// should it come within an hour, goes to `late`. (A desktop may go on with a request we
// closed while its dialog was up, and write what it was asked for all the same, with no answer
// left to say where.) Where closing is not safe, no unanswered request is closed, withdrawn or
// not: the answer.leftOpen one's answer goes to `late` (unless it was withdrawn and no `late` is
// given), and `settled` runs on the interface thread once it came or was given up on. The portal's
// front end leaving the bus ends any wait, as failed: its requests, and their dialogs, went with it.
Answer call(const QString& interface, const QString& method, const QVariantList& arguments, QVariantMap options,
            int timeoutMs, const std::shared_ptr<const Withdrawal>& withdrawal = {}, LateAnswer late = {},
            std::function<void()> settled = {});

// Whether an error name means that the portal, or this part of it, is not there.
bool meansNoService(const QString& errorName);

}  // namespace PortalRequest
