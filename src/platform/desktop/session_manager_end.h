#pragma once

#include <functional>

// The desktop session's manager ending the session (XSMP's "die", after the session was saved
// for its shutdown): the toolkit hands that on as a quit of the application, which would leave
// the event loop at once, with work still in flight. Every quit of the application that does not
// come from its own ending (which leaves the loop by exit()) goes to `end` instead, once asked
// for; `end` finishes the work, bounded, and leaves. Main thread.
namespace SessionManagerEnd {

void install(std::function<void()> end);

}  // namespace SessionManagerEnd
