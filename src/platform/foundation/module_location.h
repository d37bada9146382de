#pragma once

#include <QString>

class QObject;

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
