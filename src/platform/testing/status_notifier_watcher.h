#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The part of a desktop's panel that StatusNotifierItems register with
// (scripts/status_notifier_watcher.py), in a process of its own for as long as this lives:
// with it on the bus, Qt puts the tray icon there instead of an XEmbed tray.
class StatusNotifierWatcher {
 public:
  StatusNotifierWatcher();
  ~StatusNotifierWatcher();  // terminates it, by its PID
  StatusNotifierWatcher(const StatusNotifierWatcher&) = delete;
  StatusNotifierWatcher& operator=(const StatusNotifierWatcher&) = delete;

  // Waits (bounded) until it owns its name.
  bool waitUntilReady(int timeoutMs = 10000);
  // The bus names of the items registered so far, oldest first.
  QStringList items();

 private:
  void read();
  QProcess m_process;
  QByteArray m_buffer;
  QStringList m_lines;
};
