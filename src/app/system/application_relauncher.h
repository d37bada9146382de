#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class SingleInstanceManager;

// Starts a fresh copy of Quillora and quits this one (the high-memory alert's "Restart Now").
class ApplicationRelauncher {
 public:
  struct Environment {
    QString program;         // what to start: this executable (or its AppImage)
    QStringList arguments;
    // The reason a quit would be held back now, if any (quit protection's check).
    std::function<std::optional<QString>()> quitHeldBackBecause;
    std::function<void()> releaseLock;
    std::function<void()> acquireLock;
    std::function<void()> terminate;  // this copy's quit once the new one runs
  };

  explicit ApplicationRelauncher(Environment environment) : m_env(std::move(environment)) {}
  // Refuses while a quit would be held back: both copies would otherwise keep running.
  void relaunch();

 private:
  Environment m_env;
};
