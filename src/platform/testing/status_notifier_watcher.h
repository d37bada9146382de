#pragma once

#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariant>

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

  // What a host reads of a registered item over the bus: one property of /StatusNotifierItem,
  // and its icon (the largest picture of IconPixmap).
  static QVariant itemProperty(const QString& service, const QString& name);
  static QImage itemIcon(const QString& service);
  // A symbolic icon of that name in dataHome's hicolor theme, as an installed application has.
  static bool installSymbolicIcon(const QString& dataHome, const QString& name);

 private:
  void read();
  QProcess m_process;
  QByteArray m_buffer;
  QStringList m_lines;
};
