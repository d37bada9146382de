#pragma once

#include <QPoint>
#include <QProcess>
#include <optional>
#include <QString>

// A real system tray host (trayer) on the test session's display, for tests of the tray icon.
// It is stopped by its own PID when the object goes, or earlier by stop().
class TrayHost {
 public:
  TrayHost() = default;
  ~TrayHost() { stop(); }
  TrayHost(const TrayHost&) = delete;
  TrayHost& operator=(const TrayHost&) = delete;

  static QString executable();  // empty when trayer is not installed

  // Starts trayer and waits (bounded) until it owns the tray selection of screen 0.
  bool start(int timeoutMs = 10000);
  void stop();
  bool isRunning() const { return m_process.state() != QProcess::NotRunning; }

  // trayer's panel with every window docked in it (xwininfo -tree of the panel): a docked icon
  // shows there with its WM_CLASS.
  static QString panelTree();
  // The output of `xwininfo -root -tree`, for failure messages.
  static QString windowTree();
  // The centre, on screen, of the icon docked with this WM_CLASS class; none while not docked.
  static std::optional<QPoint> iconCentre(const QString& windowClass);
  // Right-clicks the icon docked with this WM_CLASS class where it has settled (at `icon` if it is
  // not found), again should it move after the click, and waits (bounded) until a new window of
  // that class shows, the menu, so that keys sent next reach it however slow a busy machine is.
  static bool openMenu(const QPoint& icon, const QString& windowClass, int timeoutMs = 15000);

 private:
  QProcess m_process;
};
