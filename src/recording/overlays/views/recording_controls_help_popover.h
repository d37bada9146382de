#pragma once

#include "platform/capture/capture_exclusion_registry.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class X11PointerMonitor;

// The session bar's explanation: a small window above the help button with a title and one
// paragraph in the current theme. It grabs neither the keyboard nor the pointer, so the
// recording's hot keys and the bar's buttons keep working while it shows. Escape, a click
// anywhere else and the bar's end close it; `onClosed` is then told once.
class RecordingControlsHelpPopover : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kContentWidth = 280;
  static constexpr int kInset = 12;

  // While it shows it is in `exclusions`, so recordings and stills leave it out as they do the bar.
  explicit RecordingControlsHelpPopover(QWidget* anchor, std::function<void()> onClosed,
                                        CaptureExclusionRegistry& exclusions = CaptureExclusionRegistry::shared());
  ~RecordingControlsHelpPopover() override;

  static QString titleText();
  // What this session's recordings hold: on Wayland the desktop records every window it shows,
  // the bar too, and the help does not say otherwise.
  static QString bodyText();
  static QString bodyText(bool barIsRecorded);
  // Shows the help with its bottom edge just above the anchor, centred on it, kept on screen (below
  // the anchor's whole window when there is no room above).
  // While it shows it follows the bar: moved by the user or the program, resized, or sent to
  // another display.
  void presentAboveAnchor();
  // Asked by a watcher of every Escape (a window recording's stop key): true when this Escape is
  // the help's, which it closes or has just closed, so the watcher lets it be. The key reaches the
  // help and the watcher in either order; each Escape is claimed once.
  static bool claimEscape();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QPointer<QWidget> m_anchor;
  // Where the help goes for the anchor's place now.
  void place();
  // A press anywhere on the desktop outside the help and its bar: a click in another program.
  void closeOnAPressElsewhere();

  std::function<void()> m_onClosed;
  bool m_escapeClaimed = false;  // the watcher saw this Escape first
  // Presses in other programs, seen without grabbing anything: without a window manager no
  // focus change tells us of them. Runs only while the help shows.
  std::unique_ptr<X11PointerMonitor> m_presses;
};
