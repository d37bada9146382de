#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// The pin state of one tool window: a pinned window stays above other applications' windows,
// an unpinned one stacks like any other. The owning window sets `window`; the state is kept
// even while there is no window to apply it to.
class QuilloraToolkitWindowPinSession : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  QPointer<QWidget> window;
  bool isWindowPinned() const { return m_pinned; }
  // Stores the state (observers are told), then applies it to the window if there is one:
  // kept above others or not, on every workspace in both states, and brought to the front when
  // pinned. The window keeps its native window (and X id) and stays shown.
  void setPinned(bool pinned);

 signals:
  void isWindowPinnedChanged(bool pinned);

 private:
  bool m_pinned = false;
};
