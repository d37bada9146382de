#pragma once

#include <QObject>
#include <QString>

// Where the modules the application loads on first use sit: always beside the running executable
// (read from the kernel, never from the working folder or the environment), in "modules/" next to
// it in the build tree, or in the installed layout's module folder.
namespace ModuleLocation {
// The file of module `name` ("quillora_speech" → ".../libquillora_speech.so"): the first that
// exists, else the build tree's place (for the error message).
QString pathOf(const QString& name);
// Loads module `name` and returns its plugin instance, null when it cannot be loaded. Logs how long
// the load took ("<mark> <subsystem>: module loaded in N ms") or why it failed. The module stays
// loaded for the life of the process: what it made lives on.
QObject* loadInstance(const QString& name, const QString& subsystem, const QString& mark);
}  // namespace ModuleLocation

// One module's plugin, loaded the first time it is asked for and kept for the life of the
// process; or the one a program that links the module in (a test, a tool) handed over before.
// Null when it cannot be loaded: the caller then does without (and says so once, in the log).
template <typename Interface>
class OnDemandModule {
 public:
  static Interface* get(const QString& name, const QString& subsystem, const QString& mark) {
    static Interface* const found = [&]() -> Interface* {
      asked() = true;
      if (Interface* given = builtIn()) return given;
      return qobject_cast<Interface*>(ModuleLocation::loadInstance(name, subsystem, mark));
    }();
    return found;
  }
  // Whether it has been asked for (loaded, or tried and failed).
  static bool isLoaded() { return asked(); }
  static void useBuiltIn(Interface* module) { builtIn() = module; }

 private:
  static Interface*& builtIn() {
    static Interface* module = nullptr;
    return module;
  }
  static bool& asked() {
    static bool done = false;
    return done;
  }
};
