#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QEvent;
class Scheduler;

// The one place that silences what the tool windows play: before another tool window opens, and
// whenever a tracked tool window is closed or minimised. Media sources register a stop handler;
// tool windows register themselves (the top-level widget, or a bare QWindow). It watches every
// object's events from the application, so a close from the window manager and one from our own
// title bar count alike.
class ToolkitHostedMediaLifecycle : public QObject {
  Q_OBJECT
 public:
  // `stopSystemSounds` ends the notice sounds; by default the shared named-sound player's.
  explicit ToolkitHostedMediaLifecycle(Scheduler& scheduler, std::function<void()> stopSystemSounds = {},
                                       QObject* parent = nullptr);
  ~ToolkitHostedMediaLifecycle() override;
  static ToolkitHostedMediaLifecycle& shared();

  // Tracks `window` (a top-level QWidget or a QWindow) until it is destroyed; registering it
  // again changes nothing.
  void trackWindow(QObject* window);
  bool isTracked(const QObject* window) const;
  // Handlers are kept for the life of the process and each runs once per stopAll.
  void addStopHandler(std::function<void()> handler);
  // The notice sounds first, then every stop handler once.
  void stopAll();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void windowLeft(QObject* window);

  Scheduler& m_scheduler;
  std::function<void()> m_stopSystemSounds;
  QList<QPointer<QObject>> m_trackedWindows;
  QList<std::function<void()>> m_stopHandlers;
};
