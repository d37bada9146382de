#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

// Two stateless guards used before handing something to the operating system.
//
// The allow-list holds exactly one path: our own screenshot helper `quillora-screencapture`,
// installed beside the running executable. Its path is "<folder of the running executable>/
// quillora-screencapture", the folder read from /proc/self/exe (so it is the real, symlink-free
// location of the program that is running). Membership is exact text equality: nothing is
// resolved or normalised, so "//", "..", "." components and trailing characters are refused.
class SecurityManager {
 public:
  SecurityManager() = delete;

  static QString screenCaptureToolPath();
  static QStringList allowedExecutablePaths();
  static const QString& vettedSearchPath();  // "/usr/bin:/usr/sbin:/bin:/sbin"

  // A configured, unstarted process for an allowed path: the arguments unchanged, element for
  // element; this process's environment with PATH set to vettedSearchPath(); standard input,
  // output and error shared with this process; working directory inherited; the child is ended
  // by the kernel (SIGTERM) when the thread that starts it dies. Start it from the main thread.
  // The caller connects its finished handler and starts it. A refused path logs
  // "🚨 SECURITY: Invalid process path: <path>" and gives nullptr.
  static std::unique_ptr<QProcess> makeVettedProcess(const QString& executablePath, const QStringList& arguments);

  // Every whitespace-free run from a slash that holds a further slash becomes "[PATH]".
  static QString sanitizeForLog(const QString& text);
};
