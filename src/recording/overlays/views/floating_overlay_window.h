#pragma once

#include "platform/capture/capture_exclusion_registry.h"
#include "ui/windows/views/rounded_card_cutter.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

// The set-up every floating overlay of a recording shares: a frameless tool window above other
// windows, on every workspace, without a taskbar entry, that never takes the keyboard focus and
// whose identifier is its objectName. While it is shown its X window is in the capture
// exclusions, so screenshots and recordings leave it out; it leaves them when hidden or gone.
namespace FloatingOverlayWindow {

struct Options {
  // Clicks reach the window beneath. Such a window is also left unmanaged (override-redirect):
  // a window manager's frame around it would take the clicks itself.
  bool transparentForInput = false;
  // What the window is to the capture exclusions.
  CaptureExclusionKind exclusionKind = CaptureExclusionKind::other;
  // The rounded card the window paints, corner to corner: without a compositing manager the
  // window's transparent corners would show black, so the window is cut to the card instead and
  // the screen shows there. 0: the window paints no such card.
  double cornerRadius = 0;
};

void configure(QWidget* window, const QString& identifier, CaptureExclusionRegistry& exclusions,
               const Options& options = {});

}  // namespace FloatingOverlayWindow

// Keeps one window's id in the capture exclusions while it is shown.
class CaptureExclusionKeeper : public QObject {
  Q_OBJECT
 public:
  CaptureExclusionKeeper(QWidget* window, CaptureExclusionRegistry& exclusions,
                         CaptureExclusionKind kind = CaptureExclusionKind::other);
  ~CaptureExclusionKeeper() override;
  quint32 registeredWindowId() const { return m_registered; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void registerNow();
  void unregisterNow();

  QPointer<QWidget> m_window;
  CaptureExclusionRegistry& m_exclusions;
  CaptureExclusionKind m_kind;
  quint32 m_registered = 0;
};
