#pragma once

#include "platform/foundation/notification_center.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <thread>

// The desktop's notices about applications, workspaces and screens, posted on the main thread:
// - on the workspace centre (`WorkspaceNotices::center()`): another window's application became
//   the active one (root PropertyNotify of _NET_ACTIVE_WINDOW, its owner from _NET_WM_PID), and
//   the current workspace changed (_NET_CURRENT_DESKTOP);
// - on the default centre: this application became active or stopped being active, and the
//   screens changed (added, removed, or a geometry changed).
// The X side runs on its own connection on its own thread; nothing here blocks the interface.
class WorkspaceNotices : public QObject {
  Q_OBJECT
 public:
  // userInfo "pid" (int, absent when the active window names no process) and "windowID" (uint).
  static inline const QString kDidActivateApplication = QStringLiteral("QuilloraWorkspaceDidActivateApplication");
  static inline const QString kActiveSpaceDidChange = QStringLiteral("QuilloraWorkspaceActiveSpaceDidChange");
  static inline const QString kApplicationDidBecomeActive = QStringLiteral("QuilloraApplicationDidBecomeActive");
  static inline const QString kApplicationDidResignActive = QStringLiteral("QuilloraApplicationDidResignActive");
  static inline const QString kScreenParametersDidChange = QStringLiteral("QuilloraApplicationDidChangeScreenParameters");

  // The workspace's own centre, apart from the default one.
  static NotificationCenter& center();

  // Starts the shared notices once (needs a GUI application); later calls do nothing.
  static void start();

  WorkspaceNotices(NotificationCenter& workspace, NotificationCenter& defaults, QObject* parent = nullptr);
  ~WorkspaceNotices() override;
  // False when the X display cannot be reached (the Qt notices still run).
  bool startX11();

 private:
  void watchApplicationAndScreens();
  void run(int wakeFd);

  NotificationCenter& m_workspace;
  NotificationCenter& m_defaults;
  std::thread m_thread;
  int m_wakeFd = -1;
  std::atomic<bool> m_stop{false};
};
