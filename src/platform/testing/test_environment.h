#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <utility>
#include <vector>

// Tests that need the private X11/D-Bus/Pulse session (scripts/test-session) call
// QUILLORA_REQUIRE_SESSION() first; without the session they skip instead of failing.
namespace TestEnvironment {

bool hasSession();
// The Wayland kind of the session (mutter, PipeWire, the portal): QUILLORA_TEST_SESSION_KIND=wayland.
bool hasWaylandSession();
// The last processor this process may run on: a test that crowds one processor with busy loops
// keeps to the set it was given (a CI run confined to some of the machine's).
int lastAllowedCore();

// Points HOME and the XDG folders at a fresh temporary tree for the life of the object, so a
// test never touches the real user's folders; restores the previous values afterwards.
class IsolatedHome {
 public:
  IsolatedHome();
  ~IsolatedHome();
  QString path() const { return m_dir.path(); }
  QString filePath(const QString& relative) const { return m_dir.filePath(relative); }

 private:
  QTemporaryDir m_dir;
  std::vector<std::pair<QByteArray, QByteArray>> m_saved;
};

}  // namespace TestEnvironment

#define QUILLORA_REQUIRE_SESSION()                                                  \
  do {                                                                              \
    if (!TestEnvironment::hasSession())                                             \
      QSKIP("needs the test session (run under scripts/test-session)");            \
  } while (false)

// Tests whose file name ends in "_wayland_session" need the Wayland kind of the session.
#define QUILLORA_REQUIRE_WAYLAND_SESSION()                                          \
  do {                                                                              \
    if (!TestEnvironment::hasSession() || !TestEnvironment::hasWaylandSession())    \
      QSKIP("needs the Wayland test session (scripts/test-session run --wayland)"); \
  } while (false)

// Tests whose file name ends in "_gnome_session" need GNOME's own desktop in that session.
#define QUILLORA_REQUIRE_GNOME_SESSION()                                                           \
  do {                                                                                             \
    if (!TestEnvironment::hasWaylandSession() || qEnvironmentVariable("QUILLORA_TEST_DESKTOP") != "gnome") \
      QSKIP("needs GNOME's test session (scripts/test-session run --wayland --desktop gnome)");   \
  } while (false)

// Tests whose file name ends in "_kde_session" need KDE's compositor and portal in that session.
#define QUILLORA_REQUIRE_KDE_SESSION()                                                             \
  do {                                                                                             \
    if (!TestEnvironment::hasWaylandSession() || qEnvironmentVariable("QUILLORA_TEST_DESKTOP") != "kde") \
      QSKIP("needs KDE's test session (scripts/test-session run --wayland --desktop kde)");       \
  } while (false)
