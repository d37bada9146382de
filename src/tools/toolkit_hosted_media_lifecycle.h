#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWindow>
#include <functional>

class Scheduler;

// The one place that silences what the tool windows play: before another tool window opens, and
// whenever a tracked tool window closes (is hidden) or is minimised. Media sources register a
// stop handler; tool windows register their native window.
class ToolkitHostedMediaLifecycle : public QObject {
  Q_OBJECT
 public:
  explicit ToolkitHostedMediaLifecycle(Scheduler& scheduler, QObject* parent = nullptr);
  static ToolkitHostedMediaLifecycle& shared();

  // Tracks `window` until it is destroyed; registering it again changes nothing.
  void trackWindow(QWindow* window);
  bool isTracked(const QWindow* window) const;
  // Handlers are kept for the life of the process and each runs once per stopAll.
  void addStopHandler(std::function<void()> handler);
  // Runs every stop handler once.
  void stopAll();

 private:
  void windowLeft(QWindow* window);

  Scheduler& m_scheduler;
  QList<QPointer<QWindow>> m_trackedWindows;
  QList<std::function<void()>> m_stopHandlers;
};
