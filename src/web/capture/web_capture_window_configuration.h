#pragma once

#include <QRectF>
#include <QUuid>
#include <optional>

class WebCaptureSessionStore;

// What a tabbed capture window is opened with: the primary window restores and keeps the shared
// session and the shared frame key; an additional one has a private store and cascades from
// the frame of the window in front.
struct WebCaptureWindowConfiguration {
  QUuid windowID;
  WebCaptureSessionStore* sessionStore = nullptr;
  bool restoresLastSession = false;
  bool usesPrimaryFramePersistence = false;
  std::optional<QRectF> cascadeReferenceFrame;
};

// What a capture window's model asks of the window that shows it.
class WebCaptureWindowControlling {
 public:
  virtual ~WebCaptureWindowControlling() = default;
  // Closes the window as its close button would (the closing sequence runs).
  virtual void closeWindow() = 0;
  // Floats the window above others while its model says it is pinned.
  virtual void applyWindowPinState() = 0;
  // Brings the window in front of every other, whether or not the application is active.
  virtual void orderFrontRegardless() = 0;
};
