#include "platform/testing/test_environment.h"

#include <QDir>
#include <QFile>

#include <sched.h>

namespace {
// Session tests create a QGuiApplication before any test function can skip; without a display
// that would abort the whole executable. Linked in by every test that asks hasSession().
const bool platformPrepared = [] {
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
      qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  return true;
}();
}  // namespace

namespace TestEnvironment {

bool hasSession() {
  (void)platformPrepared;
  return !qEnvironmentVariableIsEmpty("QUILLORA_TEST_SESSION") && !qEnvironmentVariableIsEmpty("DISPLAY");
}

bool hasWaylandSession() {
  return qgetenv("QUILLORA_TEST_SESSION_KIND") == "wayland" && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

int lastAllowedCore() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 0;
  for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu)
    if (CPU_ISSET(cpu, &set)) return cpu;
  return 0;
}

IsolatedHome::IsolatedHome() {
  const char* names[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                         "XDG_RUNTIME_DIR"};
  for (const char* n : names) m_saved.emplace_back(n, qgetenv(n));
  const QString root = m_dir.path();
  QDir(root).mkpath(QStringLiteral(".config"));
  QDir(root).mkpath(QStringLiteral(".local/share"));
  QDir(root).mkpath(QStringLiteral(".cache"));
  QDir(root).mkpath(QStringLiteral(".local/state"));
  QDir(root).mkpath(QStringLiteral("runtime"));
  QFile::setPermissions(root + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  for (const char* sub : {"Pictures", "Videos", "Desktop", "Downloads", "Documents"}) QDir(root).mkpath(QString::fromLatin1(sub));
  qputenv("HOME", QFile::encodeName(root));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/.config")));
  qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/.local/share")));
  qputenv("XDG_CACHE_HOME", QFile::encodeName(root + QStringLiteral("/.cache")));
  qputenv("XDG_STATE_HOME", QFile::encodeName(root + QStringLiteral("/.local/state")));
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root + QStringLiteral("/runtime")));
}

IsolatedHome::~IsolatedHome() {
  for (const auto& [name, value] : m_saved) {
    if (value.isNull()) qunsetenv(name.constData());
    else qputenv(name.constData(), value);
  }
}

}  // namespace TestEnvironment
