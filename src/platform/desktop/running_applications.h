#pragma once

#include "platform/desktop/desktop_entries.h"

#include <QList>
#include <QString>
#include <optional>

// The applications running on this desktop, as the window list shows them: every process that
// owns a listed window is one running application.
//
// Identifier ("bundle identifier" in the capture rules): the desktop-file id the process was
// launched from (GIO_LAUNCHED_DESKTOP_FILE, when it was launched for this very process), else the
// id of the entry whose StartupWMClass is the window class, else of the entry named like the
// class, else the class itself. Our own process is always "quillora".
struct RunningApplication {
  enum class ActivationPolicy { regular, accessory, prohibited };

  qint32 processIdentifier = 0;
  std::optional<QString> bundleIdentifier;
  QString localizedName;  // the entry's Name, else the class, else /proc/<pid>/comm
  QString iconName;       // the entry's Icon (theme name or path); empty without an entry
  // regular: a managed window shows in the taskbar; accessory: every managed window skips it;
  // prohibited (background only): only unmanaged windows.
  ActivationPolicy activationPolicy = ActivationPolicy::regular;
};

// What the window list says about one window's owner.
struct WindowOwnerFacts {
  qint32 pid = 0;
  QString windowClass;  // the class part of WM_CLASS
  bool managed = true;
  bool skipsTaskbar = false;
};

namespace RunningApplications {

inline const QString kOwnBundleIdentifier = QStringLiteral("quillora");
inline const QString kOwnApplicationName = QStringLiteral("Quillora");

struct Identity {
  std::optional<QString> bundleIdentifier;
  QString name;
  QString iconName;
};

// The identity of the process pid whose window has the class windowClass; `entries` is
// DesktopEntries::all(), read once by the caller.
Identity identify(qint32 pid, const QString& windowClass, const QList<DesktopEntry>& entries);

// The owners in the order their windows come, each process once. Processes without a pid are
// left out.
QList<RunningApplication> fromWindowOwners(const QList<WindowOwnerFacts>& owners, const QList<DesktopEntry>& entries);

// The parent of a process (/proc/<pid>/stat, field 4); 0 when it cannot be read.
qint32 parentProcessID(qint32 pid);
// /proc/<pid>/comm; empty when it cannot be read.
QString processName(qint32 pid);

}  // namespace RunningApplications
