#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>

// Closes a panel when the user presses a mouse button in another of the application's windows:
// for each press (any button) while it watches, when the watched window still exists and the
// test answers true at that moment (a pinned panel answers false), the pointer's position
// outside the window's frame is handed to the dismiss action one event-loop turn later, after
// the press has been delivered. Presses are never withheld. Presses in other applications are
// not seen. The owner calls stop() when the panel hides or closes.
class QuilloraOutsideClickDismissMonitor : public QObject {
  Q_OBJECT
 public:
  using ShouldDismiss = std::function<bool()>;
  using Dismiss = std::function<void(const QPoint& globalPosition)>;

  explicit QuilloraOutsideClickDismissMonitor(QObject* parent = nullptr);
  ~QuilloraOutsideClickDismissMonitor() override;

  // Replaces any earlier watch.
  void start(QWidget* window, ShouldDismiss shouldDismiss, Dismiss dismiss);
  // Harmless when not watching.
  void stop();
  bool isWatching() const { return m_monitorInstalled; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool m_monitorInstalled = false;
  QPointer<QWidget> m_window;
  ShouldDismiss m_shouldDismiss;
  Dismiss m_dismiss;
};
