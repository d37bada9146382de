#pragma once

#include <QColor>
#include <QProcess>
#include <QRect>
#include <QString>
#include <memory>

// Another application's solid-colour window (the quillora_test_colour_window helper) for capture
// tests: its own process, its own WM_CLASS and _NET_WM_PID. Terminated by its PID when this goes.
class ColourWindowProcess {
 public:
  ColourWindowProcess(const QString& helperPath, QColor colour, const QRect& geometry, const QString& windowClass);
  ~ColourWindowProcess();
  ColourWindowProcess(const ColourWindowProcess&) = delete;
  ColourWindowProcess& operator=(const ColourWindowProcess&) = delete;

  // Waits (at most `timeoutMs`) until the window is mapped and the window manager had time to
  // place it. False when the helper did not come up.
  bool waitUntilShown(int timeoutMs = 5000);
  quint32 windowID() const { return m_windowID; }
  qint64 processID() const { return m_process.processId(); }

 private:
  QProcess m_process;
  quint32 m_windowID = 0;
};
