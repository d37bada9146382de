// How long the interface thread keeps a D-Bus caller waiting: calls Ping on an object the bench
// exports on its own interface thread every 5 ms, from a thread and connection of its own, and
// keeps the longest wait since the last reset.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

class BusPingWatch {
 public:
  BusPingWatch(const QString& service, const QString& path, const QString& interface)
      : m_service(service), m_path(path), m_interface(interface) {
    m_thread.reset(QThread::create([this] { run(); }));
    m_thread->start();
  }
  ~BusPingWatch() {
    m_stop = true;
    m_thread->wait();
  }
  void reset() {
    m_longestNs = 0;
    m_count = 0;
  }
  double longestMs() const { return double(m_longestNs.load()) / 1e6; }
  int count() const { return m_count.load(); }

 private:
  void run() {
    const QString name = QStringLiteral("bench-ping-watch");
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    QElapsedTimer clock;
    while (!m_stop) {
      clock.start();
      bus.call(QDBusMessage::createMethodCall(m_service, m_path, m_interface, QStringLiteral("Ping")), QDBus::Block, 10000);
      const qint64 waited = clock.nsecsElapsed();
      qint64 longest = m_longestNs.load();
      while (waited > longest && !m_longestNs.compare_exchange_weak(longest, waited)) {
      }
      ++m_count;
      QThread::msleep(5);
    }
    QDBusConnection::disconnectFromBus(name);
  }
  QString m_service, m_path, m_interface;
  std::unique_ptr<QThread> m_thread;
  std::atomic<bool> m_stop{false};
  std::atomic<qint64> m_longestNs{0};
  std::atomic<int> m_count{0};
};
